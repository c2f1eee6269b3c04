// The compact camera list of a stored view: writing a pose as six integers and reading it back.
#include <gtest/gtest.h>

#include <QVariantList>
#include <limits>

#include "app/viewer/orbit_camera.h"

namespace veltrisa {
namespace {

QVariantList asVariants(const std::array<std::int64_t, 6>& list) {
  QVariantList l;
  // The explicit qlonglong fixes the stored type, since std::int64_t is plain long on some
  // platforms and would make a different variant there.
  for (std::int64_t v : list) l.append(QVariant::fromValue<qlonglong>(v));
  return l;
}

// Halves show the rounding rule: 0.0025 becomes 2.5 and then 3, -0.0125 becomes -12.5 and then
// -13. A NaN or infinite coordinate is written as 0 and leaves the other five values intact.
TEST(OrbitPoseList, ValuesTimesAThousandRoundedHalfAwayFromZero) {
  struct Case {
    OrbitPose pose;
    // In order: focus x, y and z, azimuth, elevation, distance.
    std::array<std::int64_t, 6> list;
  } cases[] = {
      {{{0.1234, -0.5, 0}, 3.14159, -0.0004, 2.5}, {123, -500, 0, 3142, 0, 2500}},
      {{{0.0025, -0.0125, 0.0005}, -0.0025, 0.0125, 1}, {3, -13, 1, -3, 13, 1000}},
      {{{-0.0004999, 0.0004999, 0}, 0, 0, 0.35}, {0, 0, 0, 0, 0, 350}},
      {{{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0}, 0, 0, 1},
       {0, 0, 0, 0, 0, 1000}},
  };
  for (const Case& c : cases) EXPECT_EQ(poseToIntList(c.pose), c.list) << c.pose.toString().toStdString();
}

TEST(OrbitPoseList, ReadsBackToThePoseAtMillimetrePrecision) {
  // The azimuth of -7.25 is more than a full turn and must come back unwrapped.
  const OrbitPose poses[] = {
      {{0.1234, -0.5, 0}, 3.14159, -0.0004, 2.5},
      {{-0.31, 0.86, 0.14}, -7.25, 1.2, 0.35},
      {{0, 0, 0}, 0, kMaxElevation, 5},
  };
  for (const OrbitPose& p : poses) {
    const auto back = poseFromViewList(asVariants(poseToIntList(p)));
    // Stops the test here, because the checks below dereference the result.
    ASSERT_TRUE(back) << p.toString().toStdString();
    // Rounding to a thousandth moves a value by at most half a step, hence 5e-4.
    EXPECT_NEAR(back->focus.x, p.focus.x, 5e-4);
    EXPECT_NEAR(back->focus.y, p.focus.y, 5e-4);
    EXPECT_NEAR(back->focus.z, p.focus.z, 5e-4);
    EXPECT_NEAR(back->az, p.az, 5e-4);
    EXPECT_NEAR(back->el, p.el, 5e-4);
    EXPECT_NEAR(back->r, p.r, 5e-4);
    // Once on the grid, writing again gives the same list.
    EXPECT_EQ(poseToIntList(*back), poseToIntList(p));
  }
}

}  // namespace
}  // namespace veltrisa
