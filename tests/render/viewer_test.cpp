// The renderer layer on a real view: assets, entities, layers, camera matrices, picking.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "platform/files/paths.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::SceneWindow;

struct ViewerFixture : ::testing::Test {
  QTemporaryDir dir;
  QString twoBoxes;
  std::unique_ptr<SceneWindow> win;
  Viewer* viewer = nullptr;
  void SetUp() override {
    twoBoxes = dir.filePath(QStringLiteral("two.glb"));
    ASSERT_TRUE(fixtures::writeBoxes(twoBoxes, {{QStringLiteral("left_box"), {-0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.9, 0.2, 0.2, 1}},
                                                 {QStringLiteral("right_box"), {0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.2, 0.3, 0.9, 1}}}));
    win = std::make_unique<SceneWindow>();
    ViewerOptions o;
    o.key = QStringLiteral("test");
    o.clearColor = {float(srgbToLinear(228 / 255.0)), float(srgbToLinear(224 / 255.0)), float(srgbToLinear(218 / 255.0)), 1};
    o.eye = {0, 0, 2.5};
    viewer = Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return viewer->ready(); }));
    viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0.5, -0.8, -0.7}.normalized()});
  }
  AssetId load(const QString& path) {
    auto f = viewer->loadAsset(path, true);
    EXPECT_TRUE(veltrisa::testing::waitFor(f));
    return f.result();
  }
};

TEST_F(ViewerFixture, EntitiesComeInFileOrderWithNamesBoxesAndMaterials) {
  const AssetId a = load(twoBoxes);
  const auto es = viewer->entitiesOf(a);
  ASSERT_EQ(es.size(), 2u);
  EXPECT_EQ(viewer->nameOf(es[0]), QStringLiteral("left_box"));
  EXPECT_EQ(viewer->nameOf(es[1]), QStringLiteral("right_box"));
  EXPECT_TRUE(viewer->isRenderable(es[0]));
  const auto box = viewer->localBox(es[0]);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->centre.x, -0.3, 1e-6);
  EXPECT_NEAR(box->halfExtent.y, 0.2, 1e-6);
  MaterialInstance* m = viewer->materialOf(es[1]);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->param(QStringLiteral("baseColorFactor"))->z(), 0.9, 1e-6);
}

TEST_F(ViewerFixture, CorruptAndMissingFilesFailTheLoadWithAReason) {
  QFile bad(dir.filePath(QStringLiteral("bad.glb")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray("glTF\x02\x00\x00\x00garbage-garbage-garbage", 31));
  bad.close();
  for (const QString& path : {bad.fileName(), dir.filePath(QStringLiteral("none.glb"))}) {
    auto f = viewer->loadAsset(path, true);
    ASSERT_TRUE(veltrisa::testing::waitFor(f));
    bool failed = false;
    try {
      f.waitForFinished();
      (void)f.result();
    } catch (const std::exception& e) {
      failed = true;
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
    EXPECT_TRUE(failed) << path.toStdString();
  }
  EXPECT_EQ(viewer->assetCount(), 0);
}

TEST_F(ViewerFixture, FilesReadAheadAreBuiltWhenLoadedAndFailTheSameWay) {
  const QString missing = dir.filePath(QStringLiteral("none.glb"));
  viewer->prefetchAsset(twoBoxes);
  viewer->prefetchAsset(QUrl::fromLocalFile(missing).toString());
  EXPECT_EQ(viewer->assetCount(), 0);  // read ahead, not built
  const AssetId a = load(QUrl::fromLocalFile(twoBoxes).toString());
  EXPECT_EQ(viewer->entitiesOf(a).size(), 2u);
  auto f = viewer->loadAsset(missing, true);
  ASSERT_TRUE(veltrisa::testing::waitFor(f));
  EXPECT_THROW((void)f.result(), std::exception);
  // A second load of the same file reads it again.
  EXPECT_EQ(viewer->entitiesOf(load(twoBoxes)).size(), 2u);
  EXPECT_EQ(viewer->assetCount(), 2);
}

TEST_F(ViewerFixture, ProjectionGivesTheHalfAngleTangentsAndTheViewInvertsTheCamera) {
  viewer->lookAt({1, 2, 3}, {0, 0.5, 0});
  const Mat4 p = viewer->projectionMatrix();
  const QSize s = viewer->viewportSize();
  EXPECT_NEAR(1 / std::abs(p.at(1, 1)), std::tan(viewer->verticalFov() / 2), 1e-12);
  EXPECT_NEAR(1 / std::abs(p.at(0, 0)), std::tan(viewer->verticalFov() / 2) * s.width() / s.height(), 1e-12);
  const Mat4 vm = viewer->viewMatrix() * viewer->cameraModelMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(vm.m[i], Mat4::identity().m[i], 1e-12);
  EXPECT_EQ(viewer->cameraModelMatrix().translation(), (Vec3{1, 2, 3}));
  // The target lies straight ahead: view space (0, 0, -distance).
  const Vec3 t = viewer->viewMatrix().transformPoint({0, 0.5, 0});
  EXPECT_NEAR(t.x, 0, 1e-12);
  EXPECT_NEAR(t.y, 0, 1e-12);
  EXPECT_NEAR(t.z, -std::sqrt(1 + 2.25 + 9), 1e-12);
}

TEST_F(ViewerFixture, APickedDepthUnprojectsOntoThePart) {
  const AssetId a = load(twoBoxes);
  const Entity right = viewer->entitiesOf(a)[1];
  // Project the centre of the right box's front face to a pixel, pick there.
  const Mat4 pv = viewer->projectionMatrix() * viewer->viewMatrix();
  const QSize s = viewer->viewportSize();
  const Vec4 clip = pv * Vec4{0.3, 0.05, 0.2, 1};
  const int px = int(std::lround((clip.x / clip.w + 1) / 2 * s.width()));
  const int pyTop = int(std::lround((1 - clip.y / clip.w) / 2 * s.height()));
  std::optional<PickAnswer> got;
  viewer->pick(px, s.height() - pyTop, [&](PickAnswer a) { got = a; });
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->entity, right);
  const Mat4 inv = *pv.inverted();
  const Vec4 w = inv * Vec4{2 * got->x / s.width() - 1, 1 - 2 * got->y / s.height(), 2 * got->depth - 1, 1};
  EXPECT_NEAR(w.x / w.w, 0.3, 0.02);
  EXPECT_NEAR(w.y / w.w, 0.05, 0.02);
  EXPECT_NEAR(w.z / w.w, 0.2, 1e-3);
}

TEST_F(ViewerFixture, LayersAndSceneMembershipDecideWhatIsDrawnAndPicked) {
  const AssetId a = load(twoBoxes);
  const Entity left = viewer->entitiesOf(a)[0];
  viewer->setLayer(left, 2);
  EXPECT_TRUE(viewer->isDrawn(left));
  viewer->setLayerEnabled(2, false);
  EXPECT_FALSE(viewer->isDrawn(left));
  viewer->setLayerEnabled(2, true);
  viewer->removeFromScene(left);
  EXPECT_FALSE(viewer->isDrawn(left));
  // Nothing is picked where the removed box was.
  const Mat4 pv = viewer->projectionMatrix() * viewer->viewMatrix();
  const QSize s = viewer->viewportSize();
  const Vec4 clip = pv * Vec4{-0.3, 0, 0.2, 1};
  const int px = int(std::lround((clip.x / clip.w + 1) / 2 * s.width()));
  const int py = int(std::lround((clip.y / clip.w + 1) / 2 * s.height()));
  std::optional<PickAnswer> got;
  viewer->pick(px, py, [&](PickAnswer ans) { got = ans; });
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->entity, 0u);
  viewer->addToScene(left);
  EXPECT_TRUE(viewer->isDrawn(left));
}

TEST_F(ViewerFixture, TheLightBackgroundReachesTheScreenAsItsSrgbColour) {
  const QImage img = win->grab();
  const QColor c = img.pixelColor(3, 3);
  EXPECT_NEAR(c.red(), 228, 2);
  EXPECT_NEAR(c.green(), 224, 2);
  EXPECT_NEAR(c.blue(), 218, 2);
  viewer->setColorGrading(ColorGrading{ToneMapper::agx, 0.8, 1.1, 1.1});
  const QColor g = win->grab().pixelColor(3, 3);
  EXPECT_NEAR(g.red(), 228, 2);
  EXPECT_NEAR(g.blue(), 218, 2);
}

// The grading pass leaves the background as the view would draw it without the pass: the
// sky it draws itself from the cube map matches the view's own sky wherever the camera
// looks, while the parts are graded. Grading off and on again grades again.
TEST_F(ViewerFixture, UnderGradingTheSkyIsTheViewsOwnWhereverTheCameraLooks) {
  load(twoBoxes);
  viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));
  const QSize size = win->window()->size();
  const std::vector<QPoint> sky = {{3, 3}, {size.width() - 4, 3}, {size.width() / 2, 5}, {3, size.height() - 4},
                                   {size.width() - 4, size.height() / 2}, {size.width() / 2, size.height() - 4}};
  const QPoint box(size.width() * 3 / 10, size.height() / 2);
  auto pixels = [&](const std::vector<QPoint>& at) {
    const QImage img = win->grab();
    std::vector<QColor> out;
    for (const QPoint& p : at) out.push_back(img.pixelColor(p));
    return out;
  };
  // The cube map comes in on its own time: the sky is there once the corner is not black.
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return pixels({{3, 3}})[0].red() > 4; }, 10000));
  for (const Vec3 eye : {Vec3{0, 0, 2.5}, Vec3{2.2, 0.9, 0.6}, Vec3{-0.4, -2.3, 1.0}}) {
    viewer->lookAt(eye, {0, 0, 0});
    viewer->setColorGrading(std::nullopt);
    const auto plain = pixels(sky);
    viewer->setColorGrading(ColorGrading{ToneMapper::agx, 0.8, 1.1, 1.1});
    const auto graded = pixels(sky);
    for (size_t k = 0; k < sky.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "eye " << eye.x << "," << eye.y << "," << eye.z << " pixel " << k);
      EXPECT_NEAR(graded[k].red(), plain[k].red(), 2);
      EXPECT_NEAR(graded[k].green(), plain[k].green(), 2);
      EXPECT_NEAR(graded[k].blue(), plain[k].blue(), 2);
    }
  }
  viewer->lookAt({0, 0, 2.5}, {0, 0, 0});
  const QColor graded = pixels({box})[0];
  viewer->setColorGrading(std::nullopt);
  const QColor plain = pixels({box})[0];
  EXPECT_GT(std::abs(graded.red() - plain.red()) + std::abs(graded.green() - plain.green()), 20) << "the box is graded";
  viewer->setColorGrading(ColorGrading{ToneMapper::agx, 0.8, 1.1, 1.1});
  const QColor again = pixels({box})[0];
  EXPECT_NEAR(again.red(), graded.red(), 2);
  EXPECT_NEAR(again.green(), graded.green(), 2);
}

// A sky with every face its own, and each face in four quarters: the grading pass finds the
// face and the place in it along each ray as the view's own sky does. A sky file it cannot
// read leaves a plain background, and the parts are still graded.
TEST_F(ViewerFixture, UnderGradingEveryFaceOfTheSkyLiesWhereTheViewDrawsIt) {
  constexpr int side = 16;
  QByteArray ktx("\xAB\x4B\x54\x58\x20\x31\x31\xBB\x0D\x0A\x1A\x0A", 12);
  auto word = [&ktx](quint32 v) { ktx.append(reinterpret_cast<const char*>(&v), 4); };
  for (quint32 v : {0x04030201u, 0x1401u, 1u, 0x1908u, 0x8058u, 0x1908u, quint32(side), quint32(side), 0u, 0u, 6u, 1u, 0u}) word(v);
  word(side * side * 4);
  for (int f = 0; f < 6; ++f)
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i)
        for (int c : {30 + f * 40, i < side / 2 ? 40 : 200, j < side / 2 ? 40 : 200, 255}) ktx.append(char(c));
  QFile file(dir.filePath(QStringLiteral("faces.ktx")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ktx);
  file.close();
  viewer->setSkybox(file.fileName());
  const QSize size = win->window()->size();
  // Well inside each quarter of the face ahead (a fifth of the way to its edges).
  const int dx = int(std::lround(size.width() / 2 * 0.2 / (std::tan(22.5 * M_PI / 180) * size.width() / size.height())));
  const int dy = int(std::lround(size.height() / 2 * 0.2 / std::tan(22.5 * M_PI / 180)));
  const QPoint c(size.width() / 2, size.height() / 2);
  const std::vector<QPoint> at = {c + QPoint(-dx, -dy), c + QPoint(dx, -dy), c + QPoint(-dx, dy), c + QPoint(dx, dy)};
  auto pixels = [&] {
    const QImage img = win->grab();
    std::vector<QColor> out;
    for (const QPoint& p : at) out.push_back(img.pixelColor(p));
    return out;
  };
  // The view's own sky comes in on its own time.
  viewer->setColorGrading(std::nullopt);
  viewer->lookAt({0, 0, 10}, {0, 0, 9});
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return pixels()[0].green() > 20; }, 10000));
  const std::vector<std::pair<Vec3, Vec3>> looks = {{{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
                                                    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}}};
  std::set<int> faces;
  for (const auto& [ahead, up] : looks) {
    const Vec3 eye{0, 0, 10};
    viewer->lookAt(eye, eye + ahead, up);
    viewer->setColorGrading(std::nullopt);
    const auto plain = pixels();
    viewer->setColorGrading(ColorGrading{ToneMapper::agx, 0.8, 1.1, 1.1});
    const auto graded = pixels();
    faces.insert(plain[0].red());
    for (size_t k = 0; k < at.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "looking along " << ahead.x << "," << ahead.y << "," << ahead.z << " pixel " << k);
      EXPECT_NEAR(graded[k].red(), plain[k].red(), 3);
      EXPECT_NEAR(graded[k].green(), plain[k].green(), 3);
      EXPECT_NEAR(graded[k].blue(), plain[k].blue(), 3);
    }
  }
  EXPECT_EQ(faces.size(), 6u) << "each look meets a face of its own";
  // Not a cube map the pass can read: a plain background, and the view still graded.
  QFile broken(dir.filePath(QStringLiteral("broken.ktx")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(ktx.left(100));
  broken.close();
  viewer->setSkybox(broken.fileName());
  viewer->lookAt({0, 0, 10}, {0, 0, 9});
  for (const QColor& p : pixels()) EXPECT_LE(p.red() + p.green() + p.blue(), 6);
}

// Each tone mapper is a pass of its own, with and without the sky and the edge blend: every
// one of them is built and grades. The middle of a box comes out the same from the four
// passes of a tone mapper (no sky or edge reaches it), differently from the ungraded view,
// and differently for each tone mapper.
TEST_F(ViewerFixture, EveryToneMapperGradesWithAndWithoutTheSkyAndTheEdgeBlend) {
  load(twoBoxes);
  const QPoint box(win->window()->width() * 3 / 10, win->window()->height() / 2);
  auto boxPixel = [&] { return win->grab().pixelColor(box); };
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  const QColor plain = boxPixel();
  const std::vector<ToneMapper> mappers = {ToneMapper::agx,    ToneMapper::aces,       ToneMapper::acesLegacy,
                                           ToneMapper::filmic, ToneMapper::pbrNeutral, ToneMapper::linear};
  std::vector<QColor> first(mappers.size());
  for (const bool sky : {false, true}) {
    if (sky) viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));
    for (const bool edge : {false, true}) {
      viewer->setAntiAliasing({false, edge, false});
      for (size_t k = 0; k < mappers.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "tone mapper " << k << " sky " << sky << " edge blend " << edge);
        viewer->setColorGrading(ColorGrading{mappers[k], 1.2, 1.1, 1.1});  // bright enough to tell them apart
        const QColor c = boxPixel();
        if (!sky && !edge) {
          first[k] = c;
          EXPECT_FALSE(near(c, plain)) << "graded";
        } else {
          EXPECT_TRUE(near(c, first[k])) << c.name().toStdString() << " against " << first[k].name().toStdString();
        }
      }
    }
  }
  for (size_t a = 0; a < mappers.size(); ++a)
    for (size_t b = a + 1; b < mappers.size(); ++b) EXPECT_FALSE(near(first[a], first[b])) << a << " and " << b;
}

// The neutral grade (the linear mapper, no exposure, contrast or saturation) looks the
// scene up in the grading table and gives back what the view draws without a grading pass,
// away from the parts' edges: the table's layout and the shader's lookup agree.
TEST_F(ViewerFixture, TheNeutralGradeDrawsTheUngradedPicture) {
  load(twoBoxes);
  const QImage plain = win->grab();
  viewer->setColorGrading(ColorGrading{ToneMapper::linear, 0, 1, 1});
  const QImage graded = win->grab();
  ASSERT_EQ(plain.size(), graded.size());
  auto apart = [](const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
  };
  int worst = 0, parts = 0;
  for (int y = 1; y + 1 < plain.height(); y += 3)
    for (int x = 1; x + 1 < plain.width(); x += 3) {
      const QColor a = plain.pixelColor(x, y);
      bool edge = false;
      for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        edge = edge || apart(a, plain.pixelColor(QPoint(x, y) + d)) > 8;
      if (edge) continue;
      if (apart(a, plain.pixelColor(0, 0)) > 8) ++parts;  // not the background
      worst = std::max(worst, apart(a, graded.pixelColor(x, y)));
    }
  EXPECT_GT(parts, 50) << "the boxes are in the picture";
  EXPECT_LE(worst, 3);
}

// The grading pass covers only where the parts' bounds fall on screen, and the background
// around them is drawn without it: the window is the same as with the pass over all of it,
// with the sky and without, with the edge blend, as the camera and the parts move. With the
// eye within a part's bounds the pass covers the whole view; with nothing drawn, none of it,
// and the parts shown again are drawn at once.
TEST_F(ViewerFixture, TheGradingPassCoversWhereThePartsAreAndTheWindowIsTheSame) {
  const AssetId a = load(twoBoxes);
  const auto boxes = viewer->entitiesOf(a);
  ASSERT_EQ(boxes.size(), 2u);
  viewer->setColorGrading(ColorGrading{ToneMapper::agx, 1.2, 1.1, 1.1});
  // The most two pictures differ away from the parts' edges: a part's edge pixel is graded
  // where the view holds the least coverage of it, and which of two neighbours holds that
  // may differ in the last bit of where the pass samples the view.
  auto apart = [](const QColor& p, const QColor& q) {
    return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
  };
  // What the viewer catches up with before the next frame (the merged draws).
  auto settle = [] { veltrisa::testing::waitUntil([] { return false; }, 50); };
  auto worstApart = [&] {
    viewer->setGradedAreaFollowsParts(true);
    const QImage limited = win->grab();
    const QVector4D area = viewer->gradedArea();
    viewer->setGradedAreaFollowsParts(false);
    const QImage whole = win->grab();
    viewer->setGradedAreaFollowsParts(true);
    int worst = 0;
    for (int y = 1; y + 1 < whole.height(); ++y)
      for (int x = 1; x + 1 < whole.width(); ++x) {
        const QColor q = whole.pixelColor(x, y);
        bool edge = false;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
          edge = edge || apart(q, whole.pixelColor(QPoint(x, y) + d)) > 3;
        if (!edge) worst = std::max(worst, apart(limited.pixelColor(x, y), q));
      }
    return std::make_pair(worst, area);
  };
  const Mat4 left = viewer->localTransform(boxes[0]);
  for (const bool sky : {false, true}) {
    if (sky) viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));
    for (const bool edge : {false, true}) {
      viewer->setAntiAliasing({false, edge, false});
      SCOPED_TRACE(::testing::Message() << "sky " << sky << " edge blend " << edge);
      viewer->lookAt({0.4, 0.3, 3.5}, {0, 0, 0});
      auto [worst, area] = worstApart();
      EXPECT_LE(worst, 1);
      EXPECT_GT(area.x(), 0.1f);  // the two boxes, small in the middle
      EXPECT_LT(area.z(), 0.8f);
      EXPECT_LT(area.w(), 0.6f);
      // A box moved off to the side widens it.
      viewer->setLocalTransform(boxes[0], Mat4::translate({-1.2, 0.4, 0}) * left);
      settle();
      std::tie(worst, area) = worstApart();
      EXPECT_LE(worst, 1);
      EXPECT_LT(area.x(), 0.1f);
      viewer->setLocalTransform(boxes[0], left);
      settle();
      // The eye within a box: all of the view.
      viewer->lookAt({0.3, 0, 0.05}, {0.3, 0, -1});
      std::tie(worst, area) = worstApart();
      EXPECT_LE(worst, 1);
      EXPECT_EQ(area, QVector4D(0, 0, 1, 1));
    }
  }
  viewer->lookAt({0, 0, 2.5}, {0, 0, 0});
  for (Entity e : boxes) viewer->removeFromScene(e);
  settle();
  auto [worst, area] = worstApart();
  EXPECT_LE(worst, 1);
  EXPECT_LE(area.z() * area.w() * float(viewer->viewportSize().width() * viewer->viewportSize().height()), 9.01f);
  // Shown again, they are drawn at once.
  for (Entity e : boxes) viewer->addToScene(e);
  settle();
  std::tie(worst, area) = worstApart();
  EXPECT_LE(worst, 1);
  EXPECT_GT(area.z(), 0.3f);
}

// A held view shows its placeholder instead of 3D frames until it is released, or until
// the longest hold has passed.
TEST_F(ViewerFixture, HeldFramesShowThePlaceholderUntilReleasedOrTheHoldEnds) {
  load(twoBoxes);
  const QPoint box(win->window()->width() * 3 / 10, win->window()->height() / 2);  // the left box, red
  auto redAtBox = [&] {
    const QColor c = win->grab().pixelColor(box);
    return c.red() > c.blue() + 60;
  };
  ASSERT_TRUE(redAtBox());
  viewer->holdFrames(60000);
  EXPECT_TRUE(viewer->framesHeld());
  EXPECT_FALSE(redAtBox());
  viewer->releaseFrames();
  EXPECT_FALSE(viewer->framesHeld());
  EXPECT_TRUE(redAtBox());
  viewer->holdFrames(200);
  EXPECT_FALSE(redAtBox());
  EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return !viewer->framesHeld(); }, 5000));
  EXPECT_TRUE(redAtBox());
  // Rendering switched off and on again during a hold stays held.
  viewer->holdFrames(60000);
  viewer->setRendering(false);
  viewer->setRendering(true);
  EXPECT_FALSE(redAtBox());
  viewer->releaseFrames();
  EXPECT_TRUE(redAtBox());
}

// The first hold draws the warm-up scene once behind the placeholder, then drops it; a
// warm-up file that does not read leaves the hold as it is.
TEST_F(ViewerFixture, TheFirstHoldDrawsTheWarmUpSceneUnseenAndDropsIt) {
  for (const QString& warmUp : {twoBoxes, dir.filePath(QStringLiteral("none.glb"))}) {
    SCOPED_TRACE(warmUp.toStdString());
    SceneWindow w;
    ViewerOptions o;
    o.key = QStringLiteral("warm-up");
    o.eye = {0, 0, 2.5};
    o.warmUpModel = warmUp;
    Viewer* v = Viewer::create(w.host(), o, w.host());
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return v->ready(); }));
    v->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0.5, -0.8, -0.7}.normalized()});
    const QPoint box(w.window()->width() * 3 / 10, w.window()->height() / 2);
    auto redAtBox = [&] {
      const QColor c = w.grab().pixelColor(box);
      return c.red() > c.blue() + 60;
    };
    v->holdFrames(60000);
    EXPECT_FALSE(redAtBox());  // the boxes are drawn, but behind the placeholder
    EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return v->drawnTriangles() == 0; }, 5000));
    EXPECT_TRUE(v->framesHeld());
    v->releaseFrames();
    EXPECT_FALSE(redAtBox());  // gone with the warm-up
    // A later hold draws no warm-up again, and the parts show once it is released.
    v->holdFrames(60000);
    auto f = v->loadAsset(twoBoxes, true);
    ASSERT_TRUE(veltrisa::testing::waitFor(f));
    EXPECT_GT(v->drawnTriangles(), 0);
    EXPECT_FALSE(redAtBox());
    v->releaseFrames();
    EXPECT_TRUE(redAtBox());
    v->teardown();
  }
}

TEST_F(ViewerFixture, AfterTeardownPicksAreNeverAnsweredAndDestroysDoNothing) {
  const AssetId a = load(twoBoxes);
  viewer->teardown();
  EXPECT_FALSE(viewer->active());
  bool answered = false;
  viewer->pick(10, 10, [&](PickAnswer) { answered = true; });
  veltrisa::testing::waitUntil([] { return false; }, 100);
  EXPECT_FALSE(answered);
  viewer->destroyAsset(a);
  EXPECT_TRUE(viewer->hasAsset(a));
}

}  // namespace
}  // namespace veltrisa::render
