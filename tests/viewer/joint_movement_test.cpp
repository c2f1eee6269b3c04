// Joint movements: the rig maths and cycle, and a rig on the
// bundled upper limb (pivot at the humerus, moved forearm, the loop on a test clock, every
// transform put back exactly when it stops), plus the page mid-cycle.
#include <gtest/gtest.h>

#include <QQuickView>
#include <cmath>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/joint_movement.h"
#include "app/viewer/model_controller.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "render/scene_window.h"
#include "support/screen.h"

using namespace veltrisa;
using render::Vec3;
namespace vt = veltrisa::testing;

namespace {

void expectNear(const Vec3& a, const Vec3& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(JointMovementMaths, TheCycleHoldsAndRests) {
  const struct {
    qint64 ms;
    double phase;
  } cases[] = {{0, 0}, {800, 0.5}, {1800, 1}, {2900, 0.5}, {4000, 0}, {4200 + 800, 0.5}};
  for (const auto& c : cases) EXPECT_NEAR(movementPhase(c.ms), c.phase, 1e-9) << c.ms;
  EXPECT_DOUBLE_EQ(easeInOutSine(0), 0);
  EXPECT_DOUBLE_EQ(easeInOutSine(1), 1);
  EXPECT_NEAR(easeInOutSine(0.5), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(easeInOutSine(2), 1);
}

TEST(JointMovementMaths, RotationKeepsThePivotAndFollowsTheRightHandRule) {
  const Vec3 pivot{0.1, 0.2, 0.3};
  const render::Mat4 m = rotationAboutPivot({2, 0, 0}, pivot, 90);
  expectNear(m.transformPoint(pivot), pivot);
  expectNear(m.transformPoint(pivot + Vec3{0, 1, 0}), pivot + Vec3{0, 0, 1});
  const auto path = motionPath(pivot, {1, 0, 0}, pivot + Vec3{0, -0.4, 0}, 0, -120);
  ASSERT_EQ(path.size(), 25u);
  expectNear(path.front(), pivot + Vec3{0, -0.3, 0});
  for (const Vec3& p : path) EXPECT_NEAR((p - pivot).length(), 0.3, 1e-9);
  // -120 degrees about +x turns "down" towards the front.
  EXPECT_GT(path.back().z, pivot.z);
}

TEST(JointMovementMaths, PivotAndTheShareBeyondIt) {
  const auto knee = movementRig("knee_flexion");
  ASSERT_TRUE(knee);
  EXPECT_EQ(knee->pivotBone, "femur");
  EXPECT_EQ(knee->pivotAt, PivotAt::bottom);
  EXPECT_DOUBLE_EQ(knee->toAngle, 110);
  EXPECT_FALSE(knee->animated);
  expectNear(rigPivotPoint(*knee, {0, 0, 0}, {0.2, 1, 0.4}), {0.1, 0.025, 0.2});
  EXPECT_TRUE(movementRig("elbow_flexion")->animated);
  EXPECT_TRUE(movementRig("forearm_supination"));
  EXPECT_FALSE(movementRig("eye_abduction"));
  // A box wholly beyond the pivot: 0.9; half beyond: 0.45; behind it: 0.
  EXPECT_NEAR(movingSideFraction({0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {1, -1, 1}), 0.9, 1e-9);
  EXPECT_NEAR(movingSideFraction({0, 0, 0}, {0, -1, 0}, {0, -1, 0}, {1, 1, 1}), 0.45, 1e-9);
  EXPECT_DOUBLE_EQ(movingSideFraction({0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {1, 2, 1}), 0);
}

class MovementScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
  }
  vt::SceneWindow win{240, 320};
  render::Viewer* viewer = nullptr;
  ModelController* controller = nullptr;
  bool load(Limb limb) {
    const auto& env = AtlasViewerEnvironment::instance();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 1.2};
    viewer = render::Viewer::create(win.host(), o, win.host());
    if (!vt::waitUntil([&] { return viewer->ready(); })) return false;
    controller = ModelController::create(viewer, env.catalog, {false, limb, false}, SideFilter::right, std::nullopt,
                                         env.services, win.host());
    return vt::waitFor(controller->loadVisibleParts(), 120000);
  }
  QString firstPart(const QString& boneId, Limb limb) {
    for (const auto* p : content::BodyCatalog::instance()->boneById(boneId)->parts)
      if (p->limb == limb && p->side != BodySide::left && !p->context) return p->id;
    return {};
  }
};

TEST_F(MovementScene, ElbowFlexionTurnsTheForearmAboutTheHumerusAndPutsItBack) {
  ASSERT_TRUE(load(Limb::upper));
  JointMovementScreen screen;
  screen.setMovementId("elbow_flexion");
  ASSERT_TRUE(screen.known());
  qint64 now = 0;
  screen.setClockForTesting([&] { return now; });
  screen.onControllerReady(controller);
  ASSERT_TRUE(screen.hasRig());
  EXPECT_TRUE(screen.playing());
  EXPECT_TRUE(screen.timerActive());
  const auto& rig = *screen.rig();
  // The pivot sits at the bottom of the humerus, raised by 0.02.
  const auto humerus = controller->partBounds(firstPart("humerus", Limb::upper));
  ASSERT_TRUE(humerus);
  EXPECT_NEAR(rig.pivot.y, humerus->min.y + 0.02, 1e-9);
  EXPECT_NEAR(rig.pivot.x, humerus->centre.x, 1e-9);
  EXPECT_EQ(rig.path.size(), 25u);
  const QString radius = firstPart("radius", Limb::upper);
  ASSERT_TRUE(rig.movingParts.contains(radius));
  EXPECT_FALSE(rig.movingParts.contains(firstPart("humerus", Limb::upper)));
  const auto entity = controller->entityOfPart(radius);
  ASSERT_TRUE(entity);
  const render::Mat4 rest = viewer->localTransform(*entity);
  const auto before = controller->partBounds(radius);
  // At rest (phase 0) nothing has moved.
  screen.animationTick();
  EXPECT_EQ(viewer->localTransform(*entity).m, rest.m);
  // In the hold (1.8 s) the forearm stands at -120 degrees: its centre turned about the pivot.
  now = 1800;
  screen.animationTick();
  const auto bent = controller->partBounds(radius);
  ASSERT_TRUE(bent && before);
  const Vec3 expected = rotationAboutPivot({1, 0, 0}, rig.pivot, -120).transformPoint(before->centre);
  EXPECT_NEAR((bent->centre - expected).length(), 0, 0.02);
  EXPECT_GT((bent->centre - before->centre).length(), 0.05);
  EXPECT_FALSE(screen.movedParts().empty());
  // Stopping puts every moved part back exactly.
  screen.setPlaying(false);
  EXPECT_FALSE(screen.timerActive());
  EXPECT_EQ(viewer->localTransform(*entity).m, rest.m);
  EXPECT_TRUE(screen.movedParts().empty());
}

TEST_F(MovementScene, ARigThatDoesNotMoveTheSkeletonOnlyDrawsItsPath) {
  ASSERT_TRUE(load(Limb::lower));
  JointMovementScreen screen;
  screen.setMovementId("knee_extension");
  qint64 now = 1800;
  screen.setClockForTesting([&] { return now; });
  screen.onControllerReady(controller);
  ASSERT_TRUE(screen.hasRig());
  EXPECT_TRUE(screen.rig()->movingParts.isEmpty());
  EXPECT_EQ(screen.pathPoints().size(), 25);
  screen.animationTick();
  EXPECT_TRUE(screen.movedParts().empty());
  screen.setPlaying(false);
}

TEST_F(MovementScene, AMovementWithoutARigShowsNoPathAndDoesNotPlay) {
  ASSERT_TRUE(load(Limb::headNeck));
  JointMovementScreen screen;
  screen.setMovementId("eye_abduction");
  screen.onControllerReady(controller);
  EXPECT_FALSE(screen.hasRig());
  EXPECT_FALSE(screen.playing());
  EXPECT_TRUE(screen.pathPoints().isEmpty());
  EXPECT_FALSE(screen.primeMovers().isEmpty());
}

TEST(MovementPageShot, ElbowFlexionMidCycle) {
  LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
  ASSERT_TRUE(vt::waitFor(LanguageSettings::instance().restore()));
  ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
  installAtlasViewerEnvironment();
  RenderIdleController::instance().resetForTesting();
  RenderIdleController::instance().setActionsForTesting([] {}, [] {});
  QQuickView view;
  ASSERT_TRUE(vt::showScreen(view, vt::inlineQml("import Veltrisa.App\nMovementPage { itemId: \"elbow_flexion\" }"),
                                  {1200, 800}));
  auto* screen = view.rootObject()->findChild<JointMovementScreen*>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(vt::waitUntil([&] { return screen->hasRig(); }, 120000));
  screen->setClockForTesting([] { return qint64(1100); });
  vt::waitUntil([] { return false; }, 1500);
  view.grabWindow().save(vt::screenshotPath("movement_elbow_flexion.png"));
  screen->setPlaying(false);
  LanguageSettings::setDeviceLocales({});
}

}  // namespace
