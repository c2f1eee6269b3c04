// Screen projection of world points and the greedy label placement of the view overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/viewer/screen_overlays.h"

namespace veltrisa {
namespace {

using render::Mat4;
using render::Vec3;

// The identity matrix apart from its last diagonal element. A point passes through with x, y and z
// unchanged and comes out with exactly this w, so a case can set the divisor directly.
Mat4 withW(double w) {
  Mat4 m;
  m.at(3, 3) = w;
  return m;
}

// An empty `expected` means the point must be rejected. ScreenProjection lists depth first, then x
// and y.
struct ProjectionCase {
  const char* name;
  Mat4 matrix;
  Vec3 point;
  std::optional<ScreenProjection> expected;
};

TEST(ProjectToScreen, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // On the 400 by 800 view, x runs from -1 at the left to 1 at the right, while y is flipped: (1,
  // 1) lands at (400, 0) and (-1, -1) at (0, 800). A w of exactly 1e-6 is refused and one just
  // above it is accepted, which pins the limit as strict.
  const ProjectionCase cases[] = {
      {"identity origin", Mat4::identity(), {0, 0, 0}, ScreenProjection{0, 200, 400}},
      {"identity corner", Mat4::identity(), {1, 1, 0.5}, ScreenProjection{0.5, 400, 0}},
      {"identity bottom left", Mat4::identity(), {-1, -1, -0.25}, ScreenProjection{-0.25, 0, 800}},
      {"at the camera plane", withW(1e-6), {0, 0, 0}, std::nullopt},
      {"just in front of it", withW(1.000001e-6), {1.000001e-6, 0, 0}, ScreenProjection{0, 400, 400}},
      {"behind the camera", withW(-1), {0, 0, 0}, std::nullopt},
      {"not a number", withW(nan), {0, 0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = projectToScreen(c.matrix, c.point, 400, 800);
    ASSERT_EQ(p.has_value(), c.expected.has_value());
    if (!p) continue;
    EXPECT_NEAR(p->x, c.expected->x, 1e-9);
    EXPECT_NEAR(p->y, c.expected->y, 1e-9);
    EXPECT_NEAR(p->depth, c.expected->depth, 1e-9);
  }
}

TEST(ProjectToScreen, PerspectiveDivide) {
  // w = 2: every coordinate is halved before it is mapped to the view.
  const auto p = projectToScreen(withW(2), {1, -1, 1}, 400, 800);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 300, 1e-9);
  EXPECT_NEAR(p->y, 600, 1e-9);
  EXPECT_NEAR(p->depth, 0.5, 1e-9);
}

// The margin includes its edge: 420 and 820 are exactly 20 beyond the 400 by 800 view and still
// count. A NaN coordinate counts as outside.
TEST(OverlayMargin, KeepsTwentyPixelsAroundTheView) {
  EXPECT_TRUE(withinOverlayMargin({0, -20, 0}, 400, 800));
  EXPECT_FALSE(withinOverlayMargin({0, -20.5, 0}, 400, 800));
  EXPECT_TRUE(withinOverlayMargin({0, 420, 820}, 400, 800));
  EXPECT_FALSE(withinOverlayMargin({0, 420, 820.5}, 400, 800));
  EXPECT_FALSE(withinOverlayMargin({0, 0, std::numeric_limits<double>::quiet_NaN()}, 400, 800));
}

struct Label {
  QPointF point;
  char id;
  bool always = false;
};

// Joins the ids in result order, so one string comparison checks both which labels were placed and
// their order.
std::string idsOf(const std::vector<Label>& labels) {
  std::string s;
  for (const auto& l : labels) s += l.id;
  return s;
}

struct PlacementCase {
  const char* name;
  std::vector<Label> candidates;
  int max;
  std::vector<QPointF> occupied;
  std::string expected;
};

TEST(PlaceLabels, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The 18 px limit itself is allowed; (12.7, 12.7) is about 17.96 px away and fails. In "asd",
  // 's' ignores its neighbour 'a' but then blocks like any placed label, so 'c' is dropped and 'd'
  // stays.
  const PlacementCase cases[] = {
      {"exactly 18 px apart", {{{0, 0}, 'a'}, {{18, 0}, 'b'}}, 40, {}, "ab"},
      {"17.9 px apart", {{{0, 0}, 'a'}, {{17.9, 0}, 'b'}}, 40, {}, "a"},
      {"diagonal just under 18 px", {{{0, 0}, 'a'}, {{12.7, 12.7}, 'b'}}, 40, {}, "a"},
      {"kept off occupied points", {{{0, 0}, 'a'}, {{50, 0}, 'b'}}, 40, {{5, 0}}, "b"},
      {"input order kept", {{{100, 0}, 'c'}, {{0, 0}, 'a'}, {{50, 0}, 'b'}}, 40, {}, "cab"},
      {"always placed on top of another",
       {{{0, 0}, 'a'}, {{1, 0}, 's', true}, {{15, 0}, 'c'}, {{40, 0}, 'd'}},
       40,
       {},
       "asd"},
      {"always placed, later ones keep away from it", {{{0, 0}, 's', true}, {{10, 0}, 'b'}}, 40, {}, "s"},
      {"always placed over an occupied point", {{{5, 0}, 's', true}}, 40, {{5, 0}}, "s"},
      {"maximum reached before an always-placed one",
       {{{0, 0}, 'a'}, {{30, 0}, 'b'}, {{60, 0}, 's', true}},
       2,
       {},
       "ab"},
      {"maximum zero", {{{0, 0}, 'a', true}}, 0, {}, ""},
      {"not-a-number positions do not block", {{{nan, 0}, 'n'}, {{0, 0}, 'a'}, {{nan, nan}, 'm'}}, 40, {}, "nam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceLabelOptions<Label> options{c.occupied, [](const Label& l) { return l.always; }};
    EXPECT_EQ(idsOf(placeLabels(c.candidates, c.max, options)), c.expected);
  }
}

// Without the predicate the `always` flag has no effect, so 'b', 1 px from 'a', is dropped.
TEST(PlaceLabels, WithoutOptionsEveryCandidateIsTested) {
  const std::vector<Label> labels{{{0, 0}, 'a', true}, {{1, 0}, 'b', true}};
  EXPECT_EQ(idsOf(placeLabels(labels, 40)), "a");
}

}  // namespace
}  // namespace veltrisa
