#pragma once
// What is left behind when the process dies: a fatal signal writes a minimal report file
// from its handler (only async-signal-safe calls: open, write, close, sigaction, raise), and
// an uncaught exception reaches a terminate hook that may still write a whole report. Both are
// picked up and sent at the next start.
#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include "platform/crashreport/event.h"

namespace veltrisa::crashreport::crashguard {

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (on an alternate
// stack, so that a stack overflow is caught too) and the terminate handler. The report of a
// fatal signal goes to `reportPath`.
void arm(const QString& reportPath);
// Restores the previous handlers; nothing is written after this.
void disarm();
bool armed();

// The context the signal handler writes with its report: a JSON text prepared beforehand
// (already scrubbed by the caller). Texts longer than the handler's buffer are refused.
bool setContext(const QByteArray& json);
constexpr int kMaxContextBytes = 60 * 1024;

// Called from the terminate handler with the exception in flight (null when there is none),
// before the process aborts. The signal report is switched off first, so an abort that
// follows does not leave a second report.
using TerminateHook = std::function<void(std::exception_ptr)>;
void setTerminateHook(TerminateHook hook);

struct FatalSignalReport {
  int signal = 0;
  qint64 time = 0;     // seconds since the epoch
  Json context;        // object; empty when it was missing or unreadable
};
// Reads a report the signal handler wrote; nothing when the file is absent or damaged.
std::optional<FatalSignalReport> readFatalSignalReport(const QString& path);

// "SIGSEGV" and so on; "signal <n>" for others.
QString signalName(int signal);

}  // namespace veltrisa::crashreport::crashguard
