// Parts that look alike drawn together: the plan places every coarser level as the file
// places the part and leaves out what cannot be merged; in the view, a part whose look, place or
// visibility departs from its file's is drawn on its own, and the picture and the picks
// are the same as with every part drawn on its own.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

#include "platform/render/merged_draws.h"
#include "platform/render/viewer.h"
#include "render/arm_scene.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::meanDifference;
using veltrisa::testing::pickAt;
using veltrisa::testing::waitUntil;

MeshPrimitive triangle(const MaterialDesc& m) {
  MeshPrimitive p;
  p.vertices = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
  p.indices = {0, 1, 2};
  p.boundsMin = {0, 0, 0};
  p.boundsMax = {1, 1, 0};
  p.material = m;
  return p;
}

TEST(MergedDrawPlan, GroupsByLookPlacesTheVerticesAndLeavesOutWhatCannotMerge) {
  MaterialDesc bone, muscle, faded;
  bone.baseColor = {0.9, 0.9, 0.8, 1};
  muscle.baseColor = {0.7, 0.2, 0.2, 1};
  faded = bone;
  faded.blend = true;
  auto file = std::make_shared<MeshFile>();
  auto node = [&](const QString& name, int parent, Mat4 local, std::vector<MeshPrimitive> prims) {
    file->nodes.push_back({name, parent, local, std::move(prims)});
  };
  node("plain", -1, {}, {triangle(bone)});
  node("moved", -1, Mat4::translate({0, 0, 2}) * Mat4::rotation(0, std::sin(0.25 * M_PI), 0, std::cos(0.25 * M_PI)),
       {triangle(bone)});
  node("red", -1, {}, {triangle(muscle)});
  node("see-through", -1, {}, {triangle(faded)});
  node("mirrored", -1, Mat4::scale({-1, 1, 1}), {triangle(bone)});
  node("group", -1, Mat4::translate({5, 0, 0}), {});
  node("child", 5, Mat4::translate({0, 1, 0}), {triangle(muscle)});
  node("parent with a mesh", -1, {}, {triangle(bone)});
  node("its child", 7, {}, {triangle(bone)});
  const auto plan = planMergedDraws(file, nullptr);
  EXPECT_EQ(plan->mergeable, (std::vector<bool>{true, true, true, false, false, false, true, false, true}));
  ASSERT_EQ(plan->groups.size(), 2u);
  const MergePlan::Group& bones = plan->groups[0];
  ASSERT_EQ(bones.members.size(), 3u);  // plain, moved, its child
  // The moved part's vertices are placed: its second corner (1, 0, 0) turns a quarter
  // about y to (0, 0, -1) and moves 2 along z; its normal turns with it.
  const float* v = &bones.vertices[0][size_t(bones.members[1].base[0]) * 6 + 6];
  EXPECT_NEAR(v[0], 0, 1e-6);
  EXPECT_NEAR(v[2], 1, 1e-6);
  EXPECT_NEAR(v[3], 1, 1e-6);
  EXPECT_NEAR(v[5], 0, 1e-6);
  // The child below a plain group node is placed by both.
  const MergePlan::Group& reds = plan->groups[1];
  ASSERT_EQ(reds.members.size(), 2u);
  const float* c = &reds.vertices[0][size_t(reds.members[1].base[0]) * 6];
  EXPECT_FLOAT_EQ(c[0], 5);
  EXPECT_FLOAT_EQ(c[1], 1);
  EXPECT_DOUBLE_EQ(reds.boundsMax.x, 6);
  // Indices point at the member's own vertices.
  std::vector<quint32> idx;
  plan->appendIndices(idx, bones.members[2], 0);
  EXPECT_EQ(idx, (std::vector<quint32>{6, 7, 8}));
}

// A part with coarser levels: every coarser level placed in the group's one buffer of coarser
// levels, side by side; its full mesh is left out (it is drawn on its own while in full). A
// small part without levels has its full mesh in the group's other buffer.
TEST(MergedDrawPlan, EveryCoarserLevelIsPlacedInOneBufferAndFullMeshesOnlyWithoutLevels) {
  auto file = std::make_shared<MeshFile>();
  MeshPrimitive fine;
  const int n = 60;
  for (int r = 0; r <= n; ++r)
    for (int k = 0; k <= n; ++k)
      for (float f : {float(k) / n, float(r) / n, 0.0f, 0.0f, 0.0f, 1.0f}) fine.vertices.push_back(f);
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < n; ++k) {
      const quint32 a = quint32(r * (n + 1) + k), b = a + 1, c2 = a + quint32(n + 1), d = c2 + 1;
      fine.indices.insert(fine.indices.end(), {a, b, c2, b, d, c2});
    }
  fine.boundsMax = {1, 1, 0};
  file->nodes.push_back({QStringLiteral("sheet"), -1, Mat4::translate({0, 0, 3}), {fine}});
  MeshPrimitive small = triangle(fine.material);
  file->nodes.push_back({QStringLiteral("small"), -1, Mat4::translate({0, 0, 3}), {small}});
  auto levels = std::make_shared<const FileDetailLevels>(makeDetailLevels(*file));
  ASSERT_GE((*levels)[0][0].size(), 2u);
  ASSERT_TRUE((*levels)[1][0].empty());
  const auto plan = planMergedDraws(file, levels);
  ASSERT_EQ(plan->groups.size(), 1u);
  const auto& g = plan->groups[0];
  ASSERT_EQ(g.members.size(), 2u);
  EXPECT_EQ(plan->memberOf, (std::vector<std::vector<std::pair<int, int>>>{{{0, 0}}, {{0, 1}}}));
  // Only the small part's full mesh is copied.
  EXPECT_EQ(g.vertices[MergePlan::kFullBuffer].size(), small.vertices.size());
  EXPECT_FALSE(plan->inBuffer(g.members[0], 0));
  EXPECT_TRUE(plan->inBuffer(g.members[1], 0));
  std::vector<quint32> none;
  plan->appendIndices(none, g.members[0], 0);
  EXPECT_TRUE(none.empty());
  std::size_t coarse = 0;
  for (const DetailLevel& l : (*levels)[0][0]) coarse += l.mesh.vertices.size();
  EXPECT_EQ(g.vertices[MergePlan::kCoarseBuffer].size(), coarse);
  const auto& m = g.members[0];
  ASSERT_EQ(plan->levelCount(m), int((*levels)[0][0].size()) + 1);
  for (int level = 1; level < plan->levelCount(m); ++level) {
    EXPECT_TRUE(plan->inBuffer(m, level));
    std::vector<quint32> idx;
    plan->appendIndices(idx, m, level);
    const MeshPrimitive& src = (*levels)[0][0][size_t(level - 1)].mesh;
    ASSERT_EQ(idx.size(), src.indices.size());
    EXPECT_EQ(plan->triangles(m, level), qint64(src.indices.size() / 3));
    for (std::size_t k = 0; k < idx.size(); k += 97) {
      const float* placed = &g.vertices[MergePlan::kCoarseBuffer][size_t(idx[k]) * 6];
      const float* own = &src.vertices[size_t(src.indices[k]) * 6];
      EXPECT_FLOAT_EQ(placed[0], own[0]);
      EXPECT_FLOAT_EQ(placed[2], own[2] + 3);
    }
  }
  // A level asked for beyond the coarsest draws the coarsest.
  EXPECT_EQ(plan->triangles(m, 9), plan->triangles(m, plan->levelCount(m) - 1));
}

// The bundled arm: most of its parts share a few looks.
using MergedScene = veltrisa::testing::ArmScene;

void settle(testing::SceneWindow& w) {
  w.grab();
  waitUntil([] { return false; }, 50);
}

// A part drawn in full while it has coarser levels (close, or large on screen) is drawn on
// its own: its group's buffer of full meshes need not be sent to the renderer for it.
TEST_F(MergedScene, PartsThatLookAlikeAreDrawnTogetherWithTheSamePictureAndPicks) {
  int renderable = 0, merged = 0, inFull = 0;
  for (Entity e : viewer->entitiesOf(asset))
    if (viewer->isRenderable(e)) {
      ++renderable;
      merged += viewer->drawnMerged(e);
      if (viewer->detailLevelCount(e) > 0 && viewer->detailLevel(e) == 0) {
        ++inFull;
        EXPECT_FALSE(viewer->drawnMerged(e));
      }
    }
  ASSERT_GT(renderable, 50);
  EXPECT_LT(inFull, renderable / 10);
  EXPECT_EQ(merged, renderable - inFull);
  EXPECT_LT(viewer->drawCount(), 10 + inFull);
  const qint64 triangles = viewer->drawnTriangles();
  const QImage together = win->grab();
  const QSize s = viewer->viewportSize();
  std::vector<std::pair<int, int>> pixels;
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 5; ++k) pixels.emplace_back(s.width() * i / 6, s.height() * k / 6);
  std::vector<PickAnswer> picks;
  for (auto [x, y] : pixels) picks.push_back(pickAt(viewer, x, y));

  viewer->setDrawMerging(false);
  settle(*win);
  EXPECT_EQ(viewer->drawCount(), renderable);
  EXPECT_EQ(viewer->drawnTriangles(), triangles);  // the same levels
  EXPECT_LT(meanDifference(together, win->grab()), 0.005);
  for (std::size_t k = 0; k < pixels.size(); ++k) EXPECT_EQ(pickAt(viewer, pixels[k].first, pixels[k].second).entity, picks[k].entity);
}

// As the camera turns and comes closer, parts change levels while drawn together: the lists
// handed to the renderer hold what the levels say is drawn, while moving and at rest.
TEST_F(MergedScene, TheListsDrawnFollowTheLevelsAsTheCameraMoves) {
  const qint64 switchesBefore = viewer->detailSwitches();
  auto drawnAsSaid = [&](const char* when, int step) {
    waitUntil([] { return false; }, 20);  // the lists are made again before the next frame
    EXPECT_EQ(viewer->trianglesInDraws(), viewer->drawnTriangles()) << when << " " << step;
  };
  drawnAsSaid("at the start", 0);
  for (int step = 1; step <= 12; ++step) {
    const double a = 0.25 * step, d = extent * (1.6 - 0.1 * step);
    viewer->lookAt(centre + Vec3{d * std::sin(a), 0, d * std::cos(a)}, centre);
    drawnAsSaid("moving", step);
  }
  waitRest();
  drawnAsSaid("at rest", 0);
  EXPECT_GT(viewer->detailSwitches() - switchesBefore, 20u);
}

TEST_F(MergedScene, APartThatChangesIsDrawnOnItsOwnUntilItIsBack) {
  // The largest part: it shows in the picture.
  Entity big = 0;
  double size = 0;
  for (Entity e : viewer->entitiesOf(asset))
    if (auto b = viewer->localBox(e); b && viewer->isRenderable(e) && b->halfExtent.length() > size) {
      size = b->halfExtent.length();
      big = e;
    }
  ASSERT_NE(big, 0u);
  const int draws = viewer->drawCount();
  MaterialInstance* file = viewer->materialOf(big);
  ASSERT_TRUE(file);

  // Hidden: the merged draw leaves it out (the picture is the separate draws' picture).
  viewer->removeFromScene(big);
  settle(*win);
  EXPECT_FALSE(viewer->drawnMerged(big));
  const QImage hiddenMerged = win->grab();
  viewer->setDrawMerging(false);
  settle(*win);
  EXPECT_LT(meanDifference(hiddenMerged, win->grab()), 0.005);
  viewer->setDrawMerging(true);
  viewer->addToScene(big);
  settle(*win);
  EXPECT_TRUE(viewer->drawnMerged(big));
  const QImage shown = win->grab();
  EXPECT_GT(meanDifference(shown, hiddenMerged), 0.02);

  struct Change {
    const char* what;
    std::function<void()> apply, undo;
  };
  MaterialInstance* red = viewer->createStandardInstance(false);
  red->setFloat4(QStringLiteral("baseColorFactor"), 1, 0, 0, 1);
  const QVector4D own = *file->param(QStringLiteral("baseColorFactor"));
  const Mat4 place = viewer->localTransform(big);
  const Change changes[] = {
      {"another material", [&] { viewer->setMaterial(big, red); }, [&] { viewer->setMaterial(big, file); }},
      {"its own material tinted",
       [&] { file->setFloat4(QStringLiteral("baseColorFactor"), 0.2, 0.9, 0.2, 1); },
       [&] { file->setFloat4(QStringLiteral("baseColorFactor"), own.x(), own.y(), own.z(), own.w()); }},
      {"moved", [&] { viewer->setLocalTransform(big, Mat4::translate({0.05, 0, 0}) * place); },
       [&] { viewer->setLocalTransform(big, place); }},
      {"its layer off", [&] { viewer->setLayer(big, 3); viewer->setLayerEnabled(3, false); },
       [&] { viewer->setLayerEnabled(3, true); viewer->setLayer(big, 0); }},
  };
  for (const Change& c : changes) {
    c.apply();
    settle(*win);
    EXPECT_FALSE(viewer->drawnMerged(big)) << c.what;
    const QImage changed = win->grab();
    EXPECT_GT(meanDifference(changed, shown), 0.02) << c.what << ": the change shows";
    viewer->setDrawMerging(false);
    settle(*win);
    EXPECT_LT(meanDifference(changed, win->grab()), 0.005) << c.what << ": as the separate draws show it";
    viewer->setDrawMerging(true);
    c.undo();
    settle(*win);
    EXPECT_TRUE(viewer->drawnMerged(big)) << c.what;
    EXPECT_EQ(viewer->drawCount(), draws) << c.what;
    EXPECT_LT(meanDifference(win->grab(), shown), 0.005) << c.what;
  }
}

}  // namespace
}  // namespace veltrisa::render
