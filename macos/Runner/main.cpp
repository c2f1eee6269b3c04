// The Veltrisa program.
#include <QGuiApplication>
#include <QQuickStyle>

#include "platform/engine/shutdown.h"
#include "macos/Runner/main_window.h"
#include "platform/links/app_links.h"
#include "platform/links/link_intake.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/reminder_mode.h"

#include <QProcess>

int main(int argc, char** argv) {
  // The 3D views draw on each window's render thread (Qt's default threaded loop), so input
  // and frames do not wait on each other; a view leaving the screen waits for the render
  // thread's frame before it is freed. QSG_RENDER_LOOP=basic still chooses the UI thread.
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(veltrisa::runner::kProductName);
  QGuiApplication::setOrganizationName(veltrisa::runner::kProductName);
  QGuiApplication::setApplicationDisplayName(veltrisa::runner::kProductName);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  // Started by the daily timer: post the reminder, and open the app when it is clicked.
  if (veltrisa::notify::isReminderOnlyRun(QCoreApplication::arguments())) {
    veltrisa::notify::ReminderRun run = veltrisa::notify::parseReminderOnlyArguments(QCoreApplication::arguments());
    run.appName = veltrisa::runner::kProductName;
    veltrisa::notify::DbusNotifier notifier;
    return veltrisa::notify::runReminderOnly(run, notifier, [] {
      QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    });
  }
  // One program per user: a later start (a link opened on the desktop) hands its links
  // to the running one and quits.
  if (veltrisa::links::handOffToRunningInstance(QCoreApplication::arguments())) return 0;

  veltrisa::runner::AppDelegate delegate;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });

  veltrisa::runner::MainWindow window(&delegate);
  window.awakeFromNib();
  window.show();
  QObject::connect(&veltrisa::links::LinkIntake::instance(), &veltrisa::links::LinkIntake::activationRequested, &window,
                   [&window] { window.bringToFront(); });
  const int result = app.exec();
  veltrisa::engine::dropQueuedCalls();
  return result;
}
