// The model controller on a real viewer with small fixture models: registration, visibility
// by system, peel and side, the release of hidden systems' files, bounds, matrices, picks.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>

#include "app/viewer/attachments.h"
#include "app/viewer/model_controller.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "platform/render/frame_scheduler.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

using render::Vec3;

// The trunk parts are added in the same order as their boxes in trunk.glb, and a test compares the
// ids in that order. The ids are map keys, so adding one twice would overwrite the first entry.
SceneCatalog fixtureCatalog() {
  SceneCatalog c;
  auto add = [&](QString id, Limb limb, int layer, BodySystem s, BodySide side, bool context = false) {
    c.parts[id] = ScenePart{id, limb, layer, s, side, context, std::nullopt};
  };
  add(QStringLiteral("sternum"), Limb::trunk, 0, BodySystem::bone, BodySide::mid);
  add(QStringLiteral("rib_left"), Limb::trunk, 0, BodySystem::bone, BodySide::left);
  add(QStringLiteral("pectoral_right"), Limb::trunk, 1, BodySystem::muscle, BodySide::right);
  add(QStringLiteral("pectoral_left"), Limb::trunk, 1, BodySystem::muscle, BodySide::left);
  add(QStringLiteral("intercostal_right"), Limb::trunk, 0, BodySystem::muscle, BodySide::right);
  add(QStringLiteral("aorta"), Limb::trunk, 0, BodySystem::artery, BodySide::mid);
  add(QStringLiteral("humerus_right"), Limb::upper, 0, BodySystem::bone, BodySide::right);
  add(QStringLiteral("shoulder_context"), Limb::upper, 0, BodySystem::bone, BodySide::right, true);
  // The trunk lists arteries but no nerves and the upper limb the reverse. A request for both
  // systems therefore names upper_limb_nerve and trunk_artery, but neither trunk_nerve nor
  // upper_limb_artery.
  RegionPlacement trunk{render::Mat4::identity(), 0, {BodySystem::bone, BodySystem::muscle, BodySystem::artery}};
  // The offset lets a test tell placed parts from unplaced ones: a box at the origin of its file
  // lands at (-0.5, 0.2, 0) in the whole body.
  RegionPlacement upper{render::Mat4::translate({-0.5, 0.2, 0}), 0.2, {BodySystem::bone, BodySystem::muscle, BodySystem::nerve}};
  c.placements = {{Limb::trunk, trunk}, {Limb::upper, upper}};
  c.femalePlacements = {{Limb::trunk, trunk}};
  return c;
}

// Reports every asset as absent, for tests that ask only about names and placements and so need
// neither files nor a viewer.
ControllerServices offlineServices() {
  ControllerServices s;
  s.assets.hasAsset = [](const QString&) { return false; };
  return s;
}

// Bones and muscles share the base file of a region, so asking for either or both names it once;
// other systems add a file with a suffix. Base files are listed before the suffixed ones, and a
// region contributes nothing for a system its placement lacks.
TEST(ModelFiles, NamesFollowTheRegionsAndSystemsOfThePlacements) {
  const SceneCatalog cat = fixtureCatalog();
  struct Case {
    ModelChoice choice;
    std::vector<BodySystem> systems;
    QStringList want;
  } cases[] = {
      {{true, Limb::trunk, false}, {BodySystem::bone, BodySystem::muscle, BodySystem::nerve, BodySystem::artery},
       {"upper_limb", "trunk", "upper_limb_nerve", "trunk_artery"}},
      {{true, Limb::trunk, false}, {}, {}},
      {{true, Limb::trunk, false}, {BodySystem::muscle}, {"upper_limb", "trunk"}},
      {{true, Limb::trunk, true}, {BodySystem::bone, BodySystem::nerve}, {"female_trunk"}},  // no female upper limb
      {{false, Limb::trunk, false}, {BodySystem::nerve}, {}},                               // the trunk has no nerves
  };
  for (const Case& c : cases) {
    std::unique_ptr<ModelController> mc(ModelController::create(nullptr, &cat, c.choice, std::nullopt, std::nullopt, offlineServices()));
    EXPECT_EQ(mc->partsToLoad(c.systems), c.want);
  }
}

// A base file has no single system because it holds bones and muscles together, and an attachment
// file has none either. The female prefix is understood only by a controller made for the female
// model, so the same name gives vein on one and nothing on the other.
TEST(ModelFiles, SystemOfAssetAndRegionOfNode) {
  const SceneCatalog cat = fixtureCatalog();
  std::unique_ptr<ModelController> male(ModelController::create(nullptr, &cat, {true, Limb::trunk, false}, {}, {}, offlineServices()));
  std::unique_ptr<ModelController> female(ModelController::create(nullptr, &cat, {true, Limb::trunk, true}, {}, {}, offlineServices()));
  EXPECT_EQ(male->systemOfAsset(QStringLiteral("upper_limb")), std::nullopt);
  EXPECT_EQ(male->systemOfAsset(QStringLiteral("upper_limb_organ")), BodySystem::organ);
  EXPECT_EQ(female->systemOfAsset(QStringLiteral("female_trunk_vein")), BodySystem::vein);
  EXPECT_EQ(male->systemOfAsset(QStringLiteral("female_trunk_vein")), std::nullopt);
  EXPECT_EQ(male->systemOfAsset(QStringLiteral("trunk_attach")), std::nullopt);
  EXPECT_EQ(male->limbOfNode(QStringLiteral("head_neck_nerve")), Limb::headNeck);
  EXPECT_EQ(female->limbOfNode(QStringLiteral("female_lower_limb")), Limb::lower);
  // An unknown region throws instead of falling back to some default limb.
  EXPECT_THROW(male->limbOfNode(QStringLiteral("pelvis")), std::invalid_argument);
  // A pin read back through the placement lands where it was.
  const Vec3 p{0.1, -0.2, 0.3};
  const Vec3 back = male->partWorldPoint(Limb::upper, male->pinWorldPoint(Limb::upper, p));
  EXPECT_NEAR((back - p).length(), 0, 1e-12);
}

// Holds the temporary model files, a hand-driven clock and one viewer for each test. The catalog
// is declared before the window, so it outlives the host that the controllers are created with;
// keep that order, since they are given its address.
struct SceneFixture : ::testing::Test {
  QTemporaryDir dir;
  SceneCatalog catalog = fixtureCatalog();
  std::unique_ptr<testing::SceneWindow> win;
  render::Viewer* viewer = nullptr;
  // In microseconds, and it moves only when a test adds to it: 20'000'000 is 20 s.
  qint64 clockUs = 1'000'000'000;
  ControllerServices services;

  void SetUp() override {
    const QString m = dir.filePath(QStringLiteral("model/"));
    using fixtures::writeBoxes;
    // A box is a name, a centre, half extents and a colour. The sternum, centred at y 0 with a
    // half height of 0.2, spans -0.2 to 0.2. The last node has no catalog entry on purpose, to
    // show what happens to strays.
    ASSERT_TRUE(writeBoxes(m + "trunk.glb", {{"sternum", {0, 0, 0.05}, {0.04, 0.2, 0.03}, {0.85, 0.8, 0.7, 1}},
                                             {"rib_left", {0.15, 0, 0}, {0.03, 0.18, 0.08}, {0.85, 0.8, 0.7, 1}},
                                             {"pectoral_right", {-0.1, 0.08, 0.1}, {0.08, 0.06, 0.02}, {0.7, 0.23, 0.2, 1}},
                                             {"pectoral_left", {0.1, 0.08, 0.1}, {0.08, 0.06, 0.02}, {0.7, 0.23, 0.2, 1}},
                                             {"intercostal_right", {-0.15, -0.1, 0.02}, {0.03, 0.06, 0.06}, {0.7, 0.23, 0.2, 1}},
                                             {"not_a_part", {0, -0.3, 0}, {0.02, 0.02, 0.02}, {0.5, 0.5, 0.5, 1}}}));
    ASSERT_TRUE(writeBoxes(m + "trunk_artery.glb", {{"aorta", {0, 0.05, -0.05}, {0.02, 0.15, 0.02}, {0.8, 0.1, 0.1, 1}}}));
    ASSERT_TRUE(writeBoxes(m + "upper_limb.glb", {{"humerus_right", {0, 0, 0}, {0.03, 0.15, 0.03}, {0.85, 0.8, 0.7, 1}},
                                                  {"shoulder_context", {0, 0.2, 0}, {0.04, 0.04, 0.04}, {0.85, 0.8, 0.7, 1}}}));
    const QString root = dir.path();
    // The first seven characters of the asset path are dropped and the rest is looked up under the
    // temporary folder. The line below must cut the path the same way, or a file found here would
    // be opened somewhere else.
    services.assets.hasAsset = [root](const QString& p) { return QFile::exists(root + "/" + p.mid(7)); };
    services.assets.assetUri = [root](const QString& p) { return root + "/" + p.mid(7); };
    services.nowUs = [this] { return clockUs; };
    win = std::make_unique<testing::SceneWindow>();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 1.4};
    viewer = render::Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(testing::waitUntil([&] { return viewer->ready(); }));
  }
  // Returns once the files of the visible systems are in, so tests can query parts at once. The
  // wait uses EXPECT because ASSERT macros work only in functions that return void. Repeated calls
  // in one test share the same viewer.
  ModelController* make(ModelChoice choice, std::vector<BodySystem> systems = {BodySystem::bone, BodySystem::muscle}) {
    auto* c = ModelController::create(viewer, &catalog, choice, std::nullopt, systems, services, win->host());
    EXPECT_TRUE(testing::waitFor(c->loadVisibleParts()));
    return c;
  }
  // The part's file must be loaded, since a part without an entity gives an empty optional and
  // this dereferences it.
  bool drawn(ModelController* c, const char* id) { return viewer->isDrawn(*c->entityOfPart(QString::fromLatin1(id))); }
};

// A new controller's view draws nothing until its first files are in, then at once.
TEST_F(SceneFixture, TheFirstFrameWaitsForTheFirstFiles) {
  // Created directly because make() waits for the load, and the held state before it could not be
  // seen.
  auto* c = ModelController::create(viewer, &catalog, {false, Limb::trunk, false}, std::nullopt,
                                    std::vector<BodySystem>{BodySystem::bone, BodySystem::muscle}, services, win->host());
  EXPECT_TRUE(viewer->framesHeld());
  const QFuture<void> first = c->loadVisibleParts();
  ASSERT_TRUE(testing::waitFor(first));
  EXPECT_FALSE(viewer->framesHeld());
  EXPECT_TRUE(drawn(c, "sternum"));
}

// The aorta is missing from the expected ids because arteries are not among the visible systems
// and their file is not loaded; the stray node is missing because the catalog does not know it.
TEST_F(SceneFixture, EveryPartIdOfTheRegionBecomesOneEntityAndOthersStayAsLoaded) {
  ModelController* c = make({false, Limb::trunk, false});
  QStringList ids;
  for (const ScenePart* p : c->allParts()) ids << p->id;
  EXPECT_EQ(ids, (QStringList{"sternum", "rib_left", "pectoral_right", "pectoral_left", "intercostal_right"}));
  EXPECT_EQ(c->loadedAssets(), QStringList{"trunk"});
  // The stray node is left on the base layer whatever is shown.
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({})));
  c->setPeel(3);
  int stray = 0;
  // The test has no asset id for the file, so it searches the low ids for the node by name.
  for (render::AssetId a = 1; a < 8; ++a)
    for (render::Entity e : viewer->entitiesOf(a))
      if (viewer->nameOf(e) == QStringLiteral("not_a_part")) {
        // Without this count the test would pass even if the loop never met the node.
        ++stray;
        EXPECT_TRUE(viewer->isDrawn(e));
        EXPECT_EQ(viewer->layerOf(e), 0);
      }
  EXPECT_EQ(stray, 1);
}

TEST_F(SceneFixture, VisibilityFollowsSystemsPeelAndSide) {
  ModelController* c = make({false, Limb::trunk, false});  // a region starts with the right side
  EXPECT_TRUE(drawn(c, "rib_left"));        // a trunk bone shows on either side
  EXPECT_FALSE(drawn(c, "pectoral_left"));  // a left muscle does not
  EXPECT_TRUE(drawn(c, "pectoral_right"));
  // Peeling hides muscles up to the given depth and leaves bones alone, so both right muscles go
  // here while the sternum survives even a peel of 3.
  c->setPeel(1);
  EXPECT_FALSE(drawn(c, "pectoral_right"));
  EXPECT_FALSE(drawn(c, "intercostal_right"));  // layer 0 of a muscle counts as depth 1
  EXPECT_FALSE(c->isPartPickable(QStringLiteral("intercostal_right")));
  c->setPeel(3);
  EXPECT_TRUE(drawn(c, "sternum"));
  EXPECT_TRUE(c->isPartPickable(QStringLiteral("sternum")));
  // The peel is undone first, so that only the side filter decides about the left muscle below.
  c->setPeel(0);
  c->setSideFilter(SideFilter::both);
  EXPECT_TRUE(drawn(c, "pectoral_left"));
  // The filter still lets both sides through, so the left muscle now disappears because of its
  // system alone.
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone})));
  EXPECT_FALSE(drawn(c, "pectoral_left"));
  EXPECT_FALSE(c->isPartPickable(QStringLiteral("pectoral_left")));
  EXPECT_TRUE(drawn(c, "sternum"));
}

// The timer is fired by hand because the clock is simulated. A system's age runs from the moment
// it was hidden, while each change only restarts the timer, so firing it can still find a file
// that is too young to release.
TEST_F(SceneFixture, AHiddenSystemsFilesGoThirtySecondsAfterTheLastChange) {
  ModelController* c = make({false, Limb::trunk, false}, {BodySystem::bone, BodySystem::muscle, BodySystem::artery});
  EXPECT_EQ(c->loadedAssets(), (QStringList{"trunk", "trunk_artery"}));
  ASSERT_TRUE(c->entityOfPart(QStringLiteral("aorta")));
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone, BodySystem::muscle})));
  EXPECT_TRUE(c->releaseTimerArmed());
  EXPECT_EQ(c->releaseTimerIntervalMs(), 30050);
  clockUs += 20'000'000;  // another change 20 s later restarts the timer; the artery stays stamped
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone})));
  c->fireReleaseTimerForTesting();  // fires 20 s after the artery went: too young
  EXPECT_TRUE(c->loadedAssets().contains("trunk_artery"));
  // The artery has now been hidden for 20 + 10.05 = 30.05 s, just past the limit. The change that
  // follows does not touch the artery, so it must not reset that age.
  clockUs += 10'050'000;
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone, BodySystem::muscle})));
  c->fireReleaseTimerForTesting();
  EXPECT_EQ(c->loadedAssets(), QStringList{"trunk"});  // base files are never released
  // Releasing the file also drops the link from part to entity, so callers must look entities up
  // again after a reload.
  EXPECT_FALSE(c->entityOfPart(QStringLiteral("aorta")));
  // Showing the system again loads the file again.
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone, BodySystem::muscle, BodySystem::artery})));
  EXPECT_TRUE(c->entityOfPart(QStringLiteral("aorta")));
}

// The humerus is centred on the origin of its file, so its bounds show the placement directly: the
// top is 0.2 + 0.15 = 0.35 and the low x edge is -0.5 - 0.03 = -0.53. The context bone is loaded
// and has an entity, but it is not drawn.
TEST_F(SceneFixture, WholeBodyPlacesRegionsAndLeavesContextPartsOut) {
  ModelController* c = make({true, Limb::trunk, false});
  EXPECT_EQ(c->loadedAssets(), (QStringList{"trunk", "upper_limb"}));  // the trunk first, at creation
  const auto b = c->partBounds(QStringLiteral("humerus_right"));
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->centre.x, -0.5, 1e-6);
  EXPECT_NEAR(b->centre.y, 0.2, 1e-6);
  EXPECT_NEAR(b->max.y, 0.35, 1e-6);
  EXPECT_NEAR(b->min.x, -0.53, 1e-6);
  EXPECT_FALSE(drawn(c, "shoulder_context"));
  EXPECT_FALSE(c->partBounds(QStringLiteral("aorta")));  // its file is not loaded
}

TEST_F(SceneFixture, AViewDirectionTurnsAboutTheFocusAsItIs) {
  ModelController* c = make({false, Limb::trunk, false});
  c->setDistance(1.4);
  setFocusHeight(c, 0.2);
  c->setViewDirection(ViewDir::posterior);
  EXPECT_NEAR(c->focus().y, 0.2, 1e-9);  // a raised focus stays
  // The expected eye is the raised focus plus the offset for that direction, so a turn that reset
  // the focus would fail here as well.
  const Vec3 eye = Vec3{0, 0.2, 0} + viewOffset(ViewDir::posterior, 1.4, false);
  EXPECT_NEAR((c->cameraPosition() - eye).length(), 0, 1e-9);
}

// The last field of a patch name is the bone it lies on, and that decides whether it is
// registered. The boxes straddle the front faces of their bones: the humerus ends at z 0.03 and
// its patch spans 0.029 to 0.033.
TEST_F(SceneFixture, TheWholeBodyRegistersNoPatchOnAContextBone) {
  // Written before any controller exists, because the asset lookup checks the folder at the time
  // of the call.
  ASSERT_TRUE(fixtures::writeBoxes(dir.filePath("model/upper_limb_attach.glb"),
                                   {{"att|deltoid|i|humerus_right", {0, 0.1, 0.031}, {0.01, 0.01, 0.002}},
                                    {"att|deltoid|o|shoulder_context", {0, 0.2, 0.041}, {0.01, 0.01, 0.002}}}));
  auto patchesOf = [&](ModelChoice choice) {
    ModelController* c = make(choice);
    AttachmentOverlays* att = AttachmentOverlays::of(c);
    EXPECT_TRUE(testing::waitFor(att->switchLimbs({Limb::upper})));
    QStringList bones;
    for (const MuscleAttachment& a : att->attachmentsView()) bones << a.boneId;
    // Sorted because the order of registration is not what this test is about.
    bones.sort();
    return bones;
  };
  EXPECT_EQ(patchesOf({true, Limb::trunk, false}), QStringList{"humerus_right"});
  EXPECT_EQ(patchesOf({false, Limb::upper, false}), (QStringList{"humerus_right", "shoulder_context"}));
}

// Goes full circle: a point on a muscle is projected to a pixel, the pixel is picked, and the
// answer is unprojected and compared with the muscle's bounds.
TEST_F(SceneFixture, ThePickedDepthUnprojectsOntoThePart) {
  ModelController* c = make({false, Limb::trunk, false});
  c->setDistance(1.4);
  c->setViewDirection(ViewDir::anterior);
  EXPECT_NEAR((c->cameraPosition() - Vec3{0, 0.05, 1.4}).length(), 0, 1e-9);
  const render::Mat4 pv = c->viewProjection();
  const QSize s = viewer->viewportSize();
  // The middle of the front face of pectoral_right: its centre is at z 0.1 and its half depth is
  // 0.02.
  const render::Vec4 clip = pv * render::Vec4{-0.1, 0.08, 0.12, 1};
  // After the division by w, x runs from -1 to 1 and maps to 0 to the width, so 0 lands in the
  // middle. On the next line y is flipped, because clip space points up and pixel rows count down.
  const int px = int(std::lround((clip.x / clip.w + 1) / 2 * s.width()));
  const int py = int(std::lround((1 - clip.y / clip.w) / 2 * s.height()));
  std::optional<render::PickAnswer> got;
  // The pick takes rows counted from the bottom, hence the second flip. The answer comes through a
  // callback, so the test waits until the optional is filled.
  viewer->pick(px, s.height() - py, [&](render::PickAnswer a) { got = a; });
  ASSERT_TRUE(testing::waitUntil([&] { return got.has_value(); }));
  ASSERT_NE(c->partOfEntity(got->entity), nullptr);
  EXPECT_EQ(c->partOfEntity(got->entity)->id, QStringLiteral("pectoral_right"));
  // Undoes the mapping above. Here y counts from the top again, and depth goes from 0..1 back to
  // -1..1, so 0.75 becomes 0.5. The result must still be divided by its w.
  const render::Vec4 w = *pv.inverted() * render::Vec4{2 * got->x / s.width() - 1, 1 - 2 * got->y / s.height(), 2 * got->depth - 1, 1};
  const Vec3 p{w.x / w.w, w.y / w.w, w.z / w.w};
  const auto b = *c->partBounds(QStringLiteral("pectoral_right"));
  // These are the signed distances to the six faces, all at least 0 for a point inside the box.
  // The 0.01 of slack absorbs rounding to whole pixels and limited depth precision.
  for (double v : {p.x - b.min.x, b.max.x - p.x, p.y - b.min.y, b.max.y - p.y, p.z - b.min.z, b.max.z - p.z})
    EXPECT_GE(v, -0.01);
}

}  // namespace
}  // namespace veltrisa

namespace veltrisa {
namespace {

TEST_F(SceneFixture, TheLoadingBarMovesByTheBytesOfTheFilesBuilt) {
  ModelController* c = make({false, Limb::trunk, false}, {BodySystem::bone});
  ASSERT_EQ(c->loadedAssets(), QStringList{"trunk"});
  std::vector<std::optional<double>> progress;
  // Declared after the vector, so it is destroyed first and ends the connection before the vector
  // it fills goes away.
  QObject context;
  QObject::connect(c, &ModelController::loadProgressChanged, &context, [&] { progress.push_back(c->loadProgress()); });
  // Files are requested by name here, so they load although only bones are visible.
  ASSERT_TRUE(testing::waitFor(c->loadParts({QStringLiteral("trunk_artery"), QStringLiteral("upper_limb")})));
  ASSERT_EQ(c->loadedAssets().size(), 3);
  // This is the size of the artery file. The base trunk file is already loaded and has no share in
  // the progress.
  const double trunk = double(QFileInfo(dir.filePath("model/trunk_artery.glb")).size());
  const double arm = double(QFileInfo(dir.filePath("model/upper_limb.glb")).size());
  // With equal sizes the first step would be one half in either order, and the check on the order
  // would prove nothing.
  ASSERT_NE(trunk, arm);
  // From the start, through the first file's share of the bytes, to the end.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0], 0.02);
  // With sizes of 1000 and 3000 the first step would be 0.25, or 0.75 if the arm were built first.
  // An empty value becomes -1 and fails the check.
  EXPECT_NEAR(progress[1].value_or(-1), trunk / (trunk + arm), 1e-9);  // built in the order asked
  EXPECT_EQ(progress[2], 1.0);
  // The value is cleared after reaching 1, so a finished load reads as no load at all.
  EXPECT_EQ(progress[3], std::nullopt);
}

}  // namespace
}  // namespace veltrisa
