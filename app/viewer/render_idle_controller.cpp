/*
 * Pauses the frame scheduler after a quiet spell and resumes it on pointer input, app resume, a
 * size change or a hold. Wakes and the end of a hold push one shared deadline later and re-arm a
 * single-shot timer; when it fires, the check waits out the time left or pauses. Wakes and holds
 * do nothing until the observer is registered.
 */
#include "app/viewer/render_idle_controller.h"

#include <QDateTime>

#include "platform/render/frame_scheduler.h"

namespace veltrisa {

RenderIdleController& RenderIdleController::instance() {
  static RenderIdleController* c = new RenderIdleController();  // lives for the process
  return *c;
}

RenderIdleController::RenderIdleController() {
  idleTimer_.setSingleShot(true);
  idleTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&idleTimer_, &QTimer::timeout, [this] { onIdleTimer(); });
}

qint64 RenderIdleController::now() const {
  return now_ ? now_() : QDateTime::currentMSecsSinceEpoch() * 1000;
}

void RenderIdleController::registerObserver() {
  if (installed_) return;
  installed_ = true;
  auto& binding = engine::UiBinding::ensureInitialized();
  routeId_ = binding.addGlobalPointerRoute([this] { wake(); });
  binding.addObserver(this);
}

void registerRenderIdleObserver() { RenderIdleController::instance().registerObserver(); }

void RenderIdleController::wake(qint64 durationUs) {
  if (!installed_) return;
  const qint64 candidate = now() + durationUs;
  // The deadline moves later but not earlier: a 2 s wake followed 0.1 s later by a 1.5 s one still
  // ends 2 s after the first.
  if (candidate > deadlineUs_) deadlineUs_ = candidate;
  resumeIfPaused();
  reschedule();
}

void RenderIdleController::hold() {
  if (!installed_) return;
  ++holdCount_;
  resumeIfPaused();
}

void RenderIdleController::release() {
  if (!installed_ || holdCount_ <= 0) return;
  --holdCount_;
  // Restarts the timer, since a check that ran during the hold returned without re-arming it.
  wake();
}

void RenderIdleController::didChangeAppLifecycleState(int state) {
  if (state == int(engine::AppLifecycleState::resumed)) wake(2'000'000);
}

void RenderIdleController::reschedule() {
  idleTimer_.stop();
  const qint64 remainingUs = deadlineUs_ - now();
  // Rounds up to whole milliseconds so the timer does not aim short of the deadline: 1500 us left
  // gives 2 ms, a past deadline gives 0.
  idleTimer_.start(int(std::max<qint64>(0, (remainingUs + 999) / 1000)));
}

void RenderIdleController::onIdleTimer() {
  idleTimer_.stop();  // the check runs once per arming, also when called directly
  if (holdCount_ >= 1 || paused_) return;
  if (now() < deadlineUs_) {
    reschedule();
    return;
  }
  paused_ = true;
  try {
    if (pauseAction_) pauseAction_();
    else {
      auto& s = render::FrameScheduler::instance();
      s.addPauseReason(render::PauseReason::explicitPause);
      s.setPaused(true);
    }
  } catch (...) {
  }
}

void RenderIdleController::resumeIfPaused() {
  if (!paused_) return;
  paused_ = false;
  try {
    if (resumeAction_) resumeAction_();
    else {
      auto& s = render::FrameScheduler::instance();
      s.removePauseReason(render::PauseReason::explicitPause);
      // Other code may have its own pause reasons; the scheduler stays paused until those are gone
      // too.
      if (!s.hasPauseReasons()) {
        s.resume();
        s.setPaused(false);
      }
    }
  } catch (...) {
  }
}

void RenderIdleController::uninstallForTesting() {
  if (!installed_) return;
  auto& binding = engine::UiBinding::ensureInitialized();
  binding.removeGlobalPointerRoute(routeId_);
  binding.removeObserver(this);
  installed_ = false;
}

void RenderIdleController::resetForTesting() {
  idleTimer_.stop();
  paused_ = false;
  holdCount_ = 0;
  deadlineUs_ = 0;
  now_ = nullptr;
  pauseAction_ = nullptr;
  resumeAction_ = nullptr;
}

}  // namespace veltrisa
