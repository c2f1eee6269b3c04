/*
 * Runs one short-lived reminder. The texts travel as command-line flags from reminderOnlyArguments
 * to parseReminderOnlyArguments, and runReminderOnly posts them and then sits in a local event
 * loop until a click, the notification's end or the time limit. It returns 1 when the service is
 * absent or refuses, and 0 once the notification is posted, clicked or not.
 */
#include "platform/notify/reminder_mode.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/log/log.h"
#include "platform/notify/desktop_notifier.h"

namespace veltrisa::notify {

namespace {
const QString kTitleFlag = QStringLiteral("--title");
const QString kBodyFlag = QStringLiteral("--body");

QString valueAfter(const QStringList& args, const QString& flag) {
  const qsizetype i = args.indexOf(flag);
  // A flag that is missing or stands last gives an empty text; of a repeated flag the first one
  // counts.
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}
}  // namespace

bool isReminderOnlyRun(const QStringList& arguments) { return arguments.contains(kReminderOnlyFlag); }

QStringList reminderOnlyArguments(const QString& title, const QString& body) {
  return {kReminderOnlyFlag, kTitleFlag, title, kBodyFlag, body};
}

ReminderRun parseReminderOnlyArguments(const QStringList& arguments) {
  // The application name is not among the arguments, so it comes back empty and is left for the
  // caller to fill in.
  return {QString(), valueAfter(arguments, kTitleFlag), valueAfter(arguments, kBodyFlag)};
}

int runReminderOnly(const ReminderRun& run, Notifier& notifier, std::function<void()> openApp,
                    std::chrono::milliseconds wait) {
  if (!notifier.available()) {
    log::line(QStringLiteral("Reminder"), QStringLiteral("no notification service on the session bus"));
    return 1;
  }
  QEventLoop loop;
  notifier.onClicked([&loop, openApp] {
    if (openApp) openApp();
    loop.quit();
  });
  if (auto error = notifier.post({run.appName, run.title, run.body, true})) {
    log::line(QStringLiteral("Reminder"), QStringLiteral("the notification could not be posted (%1)").arg(*error));
    return 1;
  }
  // Only DbusNotifier has the finished signal; with another Notifier the loop ends by a click or
  // by the timer.
  if (auto* dbus = dynamic_cast<DbusNotifier*>(&notifier))
    QObject::connect(dbus, &DbusNotifier::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(wait, &loop, &QEventLoop::quit);
  loop.exec();
  return 0;
}

}  // namespace veltrisa::notify
