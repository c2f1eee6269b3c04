/*
 * Turns Qt application events into calls on observers, lifecycle listeners, pointer routes and
 * post-frame callbacks. State changes come from the application's signal or a direct call to
 * handleLifecycle; pointer and resize events come through the event filter that
 * addGlobalPointerRoute installs. Callbacks run over a copy of their list, or over a list moved
 * out of its member, so one may add or remove entries during the walk.
 */
#include "platform/engine/ui_binding.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

namespace veltrisa::engine {

UiBinding& UiBinding::ensureInitialized() {
  static UiBinding* binding = new UiBinding();  // lives for the process
  return *binding;
}

UiBinding::UiBinding() {
  // The cast gives null when there is no application object or it is not a QGuiApplication.
  // Nothing is connected then, and the state changes only through direct calls to handleLifecycle.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      switch (s) {
        case Qt::ApplicationActive: handleLifecycle(AppLifecycleState::resumed); break;
        case Qt::ApplicationInactive: handleLifecycle(AppLifecycleState::inactive); break;
        case Qt::ApplicationHidden: handleLifecycle(AppLifecycleState::hidden); break;
        case Qt::ApplicationSuspended: handleLifecycle(AppLifecycleState::paused); break;
      }
    });
  }
}

void UiBinding::attachRootWidget(const QUrl& source) {
  // Recorded before the host is looked at. setHost only stores its pointer and does not replay
  // this request, so the host has to be set first for attachRoot to be called here.
  rootAttached_ = true;
  rootSource_ = source;
  if (host_) {
    host_->attachRoot(source);
    if (QQuickWindow* w = host_->quickWindow()) w->update();  // the warm-up frame
  }
}

void UiBinding::addObserver(AppEventObserverBase* observer) {
  // A second add of the same observer is ignored, so it hears of an event once. The binding does
  // not own the pointer: remove the observer before destroying it.
  if (!hasObserver(observer)) observers_.push_back(observer);
}

void UiBinding::removeObserver(AppEventObserverBase* observer) { std::erase(observers_, observer); }

bool UiBinding::hasObserver(AppEventObserverBase* observer) const {
  return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

int UiBinding::addLifecycleListener(LifecycleListener listener) {
  // Listeners and pointer routes draw from the same counter, so an id is found in at most one of
  // the two lists: a listener may get 1, the next route 2.
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void UiBinding::removeLifecycleListener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

int UiBinding::addGlobalPointerRoute(std::function<void()> route) {
  // Installed once. With no application object yet, the route is still stored and the next call
  // tries again.
  if (!filterInstalled_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    filterInstalled_ = true;
  }
  const int id = nextId_++;
  pointerRoutes_.emplace_back(id, std::move(route));
  return id;
}

void UiBinding::removeGlobalPointerRoute(int id) {
  std::erase_if(pointerRoutes_, [id](const auto& p) { return p.first == id; });
}

bool UiBinding::eventFilter(QObject* watched, QEvent* event) {
  // A window that changes its size (or moves to a screen of another pixel ratio, which
  // resizes its surface) changes the metrics the observers hear of.
  if (watched && watched->isWindowType() && event->type() == QEvent::Resize && !observers_.empty())
    handleMetricsChanged();
  // Only the window's copy of an event counts, not each item it is delivered to.
  if (!pointerRoutes_.empty() && watched && watched->isWindowType()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::NativeGesture: {
        // The copy lets a route remove itself or add another; a route removed by an earlier one
        // still runs for this event.
        const auto routes = pointerRoutes_;
        for (const auto& [id, route] : routes) route();
        break;
      }
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void UiBinding::addPostFrameCallback(std::function<void()> callback) {
  // Callbacks added before the frame share one run: three adds make one connection or timer, then
  // three calls in order.
  postFrame_.push_back(std::move(callback));
  if (postFrameScheduled_) return;
  postFrameScheduled_ = true;
  QQuickWindow* w = host_ ? host_->quickWindow() : nullptr;
  if (w && w->isExposed()) {
    // The slot has to disconnect itself, but its handle exists only once connect returns, so both
    // share it through this pointer. The queued connection runs the callbacks on the binding's
    // thread, as frameSwapped can be emitted from the render thread.
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(w, &QQuickWindow::frameSwapped, this, [this, conn]() {
      disconnect(*conn);
      runPostFrame();
    }, Qt::QueuedConnection);
    w->update();
  } else {
    // With no exposed window no frame may ever be swapped, so the event loop's next turn stands in
    // for it.
    QTimer::singleShot(0, this, [this]() { runPostFrame(); });
  }
}

void UiBinding::runPostFrame() {
  // Flag and list are reset before the calls, so a callback that adds another schedules a new run
  // instead of joining this one.
  postFrameScheduled_ = false;
  auto callbacks = std::move(postFrame_);
  postFrame_.clear();
  for (auto& cb : callbacks) cb();
}

void UiBinding::handleLifecycle(AppLifecycleState state) {
  const AppLifecycleState previous = state_;
  // The state starts as resumed, so a first report of resumed tells nobody.
  if (state == previous) return;
  state_ = state;
  for (AppEventObserverBase* o : std::vector(observers_)) o->didChangeAppLifecycleState(int(state));
  const auto listeners = listeners_;
  for (const auto& [id, l] : listeners) {
    switch (state) {
      case AppLifecycleState::resumed: if (l.onResume) l.onResume(); break;
      case AppLifecycleState::inactive: if (l.onInactive) l.onInactive(); break;
      case AppLifecycleState::hidden: if (l.onHide) l.onHide(); break;
      case AppLifecycleState::paused: if (l.onPause) l.onPause(); break;
    }
  }
}

void UiBinding::handleMetricsChanged() {
  for (AppEventObserverBase* o : std::vector(observers_)) o->didChangeMetrics();
}

void UiBinding::handleMemoryPressure() {
  for (AppEventObserverBase* o : std::vector(observers_)) o->didHaveMemoryPressure();
}

}  // namespace veltrisa::engine
