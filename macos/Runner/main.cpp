// The Veltrisa program.
#include <QGuiApplication>
#include <QQuickStyle>

#include "macos/Runner/main_window.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(veltrisa::runner::kProductName);
  QGuiApplication::setOrganizationName(veltrisa::runner::kProductName);
  QGuiApplication::setApplicationDisplayName(veltrisa::runner::kProductName);
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  veltrisa::runner::AppDelegate delegate;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });

  veltrisa::runner::MainWindow window(&delegate);
  window.awakeFromNib();
  window.show();
  return app.exec();
}
