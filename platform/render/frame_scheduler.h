#pragma once
// The renderer's frame scheduler: while it runs it asks the windows of the live viewers for
// a frame every tick (at most the target frame rate, 60 per second without a target),
// unless the window's last frame is still being drawn: that frame comes anyway, and a
// request made meanwhile only adds a repaint of the same picture ahead of the next change; a
// set of pause reasons stops it, and it resumes only when the set is empty again. The host
// stops it once at quit, through the exported C symbol below, looked up by name like any
// native entry point.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QQuickWindow;

extern "C" {
// Stops the frame scheduler for the rest of the process; later calls do nothing.
__attribute__((visibility("default"))) void veltrisa_renderer_stop_frame_scheduler();
}

namespace veltrisa::render {

inline constexpr const char* kRendererLibraryBaseName = "VeltrisaPlatform";
inline constexpr const char* kStopFrameSchedulerSymbol = "veltrisa_renderer_stop_frame_scheduler";

// Why rendering is paused. `explicitPause` belongs to the app's idle keeper; the renderer
// sets the others itself (the application not active, a window without a usable surface).
enum class PauseReason { explicitPause, lifecycle, surface };

class FrameScheduler : public QObject {
  Q_OBJECT
 public:
  static FrameScheduler& instance();

  // --- stop at quit ---
  bool stopped() const { return stopped_; }
  int stopCalls() const { return stopCalls_; }
  void stop();
  // Called when the scheduler stops (the renderer halts its frame loop there).
  void setOnStop(std::function<void()> f) { onStop_ = std::move(f); }

  // --- pause reasons ---
  void addPauseReason(PauseReason reason);
  void removePauseReason(PauseReason reason);
  bool hasPauseReason(PauseReason reason) const { return reasons_.count(reason) != 0; }
  bool hasPauseReasons() const { return !reasons_.empty(); }
  // The scheduler's own paused mark (set by whoever pauses or resumes it).
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // The resume action: starts ticking again when no reason is left.
  void resume();
  // True while frames are being driven.
  bool running() const { return tick_.isActive(); }

  // Wakes a paused scheduler for one frame without changing its reasons (a scene change).
  void requestFrame();

  // 0 means no target (a tick per 16 ms); 30 caps the driven frames at 30 per second.
  void setTargetFrameRate(int fps);
  int targetFrameRate() const { return targetFps_; }
  int tickIntervalMs() const;

  // The windows of live viewers; a window goes when its last viewer goes.
  void attachWindow(QQuickWindow* window);
  void detachWindow(QQuickWindow* window);

  // Frames driven since start (for tests and the benchmark).
  quint64 ticks() const { return ticks_; }
  // Ticks that left a window alone because its last frame was still being drawn.
  quint64 ticksSkippedInFlight() const { return skippedInFlight_; }

  // How long a frame counts as still being drawn at most: a frame the window drops after
  // synchronising it (nothing to show) never reports being shown.
  static constexpr qint64 kInFlightLimitMs = 500;

  // Back to the start state (tests).
  void resetForTesting();

 signals:
  void pausedChanged();

 private:
  FrameScheduler();
  struct AttachedWindow {
    QPointer<QQuickWindow> window;
    int viewers = 0;
    // When the frame being drawn was synchronised (ms on a monotonic clock), 0 when none is;
    // written on the render thread.
    std::shared_ptr<std::atomic<qint64>> frameBegan;
  };
  void updateTicking();
  void onTick();
  bool stopped_ = false;
  int stopCalls_ = 0;
  std::function<void()> onStop_;
  std::set<PauseReason> reasons_;
  bool paused_ = false;
  int targetFps_ = 0;
  quint64 ticks_ = 0, skippedInFlight_ = 0;
  QTimer tick_;
  std::vector<AttachedWindow> windows_;
};

}  // namespace veltrisa::render
