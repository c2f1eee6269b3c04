#pragma once
// What a press over a 3D view means: a tap (released within 10 px and 350 ms), a double tap
// (a second tap within 300 ms and 30 px, both inclusive), a long press (500 ms held with one
// pointer, no move of 10 px). Times are milliseconds of any clock; the long-press timer is
// the caller's, who calls `longPressDue` when it fires.
#include <QPointF>
#include <optional>

namespace veltrisa {

class DoubleTapTracker {
 public:
  static constexpr qint64 kMaxIntervalMs = 300;
  static constexpr double kMaxDistance = 30;
  // True for the second tap of a pair (the tracker then forgets both); otherwise the tap is
  // remembered as the first of a new pair.
  bool isDoubleTap(QPointF position, qint64 timeMs);

 private:
  std::optional<QPointF> last_;
  qint64 lastMs_ = 0;
};

enum class TapAction { none, tap, doubleTap };

class PressRules {
 public:
  static constexpr double kTapSlop = 10;
  static constexpr qint64 kTapMaxMs = 350;
  static constexpr int kLongPressMs = 500;
  static constexpr int kMaxPointers = 10;

  explicit PressRules(bool doubleTapEnabled = true) : doubleTapEnabled_(doubleTapEnabled) {}
  // A mouse press with any buttons but exactly the primary one is no gesture. Returns true
  // when the long-press timer should (re)start.
  bool down(QPointF p, qint64 timeMs, bool isMouse, bool primaryOnly, bool wantsLongPress);
  // Returns true when the long-press timer should be cancelled.
  bool move(QPointF p);
  TapAction up(QPointF p, qint64 timeMs);
  void cancel();
  // The long-press timer fired: the press position, and the release is then no tap.
  std::optional<QPointF> longPressDue();
  int pointerCount() const { return pointers_; }

 private:
  bool doubleTapEnabled_;
  DoubleTapTracker tracker_;
  std::optional<QPointF> downAt_;
  qint64 downMs_ = 0;
  int pointers_ = 0;
};

}  // namespace veltrisa
