// A fatal signal and an uncaught exception each leave a report that the next start sends.
// The dying process is a forked child of the test.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "crash/crash_fixture.h"
#include "platform/crashreport/crash_guard.h"

namespace veltrisa::testing {
namespace {

using crashreport::Client;
using crashreport::Options;

// Runs `die` in a child process and returns the signal that ended it (0 when it exited).
int deathSignalOf(const std::function<void()>& die) {
  const pid_t pid = fork();
  if (pid == 0) {
    die();
    _exit(0);
  }
  int status = 0;
  for (int i = 0; i < 2000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    QThread::msleep(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class Fatal : public ::testing::Test {
 protected:
  void start(Client& client, const QString& address) {
    scrubber = std::make_unique<PrivacyScrubber>();
    client.start(
        [&](Options& o) {
          configureCrashReports(o, address, [] { return true; }, *scrubber);
          o.queueDir = dir.path();
          o.release = QStringLiteral("veltrisa@test");
        },
        nullptr);
    client.setUser(QStringLiteral("support-1"));
  }
  QStringList reports() const { return QDir(dir.path()).entryList({QStringLiteral("*.report")}, QDir::Files); }

  QTemporaryDir dir;
  std::unique_ptr<PrivacyScrubber> scrubber;
};

TEST_F(Fatal, ASignalLeavesAReportSentAtTheNextStart) {
  const QString signalReport = dir.path() + QStringLiteral("/fatal-signal.crash");
  {
    Client client;
    start(client, QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(CrashFixture::deadPort()));
    client.addBreadcrumb(crashreport::Breadcrumb::make("app", "opened atlas with token=abc"));
    EXPECT_EQ(deathSignalOf([] { raise(SIGSEGV); }), SIGSEGV);
    client.close();
  }
  ASSERT_TRUE(QFile::exists(signalReport));
  const auto report = crashreport::crashguard::readFatalSignalReport(signalReport);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->signal, SIGSEGV);

  StandInServer server;
  Client next;
  start(next, server.dsn());
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
  EXPECT_FALSE(QFile::exists(signalReport));
  const Json event = CrashFixture::payloadOf(server.requests.first().body);
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["release"], "veltrisa@test");
  EXPECT_EQ(event["user"]["id"], "support-1");
  const Json& ex = event["exception"]["values"][0];
  EXPECT_EQ(ex["type"], "SIGSEGV");
  EXPECT_EQ(ex["mechanism"]["handled"], false);
  EXPECT_EQ(ex["mechanism"]["meta"]["signal"]["number"], SIGSEGV);
  ASSERT_EQ(event["breadcrumbs"]["values"].size(), 1u);
  EXPECT_EQ(event["breadcrumbs"]["values"][0]["message"], "opened atlas with token=[Filtered]");
}

TEST_F(Fatal, AnUncaughtExceptionLeavesOneScrubbedReport) {
  Client client;
  start(client, QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(CrashFixture::deadPort()));
  const int sig = deathSignalOf([] {
    try {
      throw std::runtime_error("cannot open /tmp/x for jane@example.com");
    } catch (...) {
      std::terminate();  // as when nothing catches it: the exception is still in flight
    }
  });
  EXPECT_EQ(sig, SIGABRT);
  client.close();

  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/fatal-signal.crash")));  // no second report
  const QStringList files = reports();
  ASSERT_EQ(files.size(), 1);
  QFile f(dir.filePath(files.first()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray item = f.readAll();
  const Json event = Json::parse(item.mid(item.indexOf('\n') + 1).trimmed().toStdString());
  const Json& ex = event["exception"]["values"][0];
  EXPECT_EQ(ex["type"], "std::runtime_error");
  EXPECT_EQ(ex["value"], "cannot open /tmp/x for [email]");
  EXPECT_EQ(ex["mechanism"]["type"], "terminate");
  EXPECT_EQ(event["user"]["id"], "support-1");
}

TEST_F(Fatal, NothingIsLeftBehindOnceClosed) {
  Client client;
  start(client, QString());
  client.close();
  EXPECT_FALSE(crashreport::crashguard::armed());
  EXPECT_EQ(deathSignalOf([] { raise(SIGSEGV); }), SIGSEGV);
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/fatal-signal.crash")));
}

TEST(FatalSignalReport, DamagedFilesAreRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r"));
  for (const QByteArray& content : {QByteArray(), QByteArray("garbage\n"), QByteArray("VELTRISA-FATAL-SIGNAL 1\nsignal x\ntime 5\n")}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    EXPECT_FALSE(crashreport::crashguard::readFatalSignalReport(path)) << content.toStdString();
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("VELTRISA-FATAL-SIGNAL 1\nsignal 11\ntime 5\n{\"breadcrumbs\": [tor\n");  // torn context
  f.close();
  const auto report = crashreport::crashguard::readFatalSignalReport(path);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->signal, 11);
  EXPECT_TRUE(report->context.empty());
}

}  // namespace
}  // namespace veltrisa::testing
