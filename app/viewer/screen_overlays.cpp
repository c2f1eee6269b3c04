/*
 * Projects world points to view pixels, tests them against a margin and picks labels that do not
 * crowd each other. The projection returns nothing for points it cannot place, so callers must
 * check before using the position.
 */
#include "app/viewer/screen_overlays.h"

namespace veltrisa {

std::optional<ScreenProjection> projectToScreen(const render::Mat4& viewProjection, const render::Vec3& world,
                                                double width, double height) {
  const render::Vec4 clip = viewProjection * render::Vec4{world.x, world.y, world.z, 1};
  // Written so that a not-a-number w is refused too.
  if (!(clip.w > kMinClipW)) return std::nullopt;
  ScreenProjection p;
  p.depth = clip.z / clip.w;
  // Clip x and y over w run from -1 to 1 across the view with y up, while pixels count down: (0.5,
  // 0.5) in an 800 by 600 view gives (600, 150).
  p.x = (clip.x / clip.w + 1) / 2 * width;
  p.y = (1 - clip.y / clip.w) / 2 * height;
  return p;
}

bool withinOverlayMargin(const ScreenProjection& p, double width, double height, double margin) {
  return p.x >= -margin && p.y >= -margin && p.x <= width + margin && p.y <= height + margin;
}

std::vector<int> placeLabelIndices(const std::vector<QPointF>& positions, int maxCount,
                                   const std::vector<QPointF>& occupied, const std::function<bool(int)>& alwaysPlace) {
  // Compared squared to save a root: below 324 blocks, exactly 18 px apart passes.
  constexpr double kMinSquared = kLabelSpacing * kLabelSpacing;
  std::vector<int> chosen;
  if (maxCount <= 0) return chosen;
  std::vector<QPointF> taken = occupied;
  taken.reserve(occupied.size() + size_t(maxCount));
  for (int i = 0; i < int(positions.size()); ++i) {
    if (int(chosen.size()) >= maxCount) break;
    const QPointF& p = positions[size_t(i)];
    // A forced label skips the distance test but still counts toward maxCount and blocks later
    // ones.
    bool place = alwaysPlace && alwaysPlace(i);
    if (!place) {
      place = true;
      for (const QPointF& t : taken) {
        const double dx = p.x() - t.x(), dy = p.y() - t.y();
        // A not-a-number distance compares false and so does not block.
        if (dx * dx + dy * dy < kMinSquared) {
          place = false;
          break;
        }
      }
    }
    if (!place) continue;
    chosen.push_back(i);
    taken.push_back(p);
  }
  return chosen;
}

}  // namespace veltrisa
