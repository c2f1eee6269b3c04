/*
 * Restarts a single-shot timer on each schedule(), which turns a burst of calls into one action.
 */
#include "app/shell/debouncer.h"

namespace veltrisa {

Debouncer::Debouncer(std::function<void()> action, int delayMs, QObject* context) : action_(std::move(action)) {
  timer_.setSingleShot(true);
  timer_.setInterval(delayMs);
  QObject::connect(&timer_, &QTimer::timeout, context ? context : &timer_, [this] {
    if (action_) action_();
  });
}

void Debouncer::schedule() { timer_.start(); }

void Debouncer::flush() {
  if (!timer_.isActive()) return;
  // Stopped first, so that the action can schedule() a new wait.
  timer_.stop();
  if (action_) action_();
}

}  // namespace veltrisa
