/*
 * Builds the transforms that place and view the scene, and takes them apart again. The viewer
 * inverts cameraModel for its view matrix and takes perspective for its projection; the merged
 * draws use determinant and inverted to accept a placement and turn its normals. decompose undoes
 * a translate * rotation * scale product, giving the quaternion in the order rotation takes.
 */
#include "platform/render/math3d.h"

namespace veltrisa::render {

double Mat4::determinant() const {
  const auto& a = m;
  // Expansion by pairs of columns: b00 to b05 are the 2 x 2 minors of columns 0 and 1, b06 to b11
  // those of columns 2 and 3; each product below joins two that share no row.
  const double b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4];
  const double b02 = a[0] * a[7] - a[3] * a[4], b03 = a[1] * a[6] - a[2] * a[5];
  const double b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
  const double b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12];
  const double b08 = a[8] * a[15] - a[11] * a[12], b09 = a[9] * a[14] - a[10] * a[13];
  const double b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
  return b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
}

std::optional<Mat4> Mat4::inverted() const {
  const auto& a = m;
  const double b00 = a[0] * a[5] - a[1] * a[4], b01 = a[0] * a[6] - a[2] * a[4];
  const double b02 = a[0] * a[7] - a[3] * a[4], b03 = a[1] * a[6] - a[2] * a[5];
  const double b04 = a[1] * a[7] - a[3] * a[5], b05 = a[2] * a[7] - a[3] * a[6];
  const double b06 = a[8] * a[13] - a[9] * a[12], b07 = a[8] * a[14] - a[10] * a[12];
  const double b08 = a[8] * a[15] - a[11] * a[12], b09 = a[9] * a[14] - a[10] * a[13];
  const double b10 = a[9] * a[15] - a[11] * a[13], b11 = a[10] * a[15] - a[11] * a[14];
  const double det = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
  // Compared with exactly 0, not a tolerance: a scale of 0.001 on each axis has determinant 1e-9
  // and still inverts.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double d = 1.0 / det;
  Mat4 r;
  auto& o = r.m;
  // The adjugate over the determinant, made of the same minors: the signs and indices here depend
  // on how those are defined above.
  o[0] = (a[5] * b11 - a[6] * b10 + a[7] * b09) * d;
  o[1] = (a[2] * b10 - a[1] * b11 - a[3] * b09) * d;
  o[2] = (a[13] * b05 - a[14] * b04 + a[15] * b03) * d;
  o[3] = (a[10] * b04 - a[9] * b05 - a[11] * b03) * d;
  o[4] = (a[6] * b08 - a[4] * b11 - a[7] * b07) * d;
  o[5] = (a[0] * b11 - a[2] * b08 + a[3] * b07) * d;
  o[6] = (a[14] * b02 - a[12] * b05 - a[15] * b01) * d;
  o[7] = (a[8] * b05 - a[10] * b02 + a[11] * b01) * d;
  o[8] = (a[4] * b10 - a[5] * b08 + a[7] * b06) * d;
  o[9] = (a[1] * b08 - a[0] * b10 - a[3] * b06) * d;
  o[10] = (a[12] * b04 - a[13] * b02 + a[15] * b00) * d;
  o[11] = (a[9] * b02 - a[8] * b04 - a[11] * b00) * d;
  o[12] = (a[5] * b07 - a[4] * b09 - a[6] * b06) * d;
  o[13] = (a[0] * b09 - a[1] * b07 + a[2] * b06) * d;
  o[14] = (a[13] * b01 - a[12] * b03 - a[14] * b00) * d;
  o[15] = (a[8] * b03 - a[9] * b01 + a[10] * b00) * d;
  return r;
}

Mat4 Mat4::rotation(double x, double y, double z, double w) {
  Mat4 r;
  r.at(0, 0) = 1 - 2 * (y * y + z * z);
  r.at(0, 1) = 2 * (x * y - z * w);
  r.at(0, 2) = 2 * (x * z + y * w);
  r.at(1, 0) = 2 * (x * y + z * w);
  r.at(1, 1) = 1 - 2 * (x * x + z * z);
  r.at(1, 2) = 2 * (y * z - x * w);
  r.at(2, 0) = 2 * (x * z - y * w);
  r.at(2, 1) = 2 * (y * z + x * w);
  r.at(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Mat4 Mat4::cameraModel(const Vec3& eye, const Vec3& target, const Vec3& up) {
  Vec3 back = (eye - target).normalized();  // the camera looks down its -z
  // With the eye on the target, normalized() hands back the zero vector; the camera then looks
  // down the world's -z.
  if (back.length() == 0) back = {0, 0, 1};
  Vec3 right = up.cross(back);
  if (right.length() < 1e-12) right = Vec3{0, 0, 1}.cross(back);  // looking straight along up
  right = right.normalized();
  const Vec3 trueUp = back.cross(right);
  Mat4 r;
  r.at(0, 0) = right.x, r.at(1, 0) = right.y, r.at(2, 0) = right.z;
  r.at(0, 1) = trueUp.x, r.at(1, 1) = trueUp.y, r.at(2, 1) = trueUp.z;
  r.at(0, 2) = back.x, r.at(1, 2) = back.y, r.at(2, 2) = back.z;
  r.at(0, 3) = eye.x, r.at(1, 3) = eye.y, r.at(2, 3) = eye.z;
  return r;
}

Mat4 Mat4::perspective(double fovy, double aspect, double n, double f) {
  const double t = 1.0 / std::tan(fovy / 2);
  Mat4 r;
  // Clears the identity's ones: at(3, 3) has to be 0 for w to become -z. With n = 1 and f = 3, z =
  // -1 gives -1 / 1 and z = -3 gives 3 / 3, the two ends of the clip range.
  r.m.fill(0);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  r.at(2, 2) = -(f + n) / (f - n);
  r.at(2, 3) = -2 * f * n / (f - n);
  r.at(3, 2) = -1;
  return r;
}

Decomposed decompose(const Mat4& m) {
  Decomposed d;
  d.translation = m.translation();
  Vec3 c0{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, c1{m.at(0, 1), m.at(1, 1), m.at(2, 1)},
      c2{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  d.scale = {c0.length(), c1.length(), c2.length()};
  // A mirrored basis is no rotation, so the mirroring goes into the x scale; dividing c0 by that
  // negative value below makes the basis right-handed again.
  if (c0.cross(c1).dot(c2) < 0) d.scale.x = -d.scale.x;
  if (d.scale.x != 0) c0 = c0 * (1 / d.scale.x);
  if (d.scale.y != 0) c1 = c1 * (1 / d.scale.y);
  if (d.scale.z != 0) c2 = c2 * (1 / d.scale.z);
  // Rotation matrix (columns c0, c1, c2) to quaternion.
  const double r00 = c0.x, r11 = c1.y, r22 = c2.z;
  const double tr = r00 + r11 + r22;
  double x, y, z, w;
  // In each branch s is four times the component set to 0.25 * s. Without a positive trace the
  // largest diagonal entry picks it, which keeps the divisor away from 0: a half turn about x has
  // trace -1 and r00 = 1, so s = 4, x = 1 and w = 0.
  if (tr > 0) {
    const double s = std::sqrt(tr + 1.0) * 2;
    w = 0.25 * s;
    x = (c1.z - c2.y) / s;
    y = (c2.x - c0.z) / s;
    z = (c0.y - c1.x) / s;
  } else if (r00 > r11 && r00 > r22) {
    const double s = std::sqrt(1.0 + r00 - r11 - r22) * 2;
    w = (c1.z - c2.y) / s;
    x = 0.25 * s;
    y = (c1.x + c0.y) / s;
    z = (c2.x + c0.z) / s;
  } else if (r11 > r22) {
    const double s = std::sqrt(1.0 + r11 - r00 - r22) * 2;
    w = (c2.x - c0.z) / s;
    x = (c1.x + c0.y) / s;
    y = 0.25 * s;
    z = (c2.y + c1.z) / s;
  } else {
    const double s = std::sqrt(1.0 + r22 - r00 - r11) * 2;
    w = (c0.y - c1.x) / s;
    x = (c2.x + c0.z) / s;
    y = (c2.y + c1.z) / s;
    z = 0.25 * s;
  }
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  d.rotation = {x / n, y / n, z / n, w / n};
  return d;
}

}  // namespace veltrisa::render
