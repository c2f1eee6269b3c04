#pragma once
// The program's reminder-only mode, started by the user's daily timer: it posts the daily
// notification with the texts it was given, waits a while for a click (which starts the
// program), then exits. No window opens.
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace veltrisa::notify {

class Notifier;

inline const QString kReminderOnlyFlag = QStringLiteral("--daily-reminder");

struct ReminderRun {
  QString appName;
  QString title;
  QString body;
};

// The program was started in the reminder-only mode.
bool isReminderOnlyRun(const QStringList& arguments);
// The arguments that start the reminder-only mode with these texts.
QStringList reminderOnlyArguments(const QString& title, const QString& body);
// Reads the texts back from the arguments (empty ones when missing).
ReminderRun parseReminderOnlyArguments(const QStringList& arguments);

// Posts the notification and, on a click within `wait`, runs `openApp`. Runs the event loop
// until the notification is gone or the wait is over; returns the exit code (0 when posted).
int runReminderOnly(const ReminderRun& run, Notifier& notifier, std::function<void()> openApp,
                    std::chrono::milliseconds wait = std::chrono::minutes(5));

}  // namespace veltrisa::notify
