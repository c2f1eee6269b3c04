#pragma once
// A small window with a QML engine for the scene tests (under the virtual display, drawn
// by Mesa's software GL), and frame capture.
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "support/qt_wait.h"

namespace veltrisa::testing {

class SceneWindow {
 public:
  explicit SceneWindow(int w = 240, int h = 320) {
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(w, h);
    QQmlComponent c(&engine_);
    c.setData("import QtQuick\nItem {}\n", QUrl(QStringLiteral("qrc:/tests/Host.qml")));
    host_ = qobject_cast<QQuickItem*>(c.create());
    host_->setParentItem(window_->contentItem());
    host_->setSize(QSizeF(w, h));
    window_->show();
    waitUntil([this] { return window_->isExposed(); }, 5000);
  }
  ~SceneWindow() {
    delete host_;
    window_.reset();
  }
  QQuickItem* host() const { return host_; }
  QQuickWindow* window() const { return window_.get(); }
  QQmlEngine* engine() { return &engine_; }
  // Draws a fresh frame and returns it.
  QImage grab() {
    window_->update();
    return window_->grabWindow();
  }

 private:
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
  QQuickItem* host_ = nullptr;
};

}  // namespace veltrisa::testing

// Scene tests draw with the threaded render loop, as the program does (where the platform
// offers it): frames are drawn on the window's render thread while the test goes on.
namespace veltrisa::testing {
inline const bool kThreadedRenderLoop = [] {
  if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP")) qputenv("QSG_RENDER_LOOP", "threaded");
  return true;
}();
}  // namespace veltrisa::testing
