#pragma once
// How long a camera must go without a step before it counts as resting, when nothing says
// the movement has ended (a mouse wheel, steps from code): a few of its own step intervals.
// Steps paced by the frames, one a frame, rest after two and a half frames without one; a
// single step, a movement whose steps come apart, or one of only a couple of steps waits the
// full delay. A full-quality frame is costly, and one drawn between the steps of a movement
// holds the next step up behind it, so the delay never falls below a floor.
#include <QtGlobal>
#include <array>

namespace veltrisa::render {

class RestDelay {
 public:
  static constexpr int kLongestMs = 120;   // also the wait after a single step
  static constexpr int kShortestMs = 60;
  static constexpr double kIntervals = 2.5;  // step intervals without a step make a rest
  static constexpr int kKept = 5;           // the step intervals the cadence is taken from
  static constexpr int kFewest = 3;         // intervals needed before the cadence counts

  // A step at `nowMs` (any steady clock). A step longer than kLongestMs after the one before
  // starts a new movement.
  void step(qint64 nowMs);
  // The delay after the last step.
  int ms() const;

 private:
  std::array<qint64, kKept> gaps_{};
  int count_ = 0, next_ = 0;
  qint64 last_ = -1;
};

}  // namespace veltrisa::render
