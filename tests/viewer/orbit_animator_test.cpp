// The orbit camera: eased moves on a test clock, the single-flight camera push, the gesture
// operations and the press rules of the 3D views.
#include <gtest/gtest.h>

#include <cmath>

#include "app/viewer/gesture_rules.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/orbit_gesture_layer.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"

namespace veltrisa {
namespace {

using render::Vec3;

struct AnimatorFixture : ::testing::Test {
  qint64 clockUs = 5'000'000;
  Vec3d focus;
  std::vector<std::pair<Vec3, Vec3>> placed;
  std::vector<std::function<void(bool)>> waiting;  // placements not answered yet
  bool answerAtOnce = true;
  int changes = 0, settled = 0;
  std::unique_ptr<OrbitAnimator> a;
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().registerObserver();  // holds count only once registered
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    OrbitHooks h;
    h.nowUs = [this] { return clockUs; };
    h.setCamera = [this](Vec3 eye, Vec3 target, std::function<void(bool)> done) {
      placed.push_back({eye, target});
      if (answerAtOnce)
        done(true);
      else
        waiting.push_back(done);
    };
    h.onChange = [this] { ++changes; };
    h.settled = [this] { ++settled; };
    a = std::make_unique<OrbitAnimator>(&focus, Vec3{-0.33, -0.86, -0.13}, Vec3{0.33, 0.86, 0.14}, 0.35, 5, h);
    a->setPose({{0, 0, 0}, 0, 0, 2.5});
  }
};

TEST_F(AnimatorFixture, AnEasedMoveStepsOnTheClockAndEndsOnTheClampedTarget) {
  bool done = false;
  auto f = a->animateTo({{0, 2, 0}, 1.0, 2.0, 9});  // focus, elevation and radius beyond their limits
  f.then([&] { done = true; });
  EXPECT_EQ(RenderIdleController::instance().holdCount(), 1);
  EXPECT_TRUE(a->animating());
  clockUs += 175'000;  // half way: the cubic ease is at one half
  a->stepForTesting();
  EXPECT_NEAR(a->azimuth(), 0.5, 1e-9);
  EXPECT_NEAR(a->radius(), 2.5 * std::pow(5 / 2.5, 0.5), 1e-9);
  EXPECT_FALSE(f.isFinished());
  EXPECT_EQ(settled, 0);
  clockUs += 175'000;
  a->stepForTesting();
  EXPECT_TRUE(f.isFinished());
  EXPECT_EQ(settled, 1) << "a move that reaches its end settles the camera";
  EXPECT_FALSE(a->animating());
  EXPECT_EQ(RenderIdleController::instance().holdCount(), 0);
  const OrbitPose p = a->pose();
  EXPECT_NEAR(p.focus.y, 0.96, 1e-12);
  EXPECT_DOUBLE_EQ(p.el, kMaxElevation);
  EXPECT_DOUBLE_EQ(p.r, 5);
  EXPECT_NEAR((placed.back().first - eyeOf(p)).length(), 0, 1e-12);
}

TEST_F(AnimatorFixture, MovesTakeTheShorterArcAndASecondMoveEndsTheFirst) {
  a->setPose({{0, 0, 0}, 3.0, 0, 2});
  auto first = a->animateTo({{0, 0, 0}, -3.0, 0, 2});
  clockUs += 100'000;
  a->stepForTesting();
  const double mid = a->azimuth();
  EXPECT_GT(mid, 3.0);
  auto second = a->animateTo({{0, 0, 0}, mid, 0, 2}, 0);  // zero duration: at once
  EXPECT_TRUE(first.isFinished());
  EXPECT_TRUE(second.isFinished());
  EXPECT_EQ(settled, 1) << "the move cut short does not settle; the one made at once does";
  a->setPose({{0, 0, 0}, 3.0, 0, 2});
  a->animateTo({{0, 0, 0}, -3.0, 0, 2});
  clockUs += 400'000;
  a->stepForTesting();
  EXPECT_NEAR(a->azimuth(), 3.283, 0.001);
}

TEST_F(AnimatorFixture, ChangesDuringAPlacementArePushedOnceWithTheLastPose) {
  answerAtOnce = false;
  a->rotateBy({10, 0});
  ASSERT_EQ(placed.size(), 1u);
  for (int i = 0; i < 10; ++i) a->rotateBy({10, 0});
  EXPECT_EQ(placed.size(), 1u);
  waiting.back()(true);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_NEAR((placed.back().first - eyeOf(a->pose())).length(), 0, 1e-12);
  waiting.back()(true);
  EXPECT_EQ(placed.size(), 2u);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(a->pushing());
  // Disposed while a placement is in flight: no further placement.
  a->rotateBy({10, 0});
  a->rotateBy({10, 0});
  a->dispose();
  waiting.back()(true);
  EXPECT_EQ(placed.size(), 3u);
}

TEST_F(AnimatorFixture, GestureOperations) {
  a->setPose({{0, 0, 0}, 0, 0, 2});
  a->rotateBy(QPointF(100, -100) * 2);  // a drag right and up at pixel ratio 2
  EXPECT_NEAR(a->azimuth(), -0.6, 1e-12);
  EXPECT_NEAR(a->elevation(), 0.6, 1e-12);
  a->rotateBy({0, -1000});
  EXPECT_DOUBLE_EQ(a->elevation(), kMaxElevation);
  // A pinch of 1.25 about a pivot divides the radius and pulls the focus towards it.
  a->setPose({{0, 0, 0}, 0, 0, 2});
  a->setHomePose(a->pose());
  a->pickPivot({0, 0});  // no lookup: no pivot
  EXPECT_FALSE(a->pivot());
  a->zoomAt({195, 350}, 1.25);  // the middle of the view: the focus plane point is the focus
  EXPECT_NEAR(a->radius(), 1.6, 1e-12);
  EXPECT_NEAR(a->focus().length(), 0, 1e-9);
  EXPECT_NEAR(a->maxZoomRatio(), 1.25, 1e-12);
  const double r = a->radius();
  a->zoomAt({0, 0}, 1);
  a->zoomAt({0, 0}, -2);
  EXPECT_EQ(a->radius(), r);
  a->zoomAt({195, 350}, 100);
  EXPECT_DOUBLE_EQ(a->radius(), 0.35);
  // Pan: one logical pixel moves the focus by one pixel's size at the focus distance.
  a->setPose({{0, 0, 0}, 0, 0, 2});
  a->panBy({-10, 0});
  EXPECT_NEAR(a->focus().x, 10 * 2 * 2 * 0.42857142857142855 / 700, 1e-12);
  a->panBy({-100000, 0});
  EXPECT_NEAR(a->focus().x, 0.43, 1e-12);  // the box plus the margin
  // Body-scheme scrolling turns the model the other way than a drag and slides along it.
  a->setPose({{0, 0, 0}, 0, 0.3, 2});
  a->scrollOrbit(100, 0, 2);
  EXPECT_NEAR(a->azimuth(), -0.6, 1e-12);
  EXPECT_NEAR(a->elevation(), 0.3, 1e-12);
}

TEST(OrbitGestures, SchemeFollowsTheSettingAndTheViewer) {
  EXPECT_EQ(gestureScheme(true, false), GestureScheme::body);
  EXPECT_EQ(gestureScheme(true, true), GestureScheme::classic);
  EXPECT_EQ(gestureScheme(false, false), GestureScheme::classic);
}

TEST(PressRules, TapsDoubleTapsAndLongPresses) {
  struct Step {
    const char* what;
    QPointF downAt;
    qint64 downMs;
    QPointF upAt;
    qint64 upMs;
    TapAction want;
  } steps[] = {
      {"tap", {100, 100}, 0, {109.9, 100}, 349, TapAction::tap},
      {"second tap 300 ms and 30 px later is a double", {130, 100}, 500, {130, 100}, 649, TapAction::doubleTap},
      {"moved 10 px is no tap", {100, 100}, 2000, {110, 100}, 2001, TapAction::none},
      {"350 ms is no tap", {100, 100}, 3000, {100, 100}, 3350, TapAction::none},
      {"first of a pair", {100, 100}, 4000, {100, 100}, 4010, TapAction::tap},
      {"301 ms later: a new pair", {100, 100}, 4200, {100, 100}, 4311, TapAction::tap},
      {"30.1 px away: a new pair", {130.1, 100}, 4400, {130.1, 100}, 4410, TapAction::tap},
      {"then a double again", {130.1, 100}, 4500, {130.1, 100}, 4510, TapAction::doubleTap},
  };
  PressRules rules;
  for (const Step& s : steps) {
    rules.down(s.downAt, s.downMs, false, true, false);
    EXPECT_EQ(rules.up(s.upAt, s.upMs), s.want) << s.what;
  }
  // 300 ms and 30 px apart exactly, both inclusive.
  DoubleTapTracker t;
  EXPECT_FALSE(t.isDoubleTap({0, 0}, 0));
  EXPECT_TRUE(t.isDoubleTap({18, 24}, 300));
  // Double taps off: two quick taps are two taps.
  PressRules quiz(false);
  for (int i = 0; i < 2; ++i) {
    quiz.down({5, 5}, 10 * i, false, true, false);
    EXPECT_EQ(quiz.up({5, 5}, 10 * i + 5), TapAction::tap);
  }
  // A long press: starts only for the first pointer; after it fires the release is no tap;
  // a move of 10 px cancels it.
  PressRules lp;
  EXPECT_TRUE(lp.down({50, 50}, 0, false, true, true));
  EXPECT_FALSE(lp.move({59, 50})) << "9 px keeps the long press";
  EXPECT_TRUE(lp.move({60, 50})) << "10 px cancels it";
  lp.up({60, 50}, 100);
  PressRules two;
  EXPECT_TRUE(two.down({50, 50}, 0, false, true, true));
  EXPECT_FALSE(two.down({80, 50}, 5, false, true, true)) << "a second finger starts no long press";
  two.up({80, 50}, 6);
  EXPECT_EQ(two.pointerCount(), 1);
  // A mouse press with another button is no gesture, and the count never goes below 0.
  PressRules m;
  EXPECT_FALSE(m.down({1, 1}, 0, true, false, true));
  EXPECT_EQ(m.up({1, 1}, 10), TapAction::none);
  m.cancel();
  EXPECT_EQ(m.pointerCount(), 0);
}

TEST(PickMaths, PixelsUnprojectionAndTheBoxTolerance) {
  EXPECT_EQ(pickPixel({100.3, 40.6}, 2), QPoint(201, 81));
  EXPECT_EQ(pickPixel({0.25, 0.75}, 2), QPoint(1, 2));  // half away from zero
  const render::Mat4 id;
  const auto p = unprojectScreenPoint(id, 50, 25, 0.75, 100, 100);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 0, 1e-12);
  EXPECT_NEAR(p->y, 0.5, 1e-12);
  EXPECT_NEAR(p->z, 0.5, 1e-12);
  render::Mat4 flat;
  flat.at(2, 2) = 0;
  EXPECT_FALSE(unprojectScreenPoint(flat, 1, 1, 0.5, 100, 100));  // not invertible
  EXPECT_FALSE(unprojectScreenPoint(id, 1, 1, 0.5, 0, 100));
  const Vec3 lo{0, 0, 0}, hi{1, 1, 1};
  EXPECT_TRUE(isInsideBox({1.01, -0.01, 0.5}, lo, hi));
  EXPECT_FALSE(isInsideBox({1.0101, 0.5, 0.5}, lo, hi));
  EXPECT_FALSE(isInsideBox({std::nan(""), 0.5, 0.5}, lo, hi));
}

}  // namespace
}  // namespace veltrisa
