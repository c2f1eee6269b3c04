#pragma once
// A section cut (axis and position) and its plane: from the cut's axis and position 0..1
// across a box.
#include <nlohmann/json.hpp>
#include <optional>

#include "app/shell/enums.h"
#include "platform/render/math3d.h"

namespace veltrisa {

struct SectionCut {
  SectionAxis axis = SectionAxis::axial;
  double position = 0.5;  // 0..1 across the model's bounds along the axis

  // Reads [axis name, position × 1000]; none unless exactly two items with a known axis and
  // a finite number.
  static std::optional<SectionCut> fromJson(const nlohmann::ordered_json& list);
  friend bool operator==(const SectionCut&, const SectionCut&) = default;
};

struct Bounds {
  render::Vec3 min, max;
};

// The points p kept by the cut satisfy normal · p <= offset; the section materials get
// (normal, offset) as their "plane".
struct SectionPlane {
  render::Vec3 normal;
  double offset = 0;
};

// Axial (0, 1, 0), coronal (0, 0, 1), sagittal (-1, 0, 0).
render::Vec3 sectionNormal(SectionAxis axis);
// Position 0 lies at the top (axial), the front (coronal) or the least x (sagittal) of the
// box, 1 at the opposite end; positions outside 0..1 act as the nearer end.
SectionPlane sectionPlaneOf(const SectionCut& cut, const Bounds& box);
// The box used when no bone is shown.
inline constexpr Bounds kNoBoneBounds{{-0.4, -1, -0.3}, {0.4, 1, 0.3}};

}  // namespace veltrisa
