#pragma once
// What the 2D layers over a 3D view share: the projection of a world point to the view's
// logical pixels, the margin around the view inside which projected points are still
// drawn, and the greedy choice of labels that keep their distance from each other.
#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

#include "platform/render/math3d.h"

namespace veltrisa {

struct ScreenProjection {
  double depth = 0;  // z / w, the normalised device depth
  double x = 0, y = 0;  // logical pixels from the view's top-left corner
  QPointF point() const { return {x, y}; }
};

// Points at or behind the camera plane (w at most this) have no screen position.
inline constexpr double kMinClipW = 1e-6;
// Projected points are drawn up to this many logical pixels outside the view.
inline constexpr double kOverlayMargin = 20;
// Labels keep at least this distance (logical pixels) from every label placed before them.
inline constexpr double kLabelSpacing = 18;

// The view-projection matrix maps (x, y, z, 1) to (X, Y, Z, W); none when W <= 1e-6.
std::optional<ScreenProjection> projectToScreen(const render::Mat4& viewProjection, const render::Vec3& world,
                                                double width, double height);

// Whether a projected point lies inside the view grown by the margin on every side.
bool withinOverlayMargin(const ScreenProjection& p, double width, double height, double margin = kOverlayMargin);

// The greedy placement over positions alone: the indices of the chosen positions, in input
// order. A position is skipped when it lies less than 18 px from any taken one (the
// occupied points and the positions chosen before it) unless `alwaysPlace` accepts its
// index; once `maxCount` are chosen the rest are not looked at.
std::vector<int> placeLabelIndices(const std::vector<QPointF>& positions, int maxCount,
                                   const std::vector<QPointF>& occupied = {},
                                   const std::function<bool(int)>& alwaysPlace = {});

// Options of `placeLabels`.
template <typename Candidate>
struct PlaceLabelOptions {
  std::vector<QPointF> occupied;
  std::function<bool(const Candidate&)> alwaysPlace;
};

// The chosen candidates in input order. A candidate is anything with a `QPointF point`
// member (its screen position) and whatever its overlay needs to draw it.
template <typename Candidate>
std::vector<Candidate> placeLabels(const std::vector<Candidate>& candidates, int maxCount,
                                   const PlaceLabelOptions<Candidate>& options = {}) {
  std::vector<QPointF> positions;
  positions.reserve(candidates.size());
  for (const Candidate& c : candidates) positions.push_back(c.point);
  std::function<bool(int)> always;
  if (options.alwaysPlace) always = [&](int i) { return options.alwaysPlace(candidates[size_t(i)]); };
  std::vector<Candidate> chosen;
  for (int i : placeLabelIndices(positions, maxCount, options.occupied, always)) chosen.push_back(candidates[size_t(i)]);
  return chosen;
}

}  // namespace veltrisa
