#include "app/viewer/gesture_rules.h"

#include <QLineF>
#include <algorithm>

namespace veltrisa {

namespace {
double dist(QPointF a, QPointF b) { return QLineF(a, b).length(); }
}  // namespace

bool DoubleTapTracker::isDoubleTap(QPointF p, qint64 t) {
  if (last_ && t - lastMs_ <= kMaxIntervalMs && t >= lastMs_ && dist(*last_, p) <= kMaxDistance) {
    last_.reset();
    return true;
  }
  last_ = p;
  lastMs_ = t;
  return false;
}

bool PressRules::down(QPointF p, qint64 t, bool isMouse, bool primaryOnly, bool wantsLongPress) {
  if (isMouse && !primaryOnly) {
    downAt_.reset();
    return false;
  }
  pointers_ = std::clamp(pointers_ + 1, 0, kMaxPointers);
  downAt_ = p;
  downMs_ = t;
  return pointers_ == 1 && wantsLongPress;
}

bool PressRules::move(QPointF p) { return !(downAt_ && dist(*downAt_, p) < kTapSlop); }

TapAction PressRules::up(QPointF p, qint64 t) {
  pointers_ = std::clamp(pointers_ - 1, 0, kMaxPointers);
  const bool tap = downAt_ && dist(*downAt_, p) < kTapSlop && t - downMs_ < kTapMaxMs;
  downAt_.reset();
  if (!tap) return TapAction::none;
  if (doubleTapEnabled_ && tracker_.isDoubleTap(p, t)) return TapAction::doubleTap;
  return TapAction::tap;
}

void PressRules::cancel() { pointers_ = std::clamp(pointers_ - 1, 0, kMaxPointers); }

std::optional<QPointF> PressRules::longPressDue() {
  auto p = downAt_;
  downAt_.reset();
  return p;
}

}  // namespace veltrisa
