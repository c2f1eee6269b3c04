/*
 * Leaves a small text report when a fatal signal ends the process, and parses such a report again.
 * arm stores the path and installs the handlers, setContext keeps a JSON line ready beforehand,
 * and onFatalSignal writes the signal, the time and that line before passing the signal on. An
 * uncaught exception goes through onTerminate to the hook instead. The handler works from global
 * buffers and atomics filled in advance, because allocating or locking inside a signal handler can
 * deadlock.
 */
#include "platform/crashreport/crash_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cstring>
#include <ctime>

namespace veltrisa::crashreport::crashguard {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr const char kMagic[] = "VELTRISA-FATAL-SIGNAL 1\n";

struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_armed{false};
// Separate from g_armed: once a report is written or onTerminate has run, the handlers stay
// installed but write nothing more until the next arm.
std::atomic<bool> g_writeReport{false};
char g_path[4096];

// Two context buffers: the UI thread fills the one the handler does not read, then flips.
char g_context[2][kMaxContextBytes];
std::atomic<int> g_contextLength[2] = {0, 0};
std::atomic<int> g_activeContext{0};

std::terminate_handler g_previousTerminate = nullptr;
TerminateHook& terminateHook() {
  static TerminateHook hook;
  return hook;
}

stack_t g_altStack{};
bool g_altStackReady = false;

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n <= 0) return;
    data += n;
    length -= size_t(n);
  }
}

void writeNumber(int fd, long long value) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the lowest long long, whose positive value does
  // not fit. For -42, v is 42, digits collects '2', '4', '-', and the reversal gives "-42".
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v && n < 22);
  if (negative) digits[n++] = '-';
  char out[24];
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  writeAll(fd, out, size_t(n));
}

int indexOf(int sig) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == sig) return i;
  return -1;
}

void onFatalSignal(int sig, siginfo_t*, void*) {
  // The exchange hands out true once per arm, so a second signal arriving meanwhile skips the
  // report and goes straight to the hand-on below.
  if (g_writeReport.exchange(false)) {
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      writeAll(fd, kMagic, sizeof kMagic - 1);
      writeAll(fd, "signal ", 7);
      writeNumber(fd, sig);
      writeAll(fd, "\ntime ", 6);
      writeNumber(fd, static_cast<long long>(::time(nullptr)));
      writeAll(fd, "\n", 1);
      const int active = g_activeContext.load();
      const int length = g_contextLength[active].load();
      if (length > 0) writeAll(fd, g_context[active], size_t(length));
      writeAll(fd, "\n", 1);
      ::close(fd);
    }
  }
  // Hand the signal on as if we had never been here: the previous handler, or the default
  // action, which ends the process.
  const int i = indexOf(sig);
  // The signal is blocked while its handler runs, so the raise stays pending and reaches the
  // restored action after this function returns.
  if (i >= 0) ::sigaction(sig, &g_previous[i], nullptr);
  ::raise(sig);
}

[[noreturn]] void onTerminate() {
  // A whole report is written by the hook; the abort that follows must not add another.
  g_writeReport.store(false);
  if (TerminateHook hook = terminateHook()) {
    // Whatever the hook throws is dropped, so the previous terminate handler still gets its turn.
    try {
      hook(std::current_exception());
    } catch (...) {
    }
  }
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void arm(const QString& reportPath) {
  const QByteArray path = QFile::encodeName(reportPath);
  if (path.size() >= int(sizeof g_path)) return;
  std::memcpy(g_path, path.constData(), size_t(path.size()));
  g_path[path.size()] = '\0';
  // Installing twice would save onFatalSignal as its own predecessor, and the hand-on would come
  // back to it. A repeated arm therefore just takes the new path and allows another report.
  if (g_armed.exchange(true)) {
    g_writeReport.store(true);
    return;
  }
  // sigaltstack applies to the calling thread alone, so arm belongs on the thread whose stack
  // overflow is to be caught.
  if (!g_altStackReady) {
    const size_t size = 64 * 1024;
    g_altStack.ss_sp = new char[size];
    g_altStack.ss_size = size;
    g_altStack.ss_flags = 0;
    g_altStackReady = ::sigaltstack(&g_altStack, nullptr) == 0;
  }
  struct sigaction action {};
  action.sa_sigaction = &onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  g_previousTerminate = std::set_terminate(&onTerminate);
  g_writeReport.store(true);
}

void disarm() {
  g_writeReport.store(false);
  // Without this check, a disarm with no arm before it would install blank or stale entries of
  // g_previous.
  if (!g_armed.exchange(false)) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  std::set_terminate(g_previousTerminate);
  g_previousTerminate = nullptr;
}

bool armed() { return g_armed.load(); }

bool setContext(const QByteArray& json) {
  // The report gives the context a single line, so a newline inside it would cut the text short
  // for the reader.
  if (json.size() > kMaxContextBytes || json.contains('\n')) return false;
  const int next = 1 - g_activeContext.load();
  std::memcpy(g_context[next], json.constData(), size_t(json.size()));
  // The length goes in before the flip, so a handler that sees the new index also finds the
  // matching length.
  g_contextLength[next].store(int(json.size()));
  g_activeContext.store(next);
  return true;
}

void setTerminateHook(TerminateHook hook) { terminateHook() = std::move(hook); }

std::optional<FatalSignalReport> readFatalSignalReport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.read(kMaxContextBytes + 4096);
  const QList<QByteArray> lines = data.split('\n');
  // A report splits into the magic line, "signal 11", "time 1700000000", the context and an empty
  // tail; the first three must be there. kMagic includes its newline, which split removed.
  if (lines.size() < 3 || lines[0] + '\n' != QByteArray(kMagic)) return std::nullopt;
  if (!lines[1].startsWith("signal ") || !lines[2].startsWith("time ")) return std::nullopt;
  bool okSignal = false, okTime = false;
  FatalSignalReport report;
  report.signal = lines[1].mid(7).toInt(&okSignal);
  report.time = lines[2].mid(5).toLongLong(&okTime);
  if (!okSignal || !okTime || report.signal <= 0) return std::nullopt;
  report.context = Json::object();
  if (lines.size() > 3 && !lines[3].isEmpty()) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object, so the signal
    // and time survive a damaged context.
    Json context = Json::parse(lines[3].toStdString(), nullptr, false);
    if (context.is_object()) report.context = std::move(context);
  }
  return report;
}

QString signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGBUS: return QStringLiteral("SIGBUS");
    case SIGILL: return QStringLiteral("SIGILL");
    case SIGFPE: return QStringLiteral("SIGFPE");
    case SIGABRT: return QStringLiteral("SIGABRT");
    default: return QStringLiteral("signal %1").arg(signal);
  }
}

}  // namespace veltrisa::crashreport::crashguard
