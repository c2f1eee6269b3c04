// The daily reminder on this desktop: the notification service on the session bus, and the
// user's service manager holding the daily timer that starts the program in its
// reminder-only mode. Installed by the shipped start-up only: tests hand in fakes.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include "app/onboarding/daily_reminder.h"
#include "app/shell/tab_shell_state.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/user_timer.h"

namespace veltrisa {

void installDesktopReminder() {
  ReminderService::Backend b;
  b.notifier = std::make_shared<notify::DbusNotifier>();
  b.timer = std::make_shared<notify::UserTimer>(notify::UserTimer::defaultSetup(QCoreApplication::applicationFilePath()));
  ReminderService& service = ReminderService::instance();
  service.setBackend(std::move(b));
  // A click on the reminder while the app runs: the app comes forward on the daily review.
  QObject::connect(&service, &ReminderService::clicked, qApp, [] {
    if (const auto& open = TabShellState::openShellTab()) open(ShellTab::today, std::nullopt);
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
      if (!w->isVisible()) continue;
      w->requestActivate();
      w->raise();
    }
  });
}

}  // namespace veltrisa
