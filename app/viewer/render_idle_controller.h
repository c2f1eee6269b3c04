#pragma once
// The app-wide keeper of rendering: wakes keep the renderer running until a deadline, holds
// keep it running until released, and once the deadline has passed with no hold open it
// pauses the renderer (its explicit pause reason) until the next wake or hold.
#include <QTimer>
#include <functional>

#include "platform/engine/ui_binding.h"

namespace veltrisa {

class RenderIdleController : public engine::AppEventObserverBase {
 public:
  static RenderIdleController& instance();

  static constexpr qint64 kDefaultWakeUs = 1'500'000;

  // Adds the global pointer route and the lifecycle observer; once per process.
  void registerObserver();
  bool installed() const { return installed_; }

  void wake(qint64 durationUs = kDefaultWakeUs);
  void hold();
  void release();

  void didChangeAppLifecycleState(int state) override;
  // A change of the window's size or pixel ratio.
  void didChangeMetrics() override { wake(kMetricsWakeUs); }
  static constexpr qint64 kMetricsWakeUs = 2'000'000;

  bool paused() const { return paused_; }
  int holdCount() const { return holdCount_; }
  qint64 deadlineUs() const { return deadlineUs_; }
  bool timerArmed() const { return idleTimer_.isActive(); }
  int timerIntervalMs() const { return idleTimer_.interval(); }

  // The idle check the timer runs.
  void onIdleTimer();

  // Tests: a clock in microseconds, renderer actions, and a fresh state.
  void setClockForTesting(std::function<qint64()> now) { now_ = std::move(now); }
  void setActionsForTesting(std::function<void()> pause, std::function<void()> resume) {
    pauseAction_ = std::move(pause);
    resumeAction_ = std::move(resume);
  }
  void resetForTesting();
  // Undoes the registration (the pointer route and the observer), as before start-up.
  void uninstallForTesting();

 private:
  RenderIdleController();
  void reschedule();
  void resumeIfPaused();
  qint64 now() const;
  bool installed_ = false;
  bool paused_ = false;
  int holdCount_ = 0;
  qint64 deadlineUs_ = 0;  // the epoch: long past
  QTimer idleTimer_;
  int routeId_ = 0;
  std::function<qint64()> now_;
  std::function<void()> pauseAction_, resumeAction_;
};

// Start-up's step: registers the controller once.
void registerRenderIdleObserver();

}  // namespace veltrisa
