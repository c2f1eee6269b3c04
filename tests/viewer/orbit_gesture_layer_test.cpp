// The gesture layer over a 3D view driven by real Qt input events (drags by button and
// modifier, mouse wheel in both schemes, trackpad pinch), the zoom pivot's generations, and
// the camera operations of a controller without a view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTouchEvent>
#include <QThread>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "app/viewer/model_controller.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/orbit_gesture_layer.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"
#include "app/viewer/viewer_settings.h"

namespace veltrisa {
namespace {

using render::Vec3;

struct LayerFixture : ::testing::Test {
  Vec3d focus;
  qint64 clockMs = 10'000;
  int settled = 0;
  std::optional<Vec3> pivotAnswer;
  std::unique_ptr<OrbitAnimator> a;
  std::unique_ptr<OrbitGestureLayer> layer;

  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    OrbitHooks h;
    h.setCamera = [](Vec3, Vec3, std::function<void(bool)> done) { done(true); };
    h.pivotLookup = [this](QPointF, std::function<void(std::optional<Vec3>)> done) { done(pivotAnswer); };
    h.settled = [this] { ++settled; };
    a = std::make_unique<OrbitAnimator>(&focus, Vec3{-0.33, -0.86, -0.13}, Vec3{0.33, 0.86, 0.14}, 0.35, 5, h);
    a->setPose({{0, 0, 0}, 0, 0, 2});
    layer = std::make_unique<OrbitGestureLayer>();
    layer->setSize({390, 700});
    layer->setAnimatorForTesting(a.get());
    layer->nowMs = [this] { return clockMs; };
  }
  void TearDown() override { layer.reset(); }

  void send(QEvent* e) { QCoreApplication::sendEvent(layer.get(), e); }
  void drag(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPointF from, QPointF to) {
    QMouseEvent down(QEvent::MouseButtonPress, from, from, from, button, button, mods);
    send(&down);
    QMouseEvent move(QEvent::MouseMove, to, to, to, Qt::NoButton, button, mods);
    send(&move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, to, to, button, Qt::NoButton, mods);
    send(&up);
  }
  void wheel(QPoint angle, QPointF at = {195, 350}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent w(at, at, QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    send(&w);
  }
};

TEST_F(LayerFixture, DragsOrbitOrPanByButtonAndModifier) {
  struct Case {
    const char* what;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    bool orbits, pans;
  } cases[] = {
      {"left drag orbits", Qt::LeftButton, Qt::NoModifier, true, false},
      {"right drag pans", Qt::RightButton, Qt::NoModifier, false, true},
      {"left drag with option pans", Qt::LeftButton, Qt::AltModifier, false, true},
      {"middle drag does nothing", Qt::MiddleButton, Qt::NoModifier, false, false},
  };
  for (const Case& c : cases) {
    a->setPose({{0, 0, 0}, 0, 0, 2});
    drag(c.button, c.mods, {100, 100}, {150, 100});
    if (c.orbits)
      EXPECT_NEAR(a->azimuth(), -50 * 0.003, 1e-12) << c.what;  // right by 50 px lowers the azimuth
    else
      EXPECT_EQ(a->azimuth(), 0) << c.what;
    if (c.pans)
      EXPECT_NEAR(a->focus().x, -50 * 2 * 2 * 0.42857142857142855 / 700, 1e-12) << c.what;  // the model follows
    else
      EXPECT_EQ(a->focus().x, 0) << c.what;
  }
}

TEST_F(LayerFixture, WheelSlidesAndTurnsInTheBodySchemeAndZoomsWithAKeyOrInTheClassicScheme) {
  ASSERT_FALSE(ClassicRotateSetting::instance().enabled());
  // A notch towards the user moves the view down along the body; a sideways notch turns it.
  wheel({0, -120});
  EXPECT_NEAR(a->focus().y, -100 * 2 * 2 * 0.42857142857142855 / 700, 1e-12);
  EXPECT_EQ(a->radius(), 2);
  EXPECT_EQ(a->azimuth(), 0);
  wheel({-120, 0});
  EXPECT_NEAR(a->azimuth(), 100 * 0.003, 1e-12);
  // Command or control turns the wheel into a zoom towards the cursor: away from the user
  // zooms in by e^0.4.
  for (Qt::KeyboardModifier key : {Qt::ControlModifier, Qt::MetaModifier}) {
    a->setPose({{0, 0, 0}, 0, 0, 2});
    wheel({0, 120}, {195, 350}, key);
    EXPECT_NEAR(a->radius(), 2 / std::exp(0.4), 1e-12);
    EXPECT_NEAR(a->focus().y, 0, 1e-12);
  }
  // The close-up viewer never uses the body scheme.
  layer->setProperty("allowBodyScheme", false);
  a->setPose({{0, 0, 0}, 0, 0, 2});
  wheel({0, -120});
  EXPECT_NEAR(a->radius(), 2 * std::exp(0.4), 1e-12);
  EXPECT_EQ(a->focus().y, 0);
}

TEST_F(LayerFixture, WheelZoomsReuseTheirPivotOnlyCloseInPlaceAndTime) {
  layer->setProperty("allowBodyScheme", false);
  wheel({0, 120}, {100, 100});
  const int first = a->pivotGeneration();
  clockMs += 100;
  wheel({0, 120}, {102, 100});  // 2 px and 100 ms later: the same pivot
  EXPECT_EQ(a->pivotGeneration(), first);
  clockMs += 700;
  wheel({0, 120}, {102, 100});  // 700 ms later: a new one
  EXPECT_EQ(a->pivotGeneration(), first + 1);
  clockMs += 10;
  wheel({0, 120}, {106, 100});  // 4 px away: a new one
  EXPECT_EQ(a->pivotGeneration(), first + 2);
}

TEST_F(LayerFixture, PinchZoomsAboutThePivotAndSurvivesAnUnusableScale) {
  pivotAnswer = Vec3{0.1, 0.2, 0};
  a->setHomePose(a->pose());
  auto gesture = [&](Qt::NativeGestureType type, double value) {
    QNativeGestureEvent g(type, QPointingDevice::primaryPointingDevice(), 2, {195, 350}, {195, 350}, {195, 350}, value,
                          QPointF());
    send(&g);
  };
  gesture(Qt::BeginNativeGesture, 0);
  ASSERT_TRUE(a->pivot());
  gesture(Qt::ZoomNativeGesture, 0.25);  // from 1.0 to 1.25
  EXPECT_NEAR(a->radius(), 2 / 1.25, 1e-12);
  EXPECT_NEAR(a->focus().x, 0.1 - 0.1 / 1.25, 1e-12);
  EXPECT_NEAR(a->focus().y, 0.2 - 0.2 / 1.25, 1e-12);
  const double r = a->radius();
  gesture(Qt::ZoomNativeGesture, -1);  // a scale of 0: nothing, and later updates still count
  EXPECT_EQ(a->radius(), r);
  gesture(Qt::ZoomNativeGesture, 0.25);
  EXPECT_NEAR(a->radius(), r / 1.25, 1e-12);
  gesture(Qt::EndNativeGesture, 0);
  EXPECT_FALSE(a->pivot());
}

// A gesture that moves the camera step by step and then ends says so: the view gets its full
// quality at once instead of waiting for the camera to rest. A key held down repeats, and
// only its last release ends the turn; a wheel notch says nothing of the next one.
TEST_F(LayerFixture, AGestureThatEndsSettlesTheCamera) {
  auto key = [&](QEvent::Type type, int k, bool repeat) {
    QKeyEvent e(type, k, Qt::NoModifier, QString(), repeat);
    send(&e);
  };
  auto scroll = [&](Qt::ScrollPhase phase) {
    const QPointF at{195, 350};
    QWheelEvent w(at, at, QPoint(0, 12), QPoint(), Qt::NoButton, Qt::NoModifier, phase, false);
    send(&w);
  };
  auto pinch = [&](QEvent::Type type, double apart, QEventPoint::State state) {
    QList<QEventPoint> pts;
    pts.append(QEventPoint(1, state, {195 - apart, 350}, {195 - apart, 350}));
    pts.append(QEventPoint(2, state, {195 + apart, 350}, {195 + apart, 350}));
    static QPointingDevice screen("touch", 42, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
                                  QInputDevice::Capability::Position, 10, 0);
    QTouchEvent t(type, &screen, Qt::NoModifier, pts);
    send(&t);
  };
  struct Case {
    const char* what;
    std::function<void()> gesture;
    int settles;
  } cases[] = {
      {"a drag let go", [&] { drag(Qt::LeftButton, Qt::NoModifier, {100, 100}, {150, 100}); }, 1},
      {"an arrow key pressed and let go",
       [&] {
         key(QEvent::KeyPress, Qt::Key_Left, false);
         key(QEvent::KeyRelease, Qt::Key_Left, false);
       },
       1},
      {"an arrow key held down: its repeats do not settle, its release does",
       [&] {
         key(QEvent::KeyPress, Qt::Key_Right, false);
         for (int i = 0; i < 3; ++i) {
           key(QEvent::KeyRelease, Qt::Key_Right, true);
           key(QEvent::KeyPress, Qt::Key_Right, true);
         }
         key(QEvent::KeyRelease, Qt::Key_Right, false);
       },
       1},
      {"the zoom key let go",
       [&] {
         key(QEvent::KeyPress, Qt::Key_Minus, false);
         key(QEvent::KeyRelease, Qt::Key_Minus, false);
       },
       1},
      {"another key let go", [&] { key(QEvent::KeyRelease, Qt::Key_A, false); }, 0},
      {"a mouse wheel notch", [&] { wheel({0, -120}); }, 0},
      {"a trackpad scroll, its fingers lifted",
       [&] {
         scroll(Qt::ScrollBegin);
         scroll(Qt::ScrollUpdate);
         scroll(Qt::ScrollEnd);
       },
       1},
      {"a pinch on a touch screen, its fingers lifted",
       [&] {
         pinch(QEvent::TouchBegin, 50, QEventPoint::State::Pressed);
         pinch(QEvent::TouchUpdate, 80, QEventPoint::State::Updated);
         pinch(QEvent::TouchEnd, 80, QEventPoint::State::Released);
       },
       1},
      {"a trackpad pinch ended",
       [&] {
         for (auto [type, value] : {std::pair{Qt::BeginNativeGesture, 0.0}, {Qt::ZoomNativeGesture, 0.2}, {Qt::EndNativeGesture, 0.0}}) {
           QNativeGestureEvent g(type, QPointingDevice::primaryPointingDevice(), 2, {195, 350}, {195, 350}, {195, 350}, value,
                                 QPointF());
           send(&g);
         }
       },
       1},
  };
  for (const Case& c : cases) {
    settled = 0;
    c.gesture();
    EXPECT_EQ(settled, c.settles) << c.what;
  }
  // A camera being eased somewhere settles at the end of its move, not when a key is let go.
  settled = 0;
  a->animateTo({{0, 0, 0}, 1, 0, 2}, 500);
  ASSERT_TRUE(a->animating());
  key(QEvent::KeyRelease, Qt::Key_Left, false);
  EXPECT_EQ(settled, 0);
}

TEST(OrbitPivot, OnlyTheNewestLookupWithAFinitePointSetsThePivot) {
  Vec3d focus;
  std::vector<std::function<void(std::optional<Vec3>)>> lookups;
  OrbitHooks h;
  h.pivotLookup = [&](QPointF, std::function<void(std::optional<Vec3>)> done) { lookups.push_back(done); };
  OrbitAnimator a(&focus, {-1, -1, -1}, {1, 1, 1}, 0.35, 5, h);
  a.pickPivot({1, 1});
  a.pickPivot({2, 2});
  lookups[0](Vec3{1, 1, 1});  // an older request
  EXPECT_FALSE(a.pivot());
  lookups[1](Vec3{std::nan(""), 0, 0});
  EXPECT_FALSE(a.pivot());
  a.pickPivot({3, 3});
  a.clearPivot();  // the gesture ended before the answer
  lookups[2](Vec3{0.5, 0, 0});
  EXPECT_FALSE(a.pivot());
  a.pickPivot({4, 4});
  lookups[3](Vec3{0.5, 0, 0});
  ASSERT_TRUE(a.pivot());
  EXPECT_EQ(a.pivot()->x, 0.5);
}

TEST(OrbitProjection, ScalesComeFromTheProjectionUnlessItIsDegenerate) {
  Vec3d focus;
  std::optional<render::Mat4> projection;
  OrbitHooks h;
  h.projection = [&] { return projection; };
  OrbitAnimator a(&focus, {-1, -1, -1}, {1, 1, 1}, 0.35, 5, h);
  a.refreshProjectionScale();  // no matrix: the defaults stay
  EXPECT_EQ(a.projectionScaleX(), 0.23877551020408164);
  render::Mat4 p;
  p.at(0, 0) = std::numeric_limits<double>::infinity();  // a view of no width
  p.at(1, 1) = 2;
  projection = p;
  a.refreshProjectionScale();
  EXPECT_EQ(a.projectionScaleX(), 0.23877551020408164);
  EXPECT_EQ(a.projectionScaleY(), 0.42857142857142855);
  p.at(0, 0) = -4;
  projection = p;
  a.refreshProjectionScale();
  EXPECT_EQ(a.projectionScaleX(), 0.25);
  EXPECT_EQ(a.projectionScaleY(), 0.5);
}

TEST(OrbitPoseLerp, ADistanceOfZeroStaysFinite) {
  const OrbitPose from{{0, 0, 0}, 0, 0, 0}, to{{0, 0, 0}, 1, 0, 2};
  const OrbitPose mid = lerpPose(from, to, 0.5);
  EXPECT_TRUE(std::isfinite(mid.r));
  EXPECT_NEAR(mid.r, 1, 1e-12);
  EXPECT_NEAR(lerpPose({{0, 0, 0}, 0, 0, 1}, {{0, 0, 0}, 0, 0, 4}, 0.5).r, 2, 1e-12);  // geometric
}

TEST(CameraOperations, FocusHeightAndFacingKeepTheRegionLimits) {
  SceneCatalog cat;
  ControllerServices s;
  s.assets.hasAsset = [](const QString&) { return false; };
  std::unique_ptr<ModelController> region(
      ModelController::create(nullptr, &cat, {false, Limb::trunk, false}, std::nullopt, std::nullopt, s));
  region->setDistance(1.4);
  region->focus() = {0, 0.1, 0};
  faceTowards(region.get(), {0.3, 1.2, 0.3});
  EXPECT_EQ(region->focus().y, 0.1);  // a single region keeps its height
  setFocusHeight(region.get(), 0.5);
  EXPECT_EQ(region->focus().y, 0.35);
  const int before = region->changes().value();
  setFocusHeight(region.get(), 0.35 - 5e-6);  // less than 1e-5: nothing
  EXPECT_EQ(region->changes().value(), before);
  std::unique_ptr<ModelController> whole(
      ModelController::create(nullptr, &cat, {true, Limb::trunk, false}, std::nullopt, std::nullopt, s));
  setFocusHeight(whole.get(), -2);
  EXPECT_EQ(whole->focus().y, -0.9);
  // Without a controller nothing happens and nothing breaks.
  faceTowards(nullptr, {0, 0, 0});
  setFocusHeight(nullptr, 0.2);
  lookFrom(nullptr, {0, 0, 0}, {0, 0, 1});
  EXPECT_TRUE(focusPart(nullptr, QStringLiteral("sternum")).isFinished());
  EXPECT_TRUE(animateToView(nullptr).isFinished());
  EXPECT_TRUE(focusAt(nullptr, {1, 1}, 1).isFinished());
}

}  // namespace
}  // namespace veltrisa

namespace veltrisa {
namespace {

// The clicks of a double click count by when they happened (the events' own times), not by
// when a busy UI thread gets to them.
TEST_F(LayerFixture, DoubleClicksCountByTheTimeOfTheInputNotOfItsHandling) {
  layer->nowMs = nullptr;
  struct Case {
    const char* what;
    ulong gapMs;      // between the first release and the second press, as input
    int heldUpMs;     // the UI thread busy before it handles the second click
    bool doubleTap;
  } cases[] = {
      {"quick clicks handled late are a double click", 90, 450, true},
      {"slow clicks handled at once are two clicks", 600, 0, false},
  };
  ulong t = 1'000'000;
  for (const Case& c : cases) {
    int doubles = 0;
    auto conn = QObject::connect(layer.get(), &OrbitGestureLayer::doubleTapped, [&] { ++doubles; });
    auto click = [&](ulong at) {
      const QPointF p{200, 300};
      QMouseEvent down(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      down.setTimestamp(at);
      send(&down);
      QMouseEvent up(QEvent::MouseButtonRelease, p, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      up.setTimestamp(at + 60);
      send(&up);
    };
    click(t);
    if (c.heldUpMs) QThread::msleep(c.heldUpMs);
    click(t + 60 + c.gapMs);
    QObject::disconnect(conn);
    EXPECT_EQ(doubles, c.doubleTap ? 1 : 0) << c.what;
    t += 10'000;
  }
}

}  // namespace
}  // namespace veltrisa
