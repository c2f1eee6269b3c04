/*
 * Derives the rest delay from the median of recent step intervals: step() keeps them in a ring,
 * and ms() sorts a copy on each call.
 */
#include "platform/render/rest_delay.h"

#include <algorithm>
#include <cmath>

namespace veltrisa::render {

void RestDelay::step(qint64 nowMs) {
  const qint64 gap = last_ < 0 ? -1 : nowMs - last_;
  last_ = nowMs;
  if (gap < 0 || gap > kLongestMs) {
    count_ = next_ = 0;  // a new movement
    return;
  }
  gaps_[size_t(next_)] = gap;
  next_ = (next_ + 1) % kKept;
  count_ = std::min(count_ + 1, kKept);
}

int RestDelay::ms() const {
  if (count_ < kFewest) return kLongestMs;
  // The middle one of at most kKept intervals, by insertion.
  std::array<qint64, kKept> g{};
  for (int i = 0; i < count_; ++i) {
    int j = i;
    for (; j > 0 && g[size_t(j - 1)] > gaps_[size_t(i)]; --j) g[size_t(j)] = g[size_t(j - 1)];
    g[size_t(j)] = gaps_[size_t(i)];
  }
  // With four intervals this is the upper middle one. A median of 30 ms gives 75; 16 ms gives 40,
  // raised to 60.
  const qint64 median = g[size_t(count_ / 2)];
  return int(std::clamp<qint64>(qint64(std::ceil(kIntervals * double(median))), kShortestMs, kLongestMs));
}

}  // namespace veltrisa::render
