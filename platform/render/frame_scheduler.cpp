/*
 * Drives repaints from one timer: each tick asks the attached windows for an update, passing over
 * a window whose frame is still in flight. Pause reasons, the paused mark, the stop flag and the
 * window list together decide whether the timer may run, and updateTicking is the one place that
 * starts it. The frame callbacks of a window share only an atomic start time with the tick.
 */
#include "platform/render/frame_scheduler.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <algorithm>

namespace veltrisa::render {

FrameScheduler& FrameScheduler::instance() {
  static FrameScheduler* s = new FrameScheduler();  // lives for the process
  return *s;
}

FrameScheduler::FrameScheduler() {
  tick_.setTimerType(Qt::PreciseTimer);
  connect(&tick_, &QTimer::timeout, this, &FrameScheduler::onTick);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The renderer's own lifecycle reason: no frames while the application is hidden.
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended) addPauseReason(PauseReason::lifecycle);
      else if (hasPauseReason(PauseReason::lifecycle)) {
        removePauseReason(PauseReason::lifecycle);
        if (!hasPauseReasons()) {
          // While paused_ is still set this only asks for one frame; the setPaused(false) after it
          // restarts the timer.
          resume();
          setPaused(false);
        }
      }
    });
  }
}

void FrameScheduler::stop() {
  ++stopCalls_;
  if (stopped_) return;
  // Set before the hook runs, so nothing the hook calls can start the timer again.
  stopped_ = true;
  tick_.stop();
  if (onStop_) onStop_();
}

void FrameScheduler::addPauseReason(PauseReason reason) {
  reasons_.insert(reason);
  updateTicking();
}

// Erasing a reason does not restart the timer by itself; resume or another call to updateTicking
// does.
void FrameScheduler::removePauseReason(PauseReason reason) { reasons_.erase(reason); }

void FrameScheduler::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  updateTicking();
  emit pausedChanged();
}

void FrameScheduler::resume() {
  if (!reasons_.empty()) return;
  updateTicking();
  requestFrame();
}

void FrameScheduler::requestFrame() {
  if (stopped_) return;
  for (auto& a : windows_)
    if (a.window) a.window->update();
}

namespace {
qint64 monotonicMs() { return std::max<qint64>(1, QDeadlineTimer::current().deadline()); }
}  // namespace

void FrameScheduler::setTargetFrameRate(int fps) {
  targetFps_ = std::max(0, fps);
  if (tick_.isActive()) tick_.setInterval(tickIntervalMs());
}

// Rounds up so the rate stays within the target: 30 gives 1029 / 30 = 34 ms, where 33 would exceed
// 30 frames a second.
int FrameScheduler::tickIntervalMs() const { return targetFps_ > 0 ? (1000 + targetFps_ - 1) / targetFps_ : 16; }

void FrameScheduler::attachWindow(QQuickWindow* window) {
  if (!window) return;
  for (auto& a : windows_)
    if (a.window == window) {
      ++a.viewers;
      return;
    }
  // Shared with both lambdas, so the value outlives the list entry while a callback still holds
  // it.
  auto began = std::make_shared<std::atomic<qint64>>(0);
  // Both on the render thread (the UI thread under the single-threaded loop); the
  // connections go with the scheduler's context or the window, whichever goes first.
  connect(window, &QQuickWindow::beforeSynchronizing, this, [began] { began->store(monotonicMs()); }, Qt::DirectConnection);
  connect(window, &QQuickWindow::frameSwapped, this, [began] { began->store(0); }, Qt::DirectConnection);
  windows_.push_back({window, 1, began});
  updateTicking();
}

void FrameScheduler::detachWindow(QQuickWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it)
    if (it->window == window) {
      if (--it->viewers <= 0) {
        // Drops both frame callbacks; otherwise attaching the window again would leave the old
        // pair connected too.
        if (window) disconnect(window, nullptr, this, nullptr);
        windows_.erase(it);
      }
      break;
    }
  updateTicking();
}

void FrameScheduler::updateTicking() {
  // Windows destroyed without a detach are dropped first, so they cannot keep the timer running.
  std::erase_if(windows_, [](const AttachedWindow& a) { return a.window.isNull(); });
  const bool run = !stopped_ && !paused_ && reasons_.empty() && !windows_.empty();
  if (run && !tick_.isActive()) tick_.start(tickIntervalMs());
  else if (!run && tick_.isActive()) tick_.stop();
}

void FrameScheduler::onTick() {
  ++ticks_;
  if (stopped_) return;
  const qint64 now = monotonicMs();
  for (auto& a : windows_) {
    if (!a.window) continue;
    const qint64 began = a.frameBegan->load();
    // Zero can mean "no frame" because monotonicMs never returns less than 1.
    if (began != 0 && now - began < kInFlightLimitMs) {
      ++skippedInFlight_;
      continue;
    }
    a.window->update();
  }
}

void FrameScheduler::resetForTesting() {
  reasons_.clear();
  paused_ = false;
  targetFps_ = 0;
  updateTicking();
}

}  // namespace veltrisa::render

extern "C" void veltrisa_renderer_stop_frame_scheduler() { veltrisa::render::FrameScheduler::instance().stop(); }
