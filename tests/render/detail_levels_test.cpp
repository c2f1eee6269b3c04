// Coarser levels of the parts' meshes: made from the full mesh, chosen by the size of their
// error on screen, never used for picking, and never drawn for a part asked for in full.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "platform/files/paths.h"
#include "platform/render/detail_levels.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::SceneWindow;
using veltrisa::testing::waitUntil;

// A finely divided sphere: many triangles over a smooth surface.
MeshPrimitive sphere(int rings, double radius) {
  MeshPrimitive p;
  const double pi = std::acos(-1.0);
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= 2 * rings; ++s) {
      const double th = pi * r / rings, ph = pi * s / rings;
      const Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
      for (double v : {n.x * radius, n.y * radius, n.z * radius, n.x, n.y, n.z}) p.vertices.push_back(float(v));
    }
  const int row = 2 * rings + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < 2 * rings; ++s) {
      const quint32 a = quint32(r * row + s), b = a + 1, c = a + quint32(row), d = c + 1;
      p.indices.insert(p.indices.end(), {a, c, b, b, c, d});
    }
  p.boundsMin = {-radius, -radius, -radius};
  p.boundsMax = {radius, radius, radius};
  return p;
}

TEST(DetailLevels, EachLevelIsASmallerCompactMeshWithAGrowingError) {
  const MeshPrimitive full = sphere(80, 0.1);
  const auto levels = makeDetailLevels(full);
  ASSERT_EQ(levels.size(), 2u);
  std::size_t previous = full.indices.size();
  double previousError = 0;
  for (const DetailLevel& l : levels) {
    EXPECT_LT(l.mesh.indices.size() * 3, previous * 2);
    EXPECT_EQ(l.mesh.indices.size() % 3, 0u);
    EXPECT_GE(l.worldError, previousError);
    EXPECT_LT(l.worldError, 0.1 * 0.2);  // within a fifth of the radius
    for (quint32 i : l.mesh.indices) ASSERT_LT(int(i), l.mesh.vertexCount());
    // Every kept vertex lies on the sphere (the vertices are the full mesh's own).
    for (int v = 0; v < l.mesh.vertexCount(); ++v) {
      const float* x = &l.mesh.vertices[std::size_t(v) * 6];
      EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 0.1, 1e-5);
    }
    EXPECT_EQ(l.mesh.boundsMax, full.boundsMax);
    previous = l.mesh.indices.size();
    previousError = l.worldError;
  }
  // Small meshes and broken index lists are drawn as they are.
  EXPECT_TRUE(makeDetailLevels(sphere(8, 0.1)).empty());
  MeshPrimitive broken = full;
  broken.indices[5] = quint32(full.vertexCount() + 7);
  EXPECT_TRUE(makeDetailLevels(broken).empty());
}

TEST(DetailLevels, TheLevelFollowsTheErrorOnScreen) {
  const std::vector<double> errors{0.001, 0.004};  // metres
  const double fov = 0.785398, h = 800;
  struct Case {
    double distance, maxPixels, scale;
    int level;
  } cases[] = {
      {0.5, 0.5, 1, 0},    // close: 1 mm spans ~1.9 px
      {2.5, 0.5, 1, 1},    // 1 mm spans 0.39 px, 4 mm 1.5 px
      {2.5, 2.0, 1, 2},    // moving allows 2 px
      {2.5, 2.0, 3, 1},    // scaled up three times: 1.2 px and 4.6 px
      {0.0, 100, 1, 0},    // the eye inside the part
      {-1, 100, 1, 0},
      {NAN, 100, 1, 0},
      {INFINITY, 100, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseDetailLevel(errors, c.scale, c.distance, h, fov, c.maxPixels), c.level)
        << c.distance << " " << c.maxPixels << " " << c.scale;
  EXPECT_EQ(chooseDetailLevel({}, 1, 10, h, fov, 5), 0);
  EXPECT_EQ(chooseDetailLevel(errors, 1, 10, 0, fov, 5), 0);
}

// The bundled arm with its coarser levels, seen from afar.
struct DetailScene : ::testing::Test {
  std::unique_ptr<SceneWindow> win;
  Viewer* viewer = nullptr;
  AssetId asset = 0;
  void SetUp() override {
    FrameScheduler::instance().resetForTesting();
    win = std::make_unique<SceneWindow>(320, 480);
    ViewerOptions o;
    o.key = QStringLiteral("detail");
    o.eye = {0, 0, 3};
    o.clearColor = {1, 1, 1, 1};
    viewer = Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
    viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0.3, -0.5, -0.8}.normalized()});
    auto loaded = viewer->loadAssetNow(paths::assetPath(QStringLiteral("model/upper_limb.glb")), true);
    ASSERT_TRUE(std::holds_alternative<AssetId>(loaded));
    asset = std::get<AssetId>(loaded);
    ASSERT_TRUE(waitUntil([&] { return viewer->hasDetailLevels(asset); }, 60000));
    // Frame the arm's bounds.
    Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (Entity e : viewer->entitiesOf(asset))
      if (auto b = viewer->localBox(e)) {
        const Mat4 w = viewer->worldTransform(e);
        for (int k = 0; k < 8; ++k) {
          const Vec3 c = b->centre + Vec3{(k & 1 ? 1 : -1) * b->halfExtent.x, (k & 2 ? 1 : -1) * b->halfExtent.y,
                                          (k & 4 ? 1 : -1) * b->halfExtent.z};
          const Vec3 p = w.transformPoint(c);
          lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
          hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
      }
    centre = (lo + hi) * 0.5;
    extent = (hi - lo).length();
    viewer->lookAt(centre + Vec3{0, 0, extent * 1.6}, centre);
    waitRest();
  }
  void TearDown() override { FrameScheduler::instance().resetForTesting(); }
  void waitRest() { waitUntil([] { return false; }, Viewer::kRestDelayMs * 3); }
  std::vector<Entity> withLevels() const {
    std::vector<Entity> out;
    for (Entity e : viewer->entitiesOf(asset))
      if (viewer->detailLevelCount(e) > 0) out.push_back(e);
    return out;
  }
  Vec3 centre;
  double extent = 1;
};

PickAnswer pickAt(Viewer* v, int x, int y) {
  std::optional<PickAnswer> got;
  v->pick(x, y, [&](PickAnswer a) { got = a; });
  waitUntil([&] { return got.has_value(); }, 10000);
  return got.value_or(PickAnswer{});
}

double meanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return 255;
  double sum = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * x.width() * x.height());
}

TEST_F(DetailScene, FarPartsDrawACoarserLevelThatLooksTheSameAndPicksExactly) {
  const auto parts = withLevels();
  ASSERT_GT(parts.size(), 20u);
  int coarse = 0;
  for (Entity e : parts) coarse += viewer->detailLevel(e) > 0;
  EXPECT_GT(coarse, int(parts.size()) / 2);
  const qint64 coarseTriangles = viewer->drawnTriangles();
  const QImage withLevelsImage = win->grab();
  std::vector<PickAnswer> picks;
  const QSize s = viewer->viewportSize();
  std::vector<std::pair<int, int>> pixels;
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 5; ++k) pixels.emplace_back(s.width() * i / 6, s.height() * k / 6);
  for (auto [x, y] : pixels) picks.push_back(pickAt(viewer, x, y));

  viewer->setDetailLevelsEnabled(false);
  for (Entity e : parts) EXPECT_EQ(viewer->detailLevel(e), 0);
  EXPECT_GT(viewer->drawnTriangles(), coarseTriangles * 2);
  const QImage fullImage = win->grab();
  // The same picture within a fraction of a grey level on average: the levels follow the
  // surface (a broken level would scatter triangles over the view).
  EXPECT_LT(meanDifference(withLevelsImage, fullImage), 1.5);

  // Picking answers from the full meshes whatever is drawn.
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    const PickAnswer a = pickAt(viewer, pixels[k].first, pixels[k].second);
    EXPECT_EQ(a.entity, picks[k].entity);
    EXPECT_DOUBLE_EQ(a.depth, picks[k].depth);
  }
  int hits = 0;
  for (const PickAnswer& a : picks) hits += a.entity != 0;
  EXPECT_GE(hits, 3);
}

TEST_F(DetailScene, ASelectedPartAndAClosePartAreDrawnInFull) {
  const auto parts = withLevels();
  ASSERT_FALSE(parts.empty());
  Entity far = 0;
  for (Entity e : parts)
    if (viewer->detailLevel(e) > 0) far = e;
  ASSERT_NE(far, 0u);
  viewer->setFullDetail(far, true);
  EXPECT_EQ(viewer->detailLevel(far), 0);
  viewer->setFullDetail(far, false);
  EXPECT_GT(viewer->detailLevel(far), 0);
  // Moving allows coarser levels; close up, everything is full again.
  const int resting = viewer->detailLevel(far);
  viewer->lookAt(centre + Vec3{0.01, 0, extent * 1.6}, centre);
  EXPECT_GE(viewer->detailLevel(far), resting);
  const Mat4 w = viewer->worldTransform(far);
  const Vec3 c = w.transformPoint(viewer->localBox(far)->centre);
  viewer->lookAt(c + Vec3{0, 0, 0.001}, c);
  waitRest();
  EXPECT_EQ(viewer->detailLevel(far), 0);
}

}  // namespace
}  // namespace veltrisa::render
