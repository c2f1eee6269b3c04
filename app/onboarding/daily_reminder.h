#pragma once
// The daily reminder: one notification a day at the learner's chosen local time, to come
// back for the review. Where the user's service manager runs, a daily timer of it starts the
// program in its reminder-only mode, so the reminder also comes while the app is closed;
// elsewhere the app's own timer fires it while the app runs. Its on/off state and time live
// in the onboarding profile; switching on is stored only after the scheduling worked.
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimeZone>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

namespace notify {
class Notifier;
class UserTimer;
}  // namespace notify

// How switching the reminder on ended; `error` tells why the scheduling failed (empty for a
// missing notification service and for the other results).
struct ReminderOutcome {
  ReminderResult result = ReminderResult::unsupported;
  QString error;
  // The name the screens get: the result's name, "failed" when the scheduling failed.
  QString name() const;
};

class ReminderService : public QObject {
  Q_OBJECT
 public:
  struct Backend {
    std::shared_ptr<notify::Notifier> notifier;
    std::shared_ptr<notify::UserTimer> timer;  // none where no service manager can hold it
    std::function<QDateTime()> now;            // default: the current time
    std::function<QTimeZone()> localZone;      // default: the system's zone (invalid: unreadable)
  };

  static ReminderService& instance();
  // Replaces what the service talks to (the wiring at start, tests with fakes).
  void setBackend(Backend backend);

  // A notification service answers on the session bus.
  bool isSupported();
  // Reads the local time zone and checks the service; a failure is tried again next time.
  bool ensureInitialized();
  // The desktop's notification service asks no permission: granted whenever it is there.
  bool requestPermission();
  // Schedules the daily notification at the local time of day; the error text on failure.
  std::optional<QString> scheduleDaily(QTime at);
  // Cancels it (the daily timer, the app's own timer); the error text on failure.
  std::optional<QString> cancel();

  // The next local date-time at h:m after now ("now" itself counts as passed).
  static QDateTime nextFireAfter(const QDateTime& now, const QTimeZone& zone, QTime at);
  // When the scheduled reminder fires next (invalid while none is scheduled).
  QDateTime nextFire() const { return nextFire_; }
  // The reminder comes only while the app runs (no service manager holds a timer here).
  bool firesOnlyWhileRunning() const;
  // Why the last scheduling failed; empty when it worked.
  QString lastError() const { return lastError_; }
  void setLastError(const QString& error);

  // The app's own timer fired (or a test says it did): posts the notification and arms
  // the next day.
  void fire();

  void resetForTesting();

 signals:
  void changed();
  // The learner clicked the reminder: the app opens on the review.
  void clicked();

 private:
  ReminderService();
  void armLocalTimer();
  QDateTime now() const;
  QTimeZone zone() const;

  Backend backend_;
  bool initialized_ = false;
  QTimeZone zone_;
  QTime at_;
  QDateTime nextFire_;
  QTimer localTimer_;
  QString lastError_;
};

// Switching on: schedules at t and stores the reminder on with that time.
ReminderOutcome enableDailyReminder(QTime t);
// Switching off: stores it off, then cancels (errors of the service are only logged).
void disableDailyReminder();
// Off when the profile no longer wants a daily review.
void syncReminderWithGoal();
// At start and after a language change: schedules again so its texts follow the language.
// A failure is logged and shown; the profile keeps the reminder on and the next start or
// change tries again.
void restoreDailyReminder();

}  // namespace veltrisa
