/*
 * Pose arithmetic for the orbit camera: converts between an eye position and angles with a
 * distance around a focus, blends poses, and finds framing distances. orbitOffset() and
 * orbitOfVector() undo each other except near the poles, where elevation is clamped, and for
 * vanishing vectors. The rest translates poses to and from an integer list and supplies preset
 * boxes, distances and view offsets.
 */
#include "app/viewer/orbit_camera.h"

#include <QVariantList>

#include "app/shell/json_guards.h"
#include <cmath>
#include <numbers>

namespace veltrisa {

render::Vec3 toVec(const Vec3d& v) { return {v.x, v.y, v.z}; }
Vec3d fromVec(const render::Vec3& v) { return {v.x, v.y, v.z}; }

render::Vec3 orbitOffset(double az, double el, double r) {
  return {std::sin(az) * std::cos(el) * r, std::sin(el) * r, std::cos(az) * std::cos(el) * r};
}

render::Vec3 eyeOf(const OrbitPose& p) { return toVec(p.focus) + orbitOffset(p.az, p.el, p.r); }

Orbit orbitOfVector(const render::Vec3& v) {
  const double r = v.length();
  // Avoids dividing by zero; callers can recognise this case by r = 0.
  if (r < 1e-9) return {0, 0, 0};
  // The inner clamp keeps rounding just past 1 from making asin return NaN; the outer one stays
  // off the poles.
  const double el = std::clamp(std::asin(std::clamp(v.y / r, -1.0, 1.0)), -kMaxElevation, kMaxElevation);
  return {std::atan2(v.x, v.z), el, r};
}

OrbitPose poseLookingAt(const render::Vec3& focus, const render::Vec3& eye) {
  const Orbit o = orbitOfVector(eye - focus);
  return OrbitPose{fromVec(focus), o.az, o.el, o.r};
}

double easeInOutCubic(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
}

OrbitPose lerpPose(const OrbitPose& a, const OrbitPose& b, double t) {
  const double twoPi = 2 * std::numbers::pi;
  // Takes the shorter way round: from 3.0 to -3.0 the difference -6 becomes 0.283, not almost a
  // full turn back. The azimuth then ends at 3.283, the same direction as -3.0, so it may leave
  // the -pi to pi range.
  double d = std::fmod(b.az - a.az, twoPi);
  if (d < 0) d += twoPi;
  if (d > std::numbers::pi) d -= twoPi;
  OrbitPose p;
  p.focus = {a.focus.x + (b.focus.x - a.focus.x) * t, a.focus.y + (b.focus.y - a.focus.y) * t,
             a.focus.z + (b.focus.z - a.focus.z) * t};
  p.az = a.az + d * t;
  p.el = a.el + (b.el - a.el) * t;
  // Geometric, so zooming feels even; a distance that is not above 0 on either end (a pose
  // taken from an eye on its focus) cannot be scaled and goes linearly instead.
  p.r = a.r > 0 && b.r > 0 ? a.r * std::pow(b.r / a.r, t) : a.r + (b.r - a.r) * t;
  return p;
}

double framingDistance(const render::Vec3& lo, const render::Vec3& hi, double hs, double vs) {
  // Frames the sphere around the box, so the fit holds from any angle; the floor keeps a single
  // point from giving distance 0.
  const double h = std::max((hi - lo).length() / 2, 0.001);
  const double s = std::min(hs, vs);
  // The narrower half angle decides, and the sphere fills 0.75 of it. Half diagonal 0.5 with
  // scales 0.239 and 0.429 gives 0.5 / 0.232 / 0.75, about 2.87.
  return h / std::sin(std::atan(s)) / 0.75;
}

render::Vec3 clampToBox(const render::Vec3& p, const render::Vec3& lo, const render::Vec3& hi, double m) {
  return {std::clamp(p.x, lo.x - m, hi.x + m), std::clamp(p.y, lo.y - m, hi.y + m), std::clamp(p.z, lo.z - m, hi.z + m)};
}

std::optional<OrbitPose> poseFromViewList(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  const QVariantList l = value.toList();
  if (l.size() != 6) return std::nullopt;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    const int t = l[i].typeId();
    // Only real numbers pass; strings and booleans are refused although QVariant could convert
    // them.
    if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::Double && t != QMetaType::UInt &&
        t != QMetaType::ULongLong)
      return std::nullopt;
    v[i] = l[i].toDouble();
    if (!std::isfinite(v[i])) return std::nullopt;
    v[i] /= 1000;
  }
  // Checked before the clamp below, which would otherwise raise a zero or negative distance to
  // 0.01.
  if (!(v[5] > 0)) return std::nullopt;
  OrbitPose p;
  p.focus = {std::clamp(v[0], -50.0, 50.0), std::clamp(v[1], -50.0, 50.0), std::clamp(v[2], -50.0, 50.0)};
  p.az = std::clamp(v[3], -1000.0, 1000.0);
  p.el = std::clamp(v[4], -kMaxElevation, kMaxElevation);
  p.r = std::clamp(v[5], 0.01, 100.0);
  return p;
}

std::array<std::int64_t, 6> poseToIntList(const OrbitPose& p) {
  // Order and scale must match what poseFromViewList() reads.
  return {toMilli(p.focus.x), toMilli(p.focus.y), toMilli(p.focus.z), toMilli(p.az), toMilli(p.el), toMilli(p.r)};
}

FocusBox focusBoxFor(bool whole, Limb limb) {
  if (whole) return {{-0.33, -0.86, -0.13}, {0.33, 0.86, 0.14}};
  switch (limb) {
    case Limb::upper: return {{-0.16, -0.43, -0.12}, {0.48, 0.43, 0.12}};
    case Limb::lower: return {{-0.09, -0.59, -0.13}, {0.26, 0.59, 0.13}};
    case Limb::trunk: return {{-0.19, -0.34, -0.12}, {0.29, 0.35, 0.12}};
    case Limb::headNeck: return {{-0.15, -0.21, -0.11}, {0.15, 0.22, 0.10}};
  }
  return {};
}

double startDistance(bool whole, Limb limb, std::optional<double> distanceOverride) {
  if (distanceOverride) return *distanceOverride;
  return whole ? 2.5 : limbCameraDistance(limb);
}

render::Vec3 viewOffset(ViewDir dir, double d, bool mirrored) {
  // Lateral lies on -x, or on +x when mirrored, and medial opposite. The 0.05 lifts the eye
  // slightly: about 0.02 radians at distance 2.5.
  const double s = mirrored ? 1 : -1;
  switch (dir) {
    case ViewDir::anterior: return {0, 0.05, d};
    case ViewDir::posterior: return {0, 0.05, -d};
    case ViewDir::lateral: return {s * d, 0.05, 0};
    case ViewDir::medial: return {-s * d, 0.05, 0};
  }
  return {0, 0.05, d};
}

}  // namespace veltrisa
