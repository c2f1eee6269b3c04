#pragma once
// Small double-precision vector and 4 x 4 matrix maths for the scene code. Matrices are
// column-major: m[c * 4 + r] is row r of column c, the layout the renderer hands out.
#include <array>
#include <cmath>
#include <optional>

namespace veltrisa::render {

struct Vec3 {
  double x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double length() const { return std::sqrt(dot(*this)); }
  Vec3 normalized() const {
    const double l = length();
    return l > 0 ? *this * (1.0 / l) : *this;
  }
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec4 {
  double x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  double& at(int row, int col) { return m[col * 4 + row]; }
  double at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  Vec4 operator*(const Vec4& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
  }
  // A point: rotation, scale and translation applied, the last row left out.
  Vec3 transformPoint(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  Vec3 translation() const { return {at(0, 3), at(1, 3), at(2, 3)}; }
  double determinant() const;
  // None when the matrix cannot be inverted (determinant 0 or not finite).
  std::optional<Mat4> inverted() const;

  static Mat4 translate(const Vec3& t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 scale(const Vec3& s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
  }
  // Rotation by a unit quaternion (x, y, z, w).
  static Mat4 rotation(double qx, double qy, double qz, double qw);
  static Mat4 fromColumnMajor(const double* v) {
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = v[i];
    return r;
  }
  // The camera's placement: eye at the origin of its frame, looking down its -z towards the
  // target, its +y as close to `up` as the direction allows.
  static Mat4 cameraModel(const Vec3& eye, const Vec3& target, const Vec3& up);
  // A symmetric perspective projection to clip space with z in [-1, 1].
  static Mat4 perspective(double verticalFovRadians, double aspect, double zNear, double zFar);
};

// Translation, rotation (unit quaternion x, y, z, w) and scale of an affine matrix without
// shear; a mirrored matrix gets a negative x scale.
struct Decomposed {
  Vec3 translation;
  std::array<double, 4> rotation{0, 0, 0, 1};
  Vec3 scale{1, 1, 1};
};
Decomposed decompose(const Mat4& m);

}  // namespace veltrisa::render
