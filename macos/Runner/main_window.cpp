#include "macos/Runner/main_window.h"

#include <algorithm>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include "app/shell/startup.h"
#include "macos/Runner/direct_updater.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa::runner {

MainWindow::MainWindow(AppDelegate* delegate, bool runApp) : delegate_(delegate), runApp_(runApp) {}

MainWindow::~MainWindow() {
  if (engine::UiBinding::ensureInitialized().host() == this) engine::UiBinding::ensureInitialized().setHost(nullptr);
}

QString MainWindow::frameAutosavePath() { return paths::appDataDir() + QStringLiteral("/window.ini"); }

void MainWindow::bringToFront() {
  if (windowStates() & Qt::WindowMinimized) setWindowStates(windowStates() & ~Qt::WindowMinimized);
  if (!isVisible()) show();
  raise();
  requestActivate();
}

void MainWindow::awakeFromNib() {
  if (awoken_) return;
  awoken_ = true;
  // 1. The engine, which runs the app's entry once the window is set up.
  engine()->addImportPath(QStringLiteral("qrc:/"));
  setResizeMode(QQuickView::SizeRootObjectToView);
  setColor(QColor(QStringLiteral("#F3F5FA")));
  engine::UiBinding::ensureInitialized().setHost(this);
  // 2-4. Content size, centred, minimum.
  if (QScreen* s = screen()) setGeometry(initialFrame(s->availableGeometry()));
  else resize(kContentWidth, kContentHeight);
  setMinimumSize(QSize(kMinWidth, kMinHeight));
  // 5. A frame remembered from the last run wins over the defaults.
  restoreFrame();
  // 6. Title.
  setTitle(kProductName);
  // 7. Plug-ins.
  registerGeneratedPlugins(registry_);
  // 8. The pack-store channel, replacing any earlier one.
  packStore_ = std::make_unique<PackStoreChannel>();
  // 9. The updater.
  DirectUpdater::start();
  // The engine runs the app's entry on the next turn of the event loop.
  if (runApp_) QTimer::singleShot(0, this, [] { startup::main(); });
}

QRect MainWindow::initialFrame(const QRect& available) {
  // On a screen with less room than the content size, the window takes the room there is
  // (down to its minimum) instead of reaching past the screen's edges; too small even for
  // the minimum, it starts at the top left, so that its top and its left stay in reach.
  const int w = std::max(kMinWidth, std::min(kContentWidth, available.width()));
  const int h = std::max(kMinHeight, std::min(kContentHeight, available.height()));
  const int x = w <= available.width() ? available.x() + (available.width() - w) / 2 : available.x();
  const int y = h <= available.height() ? available.y() + (available.height() - h) / 2 : available.y();
  return QRect(x, y, w, h);
}

bool MainWindow::restoreFrame() {
  QSettings s(frameAutosavePath(), QSettings::IniFormat);
  const QRect r = s.value(kFrameAutosaveName + QStringLiteral("/frame")).toRect();
  if (!r.isValid() || r.width() < kMinWidth || r.height() < kMinHeight) return false;
  for (QScreen* sc : QGuiApplication::screens()) {
    if (sc->availableGeometry().intersects(r)) {
      setGeometry(r);
      return true;
    }
  }
  return false;
}

void MainWindow::saveFrame() const {
  QSettings s(frameAutosavePath(), QSettings::IniFormat);
  s.setValue(kFrameAutosaveName + QStringLiteral("/frame"), geometry());
  s.sync();
}

void MainWindow::attachRoot(const QUrl& source) {
  setSource(source);
  if (status() == QQuickView::Error) {
    for (const QQmlError& e : errors()) log::line(QStringLiteral("Runner"), e.toString());
  }
}

bool MainWindow::event(QEvent* e) {
  if (e->type() == QEvent::Close) {
    saveFrame();
    // Closing the last window quits the application: that is a terminate-now request.
    if (delegate_ && delegate_->applicationShouldTerminateAfterLastWindowClosed())
      delegate_->applicationShouldTerminate(AppDelegate::TerminateReply::now);
  }
  return QQuickView::event(e);
}

}  // namespace veltrisa::runner
