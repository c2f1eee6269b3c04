#pragma once
// The orbit camera's pose maths and presets: eyes around a focus, eased moves between
// poses, framing a box, the stored camera list, start distances, focus boxes and the
// camera offsets of the view directions.
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "platform/render/math3d.h"

namespace veltrisa {

inline constexpr double kMaxElevation = 1.5607963267948965;  // pi/2 - 0.01

render::Vec3 toVec(const Vec3d& v);
Vec3d fromVec(const render::Vec3& v);

// (sin az cos el r, sin el r, cos az cos el r): az 0 and el 0 look from +z towards -z.
render::Vec3 orbitOffset(double az, double el, double r);
render::Vec3 eyeOf(const OrbitPose& pose);

struct Orbit {
  double az = 0, el = 0, r = 0;
};
Orbit orbitOfVector(const render::Vec3& v);
OrbitPose poseLookingAt(const render::Vec3& focus, const render::Vec3& eye);

double easeInOutCubic(double t);
OrbitPose lerpPose(const OrbitPose& a, const OrbitPose& b, double t);
double framingDistance(const render::Vec3& boxMin, const render::Vec3& boxMax, double horizontalScale, double verticalScale);
render::Vec3 clampToBox(const render::Vec3& p, const render::Vec3& boxMin, const render::Vec3& boxMax, double margin);
// The "c" camera list of a stored or shared view: six numbers of value x 1000.
std::optional<OrbitPose> poseFromViewList(const QVariant& value);
// The pose as that list: focus x, y, z, az, el, r, each x 1000 rounded half away from zero
// (a value that is not finite writes 0).
std::array<std::int64_t, 6> poseToIntList(const OrbitPose& pose);

struct FocusBox {
  render::Vec3 min, max;
};
FocusBox focusBoxFor(bool wholeBody, Limb limb);
double startDistance(bool wholeBody, Limb limb, std::optional<double> distanceOverride = std::nullopt);
// The eye's offset from the focus for a view direction; `mirrored` is a single upper or
// lower limb shown from the left.
render::Vec3 viewOffset(ViewDir dir, double distance, bool mirrored);

}  // namespace veltrisa
