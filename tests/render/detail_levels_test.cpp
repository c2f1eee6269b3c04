// Coarser levels of the parts' meshes: made from the full mesh, chosen by the size of their
// error on screen, never used for picking, and never drawn for a part asked for in full.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "platform/files/paths.h"
#include "platform/render/detail_levels.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer.h"
#include "render/arm_scene.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::SceneWindow;
using veltrisa::testing::waitUntil;
using veltrisa::testing::meanDifference;
using veltrisa::testing::pickAt;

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

// How far a level (a compact mesh of its own vertices) lies from the full surface: both
// meshes' vertices side by side, the full triangles over the first and the level's over
// the second.
double deviationOf(const MeshPrimitive& full, const MeshPrimitive& level) {
  MeshPrimitive both = full;
  both.vertices.insert(both.vertices.end(), level.vertices.begin(), level.vertices.end());
  std::vector<quint32> indices;
  for (quint32 i : level.indices) indices.push_back(i + quint32(full.vertexCount()));
  return surfaceDeviation(both, indices);
}

// Vertices (position and an upward normal) on the plane z = 0, or raised by `z`.
void addVertex(MeshPrimitive& m, double x, double y, double z = 0) {
  for (double v : {x, y, z, 0.0, 0.0, 1.0}) m.vertices.push_back(float(v));
}

TEST(DetailLevels, EachLevelIsASmallerCompactMeshWithAGrowingError) {
  const MeshPrimitive full = sphere(80, 0.1);
  const auto levels = makeDetailLevels(full);
  ASSERT_EQ(levels.size(), std::size_t(kDetailLevelAims));  // one for each aim, on a smooth surface
  std::size_t previous = full.indices.size();
  double previousError = 0;
  for (const DetailLevel& l : levels) {
    EXPECT_LT(l.mesh.indices.size() * 3, previous * 2);
    EXPECT_EQ(l.mesh.indices.size() % 3, 0u);
    EXPECT_GE(l.worldError, previousError);
    EXPECT_LT(l.worldError, 0.1 * 0.5);  // within half the radius (the coarsest aims at a quarter of the extent)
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
  EXPECT_TRUE(makeDetailLevels(sphere(3, 0.1)).empty());
  MeshPrimitive broken = full;
  broken.indices[5] = quint32(full.vertexCount() + 7);
  EXPECT_TRUE(makeDetailLevels(broken).empty());
}

// A mesh whose triangles share no vertex (each corner its own, as a model written with flat
// normals is): collapsing edges gets nowhere on it, so its levels merge vertices on a grid.
// It still gets coarser levels, made of its own vertices and within the bound on the error.
TEST(DetailLevels, AMeshOfLooseTrianglesStillGetsCoarserLevels) {
  const MeshPrimitive welded = sphere(60, 0.1);
  MeshPrimitive loose = welded;
  loose.vertices.clear();
  loose.indices.clear();
  for (quint32 i : welded.indices) {
    loose.indices.push_back(quint32(loose.vertexCount()));
    loose.vertices.insert(loose.vertices.end(), welded.vertices.begin() + std::ptrdiff_t(i) * 6,
                          welded.vertices.begin() + std::ptrdiff_t(i + 1) * 6);
  }
  const auto levels = makeDetailLevels(loose);
  ASSERT_FALSE(levels.empty());
  EXPECT_LT(levels.back().mesh.indices.size() * 4, loose.indices.size());
  for (const DetailLevel& l : levels) {
    EXPECT_GT(l.mesh.indices.size(), 0u);
    EXPECT_LT(l.worldError, 0.1 * 0.2);
    // What the level says of itself holds: it lies no further from the full surface.
    EXPECT_GE(l.worldError, deviationOf(loose, l.mesh) * (1 - 1e-6));
    for (int v = 0; v < l.mesh.vertexCount(); ++v) {
      const float* x = &l.mesh.vertices[std::size_t(v) * 6];
      EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 0.1, 1e-5);
    }
  }
}

// The deviation between a level and the full surface, both ways: a bump the level leaves out,
// and a level that covers what the full mesh leaves open.
TEST(DetailLevels, TheDeviationIsTheLargestDistanceBetweenTheSurfaces) {
  // The full mesh: a unit square in 10 x 10 cells on z = 0, one vertex in its left half
  // raised by 0.05.
  MeshPrimitive full;
  constexpr int n = 10;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) addVertex(full, double(x) / n, double(y) / n, x == 3 && y == 5 ? 0.05 : 0.0);
  auto corner = [](int x, int y) { return quint32(y * (n + 1) + x); };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      full.indices.insert(full.indices.end(), {corner(x, y), corner(x + 1, y), corner(x + 1, y + 1), corner(x, y),
                                               corner(x + 1, y + 1), corner(x, y + 1)});
  // Its left half alone, over the same vertices.
  MeshPrimitive left = full;
  left.indices.clear();
  for (std::size_t t = 0; t < full.indices.size(); t += 3)
    if (full.vertices[full.indices[t] * 6] < 0.49f && full.vertices[full.indices[t + 1] * 6] < 0.51f &&
        full.vertices[full.indices[t + 2] * 6] < 0.51f)
      left.indices.insert(left.indices.end(), full.indices.begin() + std::ptrdiff_t(t), full.indices.begin() + std::ptrdiff_t(t) + 3);
  const std::vector<quint32> square{corner(0, 0), corner(n, 0), corner(n, n), corner(0, 0), corner(n, n), corner(0, n)};
  // The square and a speck far above it (a triangle 0.02 on a side): a level without the
  // speck changes the picture over the speck's size, not over its distance.
  MeshPrimitive speck = full;
  const quint32 s0 = quint32(speck.vertexCount());
  addVertex(speck, 0.5, 0.5, 3);
  addVertex(speck, 0.52, 0.5, 3);
  addVertex(speck, 0.5, 0.52, 3);
  speck.indices.insert(speck.indices.end(), {s0, s0 + 1, s0 + 2});
  struct Case {
    const char* what;
    const MeshPrimitive& mesh;
    std::vector<quint32> level;
    double deviation;
  } cases[] = {
      {"the mesh itself", full, full.indices, 0},
      {"two triangles without the bump", full, square, 0.05},
      {"two triangles over the half the mesh leaves open", left, square, 0.5},
      {"the square without the speck far above it", speck, full.indices, 0.02 * std::sqrt(2.0)},
      {"an index out of range", full, {0, 1, quint32(full.vertexCount())}, INFINITY},
      {"no triangles", full, {}, INFINITY},
  };
  for (const Case& c : cases) {
    const double d = surfaceDeviation(c.mesh, c.level);
    if (std::isinf(c.deviation)) EXPECT_TRUE(std::isinf(d)) << c.what;
    else EXPECT_NEAR(d, c.deviation, 1e-6) << c.what;
  }
}

// The posterior intercostal arteries: thin tubes, which collapsing edges can shorten by
// centimetres while its own figure stays near a millimetre. Whatever their levels say of
// themselves holds.
TEST(DetailLevels, VesselsThatGrowShorterSaySo) {
  const GltfResult r = readGlbFile(paths::assetPath(QStringLiteral("model/trunk_artery.glb")));
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const MeshFile>>(r));
  int checked = 0;
  for (const MeshNode& node : std::get<std::shared_ptr<const MeshFile>>(r)->nodes) {
    if (node.name != QStringLiteral("FJ1975") && node.name != QStringLiteral("FJ1994")) continue;
    for (const MeshPrimitive& p : node.primitives)
      for (const DetailLevel& l : makeDetailLevels(p)) {
        EXPECT_GE(l.worldError, deviationOf(p, l.mesh) * (1 - 1e-6)) << qPrintable(node.name);
        ++checked;
      }
  }
  EXPECT_GE(checked, 4);
}

// A wavy sheet in fine strips whose winding flips from one triangle to the next, as some
// modelled muscle sheets are: the simplifier would read every edge as open. Its levels
// thin it out about as far as those of the same sheet wound one way, within what they say
// of themselves, and their triangles face where the normals point.
TEST(DetailLevels, ASheetWoundEveryWhichWayThinsOutLikeATidyOne) {
  constexpr int n = 48;
  const double pi = std::acos(-1.0);
  auto sheet = [&](bool flipped) {
    MeshPrimitive m;
    for (int y = 0; y <= n; ++y)
      for (int x = 0; x <= n; ++x) {
        const double u = double(x) / n, v = double(y) / n, w = 0.04;
        const double z = w * std::sin(2 * pi * u) * std::sin(pi * v);
        Vec3 normal{-w * 2 * pi * std::cos(2 * pi * u) * std::sin(pi * v), -w * pi * std::sin(2 * pi * u) * std::cos(pi * v), 1};
        normal = normal * (1 / normal.length());
        for (double c : {u, v, z, normal.x, normal.y, normal.z}) m.vertices.push_back(float(c));
      }
    auto at = [&](int x, int y) { return quint32(y * (n + 1) + x); };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const bool flip = flipped && (x + y) % 2 == 1;
        m.indices.insert(m.indices.end(), {at(x, y), flip ? at(x + 1, y + 1) : at(x + 1, y), flip ? at(x + 1, y) : at(x + 1, y + 1)});
        m.indices.insert(m.indices.end(), {at(x, y), flip ? at(x, y + 1) : at(x + 1, y + 1), flip ? at(x + 1, y + 1) : at(x, y + 1)});
      }
    m.boundsMin = {0, 0, -0.04};
    m.boundsMax = {1, 1, 0.04};
    return m;
  };
  const MeshPrimitive tidy = sheet(false), messy = sheet(true);
  const auto tidyLevels = makeDetailLevels(tidy), messyLevels = makeDetailLevels(messy);
  ASSERT_FALSE(tidyLevels.empty());
  ASSERT_FALSE(messyLevels.empty());
  // As few triangles as the tidy sheet's levels for as small an error, give or take half.
  for (const DetailLevel& t : tidyLevels) {
    std::size_t fewest = messy.indices.size();
    for (const DetailLevel& m : messyLevels)
      if (m.worldError <= t.worldError * 1.5) fewest = std::min(fewest, m.mesh.indices.size());
    EXPECT_LE(fewest * 2, t.mesh.indices.size() * 3) << t.mesh.indices.size() / 3 << " triangles within " << t.worldError;
  }
  for (const DetailLevel& l : messyLevels) {
    EXPECT_GE(l.worldError, deviationOf(messy, l.mesh) * (1 - 1e-6));
    const auto& v = l.mesh.vertices;
    for (std::size_t t = 0; t < l.mesh.indices.size(); t += 3) {
      const quint32 a = l.mesh.indices[t], b = l.mesh.indices[t + 1], c = l.mesh.indices[t + 2];
      const Vec3 pa{v[a * 6], v[a * 6 + 1], v[a * 6 + 2]}, pb{v[b * 6], v[b * 6 + 1], v[b * 6 + 2]}, pc{v[c * 6], v[c * 6 + 1], v[c * 6 + 2]};
      const Vec3 normals{v[a * 6 + 3] + v[b * 6 + 3] + v[c * 6 + 3], v[a * 6 + 4] + v[b * 6 + 4] + v[c * 6 + 4],
                         v[a * 6 + 5] + v[b * 6 + 5] + v[c * 6 + 5]};
      EXPECT_GE((pb - pa).cross(pc - pa).dot(normals), 0) << "triangle " << t / 3;
    }
  }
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

using DetailScene = veltrisa::testing::ArmScene;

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
  ASSERT_TRUE(viewer->drawnMerged(far));
  viewer->setFullDetail(far, true);
  EXPECT_EQ(viewer->detailLevel(far), 0);
  // In full it is drawn on its own (its group's full meshes stay out of the renderer), and
  // with the others again once it is coarser.
  EXPECT_TRUE(waitUntil([&] { return !viewer->drawnMerged(far); }));
  viewer->setFullDetail(far, false);
  EXPECT_GT(viewer->detailLevel(far), 0);
  EXPECT_TRUE(waitUntil([&] { return viewer->drawnMerged(far); }));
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

TEST_F(DetailScene, AWiderMovingBoundDrawsCoarserLevelsWhileMovingOnly) {
  const auto parts = withLevels();
  ASSERT_FALSE(parts.empty());
  auto levels = [&] {
    std::vector<int> l;
    for (Entity e : parts) l.push_back(viewer->detailLevel(e));
    return l;
  };
  const std::vector<int> resting = levels();
  viewer->lookAt(centre + Vec3{0.001, 0, extent * 1.6}, centre);
  ASSERT_TRUE(viewer->cameraMoving());
  const std::vector<int> moving = levels();
  const qint64 movingTriangles = viewer->drawnTriangles();
  // Taken at once, while the camera still moves.
  viewer->setMovingDetailPixels(Viewer::kMaxMovingDetailPixels);
  const std::vector<int> wider = levels();
  int coarser = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    EXPECT_GE(wider[k], moving[k]) << k;
    coarser += wider[k] > moving[k];
  }
  EXPECT_GT(coarser, 0);
  EXPECT_LT(viewer->drawnTriangles(), movingTriangles);
  // At rest, the resting bound as before.
  waitRest();
  ASSERT_FALSE(viewer->cameraMoving());
  EXPECT_EQ(levels(), resting);

  struct Case {
    double asked, kept;
  } cases[] = {
      {8, 8},
      {0, Viewer::kRestDetailPixels},
      {-3, Viewer::kRestDetailPixels},
      {1000, Viewer::kMaxMovingDetailPixels},
      {NAN, Viewer::kMovingDetailPixels},
      {INFINITY, Viewer::kMovingDetailPixels},
  };
  for (const Case& c : cases) {
    viewer->setMovingDetailPixels(c.asked);
    EXPECT_EQ(viewer->movingDetailPixels(), c.kept) << c.asked;
  }
}

}  // namespace
}  // namespace veltrisa::render
