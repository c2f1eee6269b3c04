#pragma once
// The app's binding to the UI engine: initialisation, the host window that shows the root
// screen, application lifecycle events (resume, inactive, pause, hide, memory pressure),
// a global pointer route and post-frame callbacks, all on the UI thread's event loop.
#include <QObject>
#include <QUrl>
#include <functional>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace veltrisa::engine {

// Observer of application events; every callback is optional.
class AppEventObserverBase {
 public:
  virtual ~AppEventObserverBase() = default;
  virtual void didChangeAppLifecycleState(int /*AppLifecycleState*/) {}
  virtual void didHaveMemoryPressure() {}
  // The window's size or pixel ratio changed.
  virtual void didChangeMetrics() {}
};

enum class AppLifecycleState { resumed, inactive, hidden, paused };

// A lifecycle listener: callbacks for the states the app reacts to.
struct LifecycleListener {
  std::function<void()> onResume;
  std::function<void()> onInactive;
  std::function<void()> onHide;
  std::function<void()> onPause;
};

// What the host program gives the app: the window, its engine, and the attach of the root.
class Host {
 public:
  virtual ~Host() = default;
  virtual QQmlEngine* qmlEngine() = 0;
  virtual QQuickWindow* quickWindow() = 0;
  virtual void attachRoot(const QUrl& source) = 0;
};

class UiBinding : public QObject {
  Q_OBJECT
 public:
  // Creates the binding on first use and hooks it to the application; idempotent.
  static UiBinding& ensureInitialized();

  void setHost(Host* host) { host_ = host; }
  Host* host() const { return host_; }

  // Shows the root screen in the host window and schedules the warm-up frame. Without a
  // host (a test, a headless run) the request is only recorded.
  void attachRootWidget(const QUrl& source);
  bool rootAttached() const { return rootAttached_; }
  const QUrl& rootSource() const { return rootSource_; }

  void addObserver(AppEventObserverBase* observer);
  void removeObserver(AppEventObserverBase* observer);
  bool hasObserver(AppEventObserverBase* observer) const;

  int addLifecycleListener(LifecycleListener listener);
  void removeLifecycleListener(int id);

  // Every pointer event anywhere in the application is shown to each route first.
  int addGlobalPointerRoute(std::function<void()> route);
  void removeGlobalPointerRoute(int id);

  // Called once after the next frame has been drawn (or soon, when nothing draws).
  void addPostFrameCallback(std::function<void()> callback);

  // Events of the platform; the application's state changes arrive here, and the host or a
  // test may report them directly.
  void handleLifecycle(AppLifecycleState state);
  void handleMemoryPressure();
  void handleMetricsChanged();
  AppLifecycleState lifecycleState() const { return state_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiBinding();
  Host* host_ = nullptr;
  bool rootAttached_ = false;
  QUrl rootSource_;
  AppLifecycleState state_ = AppLifecycleState::resumed;
  std::vector<AppEventObserverBase*> observers_;
  std::vector<std::pair<int, LifecycleListener>> listeners_;
  std::vector<std::pair<int, std::function<void()>>> pointerRoutes_;
  std::vector<std::function<void()>> postFrame_;
  bool postFrameScheduled_ = false;
  bool filterInstalled_ = false;
  int nextId_ = 1;
  void runPostFrame();
};

}  // namespace veltrisa::engine
