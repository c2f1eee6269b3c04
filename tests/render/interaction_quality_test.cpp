// While the camera moves the costly passes step down; a camera at rest gets them back in
// one full-quality frame, and then nothing more is drawn until something changes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <atomic>
#include <vector>

#include "platform/files/paths.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/rest_delay.h"
#include "platform/render/viewer.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::SceneWindow;
using veltrisa::testing::waitUntil;

// The times the window system asks the window to be drawn again (an expose, which a busy
// machine may deliver late): the frames that answer them are not the viewer's own.
struct ExposeCounter : QObject {
  explicit ExposeCounter(QWindow* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Expose) ++exposes;
    return false;
  }
  int exposes = 0;
};

struct InteractionQuality : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<SceneWindow> win;
  Viewer* viewer = nullptr;
  void SetUp() override {
    FrameScheduler::instance().resetForTesting();
    const QString boxes = dir.filePath(QStringLiteral("boxes.glb"));
    ASSERT_TRUE(fixtures::writeBoxes(boxes, {{QStringLiteral("a"), {-0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.9, 0.2, 0.2, 1}},
                                             {QStringLiteral("b"), {0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.2, 0.3, 0.9, 1}}}));
    win = std::make_unique<SceneWindow>();
    ViewerOptions o;
    o.key = QStringLiteral("quality");
    o.eye = {0, 0, 2.5};
    viewer = Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
    viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0.5, -0.8, -0.7}.normalized()});
    auto f = viewer->loadAsset(boxes, true);
    ASSERT_TRUE(veltrisa::testing::waitFor(f));
    // The file's levels of detail and merged draws come in from a worker and change the
    // scene: on a busy machine as late as a test's quiet wait.
    ASSERT_TRUE(waitUntil([&] { return viewer->pendingDetailLevels() == 0; }, 30000));
  }
  void TearDown() override { FrameScheduler::instance().resetForTesting(); }
  void fullQuality() {
    AmbientOcclusion ao;
    ao.enabled = true;
    viewer->setAmbientOcclusion(ao);
    viewer->setAntiAliasing({true, true, false});
    viewer->setColorGrading(ColorGrading{});
  }
  // The environment of the view drawn now: the resting view's, or the moving view's.
  QObject* env() const {
    const bool moving = viewer->item()->property("moving").toBool();
    return qvariant_cast<QObject*>(viewer->item()->property(moving ? "movingEnv" : "env"));
  }
  double aoStrength() const { return env()->property("aoStrength").toDouble(); }
  bool msaa() const { return env()->property("antialiasingMode").toInt() != 0; }
  void turn(double azimuth) { viewer->lookAt({2.5 * std::sin(azimuth), 0, 2.5 * std::cos(azimuth)}, {0, 0, 0}); }
};

TEST_F(InteractionQuality, TurningStepsDownAndTheRestingCameraGetsItsFullQualityFrame) {
  fullQuality();
  ASSERT_GT(aoStrength(), 0);
  ASSERT_TRUE(msaa());
  const quint64 before = viewer->fullQualityFrames();
  // A turn of half a second: the passes stay down all along, no full-quality frame yet.
  QElapsedTimer t;
  t.start();
  for (int i = 0; t.elapsed() < 500; ++i) {
    turn(0.02 * (i + 1));
    EXPECT_TRUE(viewer->steppedDown());
    EXPECT_EQ(aoStrength(), 0);
    EXPECT_FALSE(msaa());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
  }
  EXPECT_EQ(viewer->fullQualityFrames(), before);
  // What was asked for stays reported as it was.
  EXPECT_TRUE(viewer->viewState().ao.enabled);
  EXPECT_TRUE(viewer->viewState().aa.msaa);
  // At rest: the passes come back and one full-quality frame is drawn.
  ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() == before + 1; }, 10000));
  EXPECT_FALSE(viewer->steppedDown());
  EXPECT_GT(aoStrength(), 0);
  EXPECT_TRUE(msaa());
}

// A camera known to have stopped (a drag let go) gets its full quality without waiting out
// the rest delay; one that moves after all steps down again.
TEST_F(InteractionQuality, ASettledCameraGetsFullQualityWithoutTheRestDelay) {
  fullQuality();
  const quint64 before = viewer->fullQualityFrames();
  turn(0.2);
  ASSERT_TRUE(viewer->steppedDown());
  viewer->settle();
  // A few turns of the event loop, far less than the rest delay.
  for (int i = 0; i < 5 && viewer->steppedDown(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(viewer->steppedDown());
  ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() == before + 1; }, 10000));
  turn(0.3);
  EXPECT_TRUE(viewer->steppedDown());
  // Settling a camera at rest does nothing.
  ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() == before + 2; }, 10000));
  viewer->settle();
  EXPECT_FALSE(viewer->steppedDown());
}

// The full-quality frame after a movement is the frame from before it, pixel for pixel: the
// grading pass made for moving (without its edge blend) gives way to the one for rest again.
TEST_F(InteractionQuality, TheFullQualityFrameAfterAMovementLooksAsBeforeIt) {
  fullQuality();
  viewer->setAntiAliasing({false, true, false});  // the grading's edge blend alone
  auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
        n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 6;
      }
    return n;
  };
  const QImage before = win->grab();
  const quint64 frames = viewer->fullQualityFrames();
  turn(0.3);
  turn(0);  // back where it was, still moving
  ASSERT_TRUE(viewer->steppedDown());
  const QImage moving = win->grab();
  ASSERT_EQ(moving.size(), before.size());
  EXPECT_GT(differing(moving, before), 20) << "the box edges are blended at rest only";
  ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() > frames; }, 10000));
  EXPECT_EQ(differing(win->grab(), before), 0);
}

// While the camera moves another view draws the scene, so that neither view's targets are
// made again when the camera stops or starts: it shows what the resting view shows (lights,
// image light, sky, background, grading), without the costly passes, while the resting view
// keeps them all set for its next frame.
TEST_F(InteractionQuality, TheMovingViewShowsTheSceneAsTheRestingViewDoes) {
  struct Case {
    const char* what;
    bool graded, sky;
  } cases[] = {{"graded, with the sky", true, true}, {"graded, solid background", true, false}, {"ungraded, with the sky", false, true}};
  viewer->setIndirectLight(paths::assetPath(QStringLiteral("env/studio_ibl.ktx")), 30000);
  for (const Case& c : cases) {
    fullQuality();
    if (!c.graded) viewer->setColorGrading(std::nullopt);
    if (c.sky)
      viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));
    else
      viewer->setSolidBackground({0.2f, 0.3f, 0.4f, 1});
    const quint64 before = viewer->fullQualityFrames();
    turn(0.3);
    ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() > before; }, 10000)) << c.what;
    const quint64 frames = viewer->fullQualityFrames();
    turn(0.3001);  // the same view, the camera moving
    ASSERT_TRUE(viewer->steppedDown()) << c.what;
    QObject* rest = qvariant_cast<QObject*>(viewer->item()->property("env"));
    EXPECT_GT(rest->property("aoStrength").toDouble(), 0) << c.what;
    EXPECT_NE(rest->property("antialiasingMode").toInt(), 0) << c.what;
    EXPECT_NE(env(), rest) << c.what;
    const QImage moving = win->grab();
    ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() > frames; }, 10000)) << c.what;
    const QImage still = win->grab();
    ASSERT_EQ(moving.size(), still.size());
    // Alike but for the edges (multisampling) and the creases (occlusion).
    int differing = 0;
    double sum = 0;
    for (int y = 0; y < still.height(); ++y)
      for (int x = 0; x < still.width(); ++x) {
        const QColor p = moving.pixelColor(x, y), q = still.pixelColor(x, y);
        const int d = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        differing += d > 24;
        sum += d;
      }
    const double pixels = double(still.width()) * still.height();
    // Here about 1% of the pixels; a view without the image light would differ in every
    // part pixel, one without the sky or the background in all the others.
    EXPECT_LT(differing, 0.03 * pixels) << c.what;
    EXPECT_LT(sum / pixels, 3) << c.what;
  }
}

// The image light taken away lights neither view any more: its parts go darker at rest and
// while the camera moves, and a new one lights them again.
TEST_F(InteractionQuality, TheImageLightTakenAwayLightsNeitherView) {
  fullQuality();
  // The middle of the left box on screen, and how bright it is in the frame shown now.
  const Vec4 clip = viewer->projectionMatrix() * viewer->viewMatrix() * Vec4{-0.3, 0, 0, 1};
  const QSize s = viewer->viewportSize();
  const QPoint at(int((clip.x / clip.w + 1) / 2 * s.width()), int((1 - clip.y / clip.w) / 2 * s.height()));
  auto brightness = [&] {
    const QImage img = win->grab();
    const QColor c = img.pixelColor(at * img.width() / std::max(1, s.width()));
    return c.red() + c.green() + c.blue();
  };
  auto restAndMoving = [&](const char* what) {
    const quint64 frames = viewer->fullQualityFrames();
    turn(0.0001);
    EXPECT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() > frames; }, 10000)) << what;
    const int rest = brightness();
    turn(0);
    EXPECT_TRUE(viewer->steppedDown()) << what;
    const int moving = brightness();
    EXPECT_TRUE(waitUntil([&] { return !viewer->steppedDown(); }, 10000)) << what;
    return std::pair{rest, moving};
  };
  const QString probe = paths::assetPath(QStringLiteral("env/studio_ibl.ktx"));
  viewer->setIndirectLight(probe, 30000);
  const auto lit = restAndMoving("with the image light");
  viewer->removeIndirectLight();
  for (const char* name : {"env", "movingEnv"})
    EXPECT_EQ(qvariant_cast<QObject*>(qvariant_cast<QObject*>(viewer->item()->property(name))->property("lightProbe")), nullptr)
        << name;
  const auto unlit = restAndMoving("without it");
  EXPECT_LT(unlit.first + 30, lit.first);
  EXPECT_LT(unlit.second + 30, lit.second);
  viewer->setIndirectLight(probe, 30000);
  const auto again = restAndMoving("with it again");
  EXPECT_NEAR(again.first, lit.first, 6);
  EXPECT_NEAR(again.second, lit.second, 6);
}

TEST_F(InteractionQuality, ACheapSceneIsLeftAsItIsAndQualityCanBeKeptWhileMoving) {
  // Nothing costly on: moving changes nothing.
  turn(0.3);
  EXPECT_FALSE(viewer->steppedDown());
  // Interaction quality off: the full passes stay while moving.
  fullQuality();
  viewer->setInteractionQuality(false);
  turn(0.6);
  EXPECT_FALSE(viewer->steppedDown());
  EXPECT_GT(aoStrength(), 0);
  // Switched off in the middle of a movement: the passes come back at once.
  viewer->setInteractionQuality(true);
  turn(0.9);
  ASSERT_TRUE(viewer->steppedDown());
  viewer->setInteractionQuality(false);
  EXPECT_FALSE(viewer->steppedDown());
  EXPECT_TRUE(msaa());
}

// A step not on screen yet is no rest, however long its frame takes (here a window taken off
// the screen, so that no frame comes at all): a drag's next steps may be held up behind it.
// The rest follows once a frame has shown it.
TEST_F(InteractionQuality, AStepNotYetOnScreenIsNoRest) {
  fullQuality();
  turn(0.3);
  ASSERT_TRUE(viewer->steppedDown());
  win->window()->hide();
  turn(0.6);  // no frame can show this one
  waitUntil([] { return false; }, 3 * Viewer::kRestDelayMs);
  EXPECT_TRUE(viewer->steppedDown());
  const quint64 before = viewer->fullQualityFrames();
  win->window()->show();
  EXPECT_TRUE(waitUntil([&] { return !viewer->steppedDown() && viewer->fullQualityFrames() > before; }, 10000));
}

TEST_F(InteractionQuality, NothingIsDrawnWhenNothingChanges) {
  fullQuality();
  FrameScheduler::instance().setPaused(true);  // no frames asked for on a timer
  const quint64 before = viewer->fullQualityFrames();
  turn(0.4);
  ASSERT_TRUE(waitUntil([&] { return viewer->fullQualityFrames() == before + 1; }, 10000));
  int frames = 0;
  ExposeCounter platform(win->window());
  auto c = QObject::connect(win->window(), &QQuickWindow::frameSwapped, win->window(), [&] { ++frames; });
  // A frame already on its way on a busy machine may still come out; then the view must fall
  // quiet (a viewer that kept drawing never would) and stay so.
  QElapsedTimer quiet;
  quiet.start();
  int seen = frames;
  ASSERT_TRUE(waitUntil([&] {
    if (frames != seen) seen = frames, quiet.restart();
    return quiet.elapsed() > 300;
  }, 5000)) << "frames keep coming at rest";
  EXPECT_LE(frames, 1 + platform.exposes);
  frames = 0;
  platform.exposes = 0;
  veltrisa::testing::waitUntil([] { return false; }, 3 * Viewer::kRestDelayMs + 300);
  QObject::disconnect(c);
  EXPECT_LE(frames, platform.exposes);
  EXPECT_EQ(viewer->fullQualityFrames(), before + 1);
}

// Each camera step costs one frame: what follows the camera (the sky's rays in the grading
// pass) is set with it, not just before the frame is synchronised, where it would ask for
// a second frame after every step, with nothing new in it.
TEST_F(InteractionQuality, EachCameraStepIsOneFrame) {
  fullQuality();
  viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));  // its rays follow the camera
  FrameScheduler::instance().setPaused(true);  // no frames asked for on a timer
  turn(0.1);
  std::atomic<int> frames{0};  // counted on the render thread
  auto c = QObject::connect(win->window(), &QQuickWindow::frameSwapped, win->window(), [&] { ++frames; }, Qt::DirectConnection);
  ASSERT_TRUE(waitUntil([&] { return frames > 0; }, 10000));
  constexpr int kSteps = 12;
  frames = 0;
  ExposeCounter platform(win->window());
  for (int k = 1; k <= kSteps; ++k) {
    const int before = frames.load();
    turn(0.1 + 0.05 * k);
    ASSERT_TRUE(waitUntil([&] { return frames > before; }, 10000));
    waitUntil([] { return false; }, 40);  // time for a frame asked for after it
  }
  QObject::disconnect(c);
  EXPECT_LE(frames.load(), kSteps + 2 + platform.exposes);
}

// A camera with no word of its movement's end rests after a few of its own step intervals
// without a step, within a floor and a ceiling.
TEST(RestDelayByCadence, AFewStepIntervalsWithoutAStepMakeARest) {
  struct Case {
    const char* what;
    std::vector<qint64> steps;  // ms
    int delay;
  } cases[] = {
      {"no step yet", {}, RestDelay::kLongestMs},
      {"a single step", {1000}, RestDelay::kLongestMs},
      {"two intervals: too few to tell a pace", {1000, 1020, 1040}, RestDelay::kLongestMs},
      {"steps a frame apart: the floor", {1000, 1020, 1040, 1060, 1080}, RestDelay::kShortestMs},
      {"steps 40 ms apart (a key's repeats)", {1000, 1040, 1080, 1120, 1160}, 100},
      {"steps 60 ms apart: the ceiling", {1000, 1060, 1120, 1180}, RestDelay::kLongestMs},
      {"the pace is the middle interval, not an odd one", {1000, 1040, 1080, 1090, 1130, 1170}, 100},
      {"only the latest intervals count", {0, 100, 200, 300, 400, 500, 530, 560, 590, 620, 650}, 75},
      {"a pause longer than the ceiling starts again", {1000, 1020, 1040, 1060, 1080, 1300}, RestDelay::kLongestMs},
      {"and the new movement finds its own pace", {1000, 1020, 1040, 1060, 1080, 1300, 1340, 1380, 1420}, 100},
  };
  for (const Case& c : cases) {
    RestDelay d;
    for (qint64 t : c.steps) d.step(t);
    EXPECT_EQ(d.ms(), c.delay) << c.what;
  }
}

// The viewer takes its rest delay from the camera's steps; parts arriving do not count as a pace.
TEST_F(InteractionQuality, StepsAtASteadyPaceRestSooner) {
  fullQuality();
  EXPECT_EQ(viewer->restDelayMs(), Viewer::kRestDelayMs);
  for (int i = 1; i <= 8; ++i) {
    turn(0.02 * i);
    waitUntil([] { return false; }, 10);
  }
  EXPECT_LT(viewer->restDelayMs(), Viewer::kRestDelayMs);
  EXPECT_GE(viewer->restDelayMs(), RestDelay::kShortestMs);
  ASSERT_TRUE(waitUntil([&] { return !viewer->steppedDown(); }, 10000));
  // A step long after: a movement of its own, with the full delay.
  waitUntil([] { return false; }, Viewer::kRestDelayMs + 50);
  turn(0.5);
  EXPECT_EQ(viewer->restDelayMs(), Viewer::kRestDelayMs);
}

// The scheduler's ticks leave a window alone while its last frame is being drawn: that frame
// comes anyway, and another asked for meanwhile would only repaint the same picture ahead of
// the next change, with the UI thread waiting to synchronise it.
// A file of a closed box and, in front of it, an open sheet wider than the box (drawn on
// both faces), seen from behind: around the box, the sheet shows its inner face.
TEST(SheetsWhileMoving, TheInnerFaceOfASheetOverClosedPartsWaitsForTheCameraToRest) {
  FrameScheduler::instance().resetForTesting();
  QTemporaryDir dir;
  MeshFile file = fixtures::boxFile({{QStringLiteral("core"), {0, 0, 0}, {0.3, 0.3, 0.3}, {0.9, 0.2, 0.2, 1}}});
  MeshNode sheet;
  sheet.name = QStringLiteral("sheet");
  // Finely divided, as the sheet muscles are: it holds more triangles than the box.
  MeshPrimitive quad;
  const float z = 0.5f, h = 0.6f;
  const int n = 20;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      quad.vertices.insert(quad.vertices.end(), {-h + 2 * h * float(i) / n, -h + 2 * h * float(j) / n, z, 0, 0, 1});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const quint32 a = quint32(j * (n + 1) + i), b = a + 1, c = a + quint32(n + 1) + 1, d = a + quint32(n + 1);
      quad.indices.insert(quad.indices.end(), {a, b, c, a, c, d});
    }
  quad.boundsMin = {-h, -h, z};
  quad.boundsMax = {h, h, z};
  quad.material.baseColor = {0.2, 0.9, 0.3, 1};
  quad.material.metallic = 0;
  quad.material.roughness = 0.6;
  quad.material.doubleSided = true;
  quad.material.emissive = {0.2, 0.9, 0.3};  // seen whichever way it faces the light
  sheet.primitives.push_back(quad);
  file.nodes.push_back(sheet);
  const QString path = dir.filePath(QStringLiteral("sheet.glb"));
  ASSERT_TRUE(fixtures::writeFile(path, writeGlb(file)));

  SceneWindow win;
  ViewerOptions o;
  o.key = QStringLiteral("sheets");
  o.eye = {0, 0, -2.5};
  Viewer* viewer = Viewer::create(win.host(), o, win.host());
  ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
  viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0, 0, 1}});
  auto f = viewer->loadAsset(path, true);
  ASSERT_TRUE(veltrisa::testing::waitFor(f));
  const Entity core = viewer->entitiesOf(f.result()).front();

  // Above the box, within the sheet; and a corner, background only.
  const QPoint margin(120, 95), corner(4, 4), centre(120, 160);
  auto sheetShows = [&](const QImage& img) {
    const QColor m = img.pixelColor(margin), bg = img.pixelColor(corner);
    return std::abs(m.red() - bg.red()) + std::abs(m.green() - bg.green()) + std::abs(m.blue() - bg.blue()) > 40;
  };
  // A grab takes the frame at once: what the viewer queued for the next frame is done first.
  auto grabNow = [&] {
    QCoreApplication::processEvents();
    return win.grab();
  };
  auto stepAndGrab = [&](double x) {
    viewer->lookAt({x, 0, -2.5}, {0, 0, 0});
    return grabNow();
  };
  ASSERT_TRUE(waitUntil([&] { return viewer->drawCount() > 0 && !viewer->cameraMoving(); }));
  const QImage rest = win.grab();
  ASSERT_TRUE(sheetShows(rest));

  // Moving: the inner face waits; the box is drawn as ever.
  const QImage moving = stepAndGrab(0.01);
  EXPECT_FALSE(sheetShows(moving));
  EXPECT_EQ(moving.pixelColor(centre), rest.pixelColor(centre));

  // At rest again, both faces.
  ASSERT_TRUE(waitUntil([&] { return !viewer->cameraMoving(); }, 10000));
  EXPECT_TRUE(sheetShows(win.grab()));

  // With a part of the file hidden, the inner face may show in full: both faces while moving.
  viewer->removeFromScene(core);
  EXPECT_TRUE(sheetShows(stepAndGrab(0.02)));
  viewer->addToScene(core);
  EXPECT_FALSE(sheetShows(stepAndGrab(0.03)));

  // Nor from close by, here from within the file: just behind the sheet, at its inner face.
  viewer->lookAt({0, 0, 0.38}, {0, 0, 1});
  viewer->lookAt({0, 0, 0.4}, {0, 0, 1});
  const QImage inside = grabNow();
  const QColor ahead = inside.pixelColor(centre), bg = rest.pixelColor(corner);
  EXPECT_GT(std::abs(ahead.red() - bg.red()) + std::abs(ahead.green() - bg.green()) + std::abs(ahead.blue() - bg.blue()), 40);
  FrameScheduler::instance().resetForTesting();
}

TEST(FrameSchedulerTicks, AWindowStillDrawingItsFrameIsNotAskedForAnother) {
  auto& s = FrameScheduler::instance();
  s.resetForTesting();
  QQuickWindow w;  // never shown: its frames are played here by its signals
  s.attachWindow(&w);
  ASSERT_TRUE(s.running());
  // Waits for n more ticks and says how many of them left the window alone.
  auto skippedOver = [&](quint64 n) {
    const quint64 ticks = s.ticks(), skipped = s.ticksSkippedInFlight();
    EXPECT_TRUE(waitUntil([&] { return s.ticks() >= ticks + n; }, 5000));
    return std::pair{s.ticks() - ticks, s.ticksSkippedInFlight() - skipped};
  };
  EXPECT_EQ(skippedOver(3).second, 0u);  // no frame on its way: every tick asks for one
  emit w.beforeSynchronizing();          // a frame is synchronised and being drawn
  const auto [ticks, skipped] = skippedOver(3);
  EXPECT_EQ(skipped, ticks);
  emit w.frameSwapped();  // and shown
  EXPECT_EQ(skippedOver(3).second, 0u);
  // A frame that never reports being shown holds the ticks back for a while only.
  emit w.beforeSynchronizing();
  waitUntil([] { return false; }, int(FrameScheduler::kInFlightLimitMs) + 100);
  EXPECT_EQ(skippedOver(3).second, 0u);
  s.detachWindow(&w);
}

}  // namespace
}  // namespace veltrisa::render
