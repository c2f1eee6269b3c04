// The close-up scene on the bundled close-up models (the teeth, the heart) in a real
// renderer view: registration of the nodes, each filter, see-through materials, isolation,
// framing and the home pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/content/detail_catalog.h"
#include "app/shell/async.h"
#include "app/viewer/detail_scene.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/rendering_profile.h"
#include "render/scene_window.h"

using namespace veltrisa;
using veltrisa::testing::SceneWindow;

namespace {

class DetailScene : public ::testing::Test {
 protected:
  SceneWindow win{240, 240};
  render::Viewer* viewer = nullptr;
  DetailSceneController* scene = nullptr;
  bool dark = true;
  std::function<void()> backgroundChanged;
  int wakes = 0;

  const content::DetailModel* model(const QString& id) {
    const auto* c = content::DetailCatalog::instance();
    return c ? c->modelById(id) : nullptr;
  }
  void open(const QString& id) {
    ASSERT_FALSE(async::errorOf(content::loadDetailCatalog()));
    const content::DetailModel* m = model(id);
    ASSERT_NE(m, nullptr);
    render::ViewerOptions o;
    o.eye = {0, 0.2, 1.14};
    viewer = render::Viewer::create(win.host(), o, win.host());
    ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return viewer->ready(); }));
    auto loaded = viewer->loadAssetNow(bundleFile(m->asset), true);
    ASSERT_TRUE(std::holds_alternative<render::AssetId>(loaded)) << std::get<QString>(loaded).toStdString();
    DetailSceneServices s;
    s.profile.darkBackground = [this] { return dark; };
    s.profile.listenBackground = [this](QObject*, std::function<void()> f) {
      backgroundChanged = f;
      return QMetaObject::Connection();
    };
    s.wake = [this](int ms) {
      EXPECT_EQ(ms, 3000);
      ++wakes;
    };
    scene = DetailSceneController::create(viewer, std::get<render::AssetId>(loaded), m, s, win.host());
  }
  bool shown(const QString& node) { return viewer->layerOf(scene->nodeEntities().at(node)) == 0; }
  int shownCount() {
    int n = 0;
    for (const auto& [name, e] : scene->nodeEntities()) n += viewer->layerOf(e) == 0;
    return n;
  }
  const content::DetailStructure* structure(const QString& id) { return content::DetailCatalog::instance()->structureById(id); }
};

TEST_F(DetailScene, RegistersEveryNodeTheStructuresNameAndScalesTheModel) {
  open("teeth");
  const content::DetailModel* m = model("teeth");
  std::set<QString> named;
  for (const auto& s : m->parts)
    for (const auto& n : s->nodes) named.insert(n.id);
  EXPECT_EQ(scene->nodeEntities().size(), named.size());
  EXPECT_DOUBLE_EQ(scene->scale(), 0.6 / 0.08);
  // Every node starts shown (layer 0 and above, no filter).
  EXPECT_EQ(shownCount(), int(named.size()));
  EXPECT_FALSE(viewer->layerEnabled(DetailSceneController::kHiddenLayer));
  EXPECT_GE(scene->revisionValue(), 1);
  // The model's bounds reach about 0.6 scene units across.
  const auto all = scene->worldBounds(QStringList(named.begin(), named.end()));
  ASSERT_TRUE(all);
  EXPECT_NEAR(all->max.x - all->min.x, 0.6, 0.2);
}

// Every bundled close-up file holds a node for every node its record names, so no structure
// of the content is missing from its model.
TEST(DetailSceneModels, EveryBundledCloseUpHasEveryNodeItsStructuresName) {
  ASSERT_FALSE(async::errorOf(content::loadDetailCatalog()));
  SceneWindow win(120, 120);
  render::ViewerOptions o;
  render::Viewer* viewer = render::Viewer::create(win.host(), o, win.host());
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return viewer->ready(); }));
  int models = 0;
  for (const auto& m : content::DetailCatalog::instance()->models()) {
    if (m->species) continue;
    ++models;
    auto loaded = viewer->loadAssetNow(bundleFile(m->asset), true);
    ASSERT_TRUE(std::holds_alternative<render::AssetId>(loaded)) << m->id.toStdString();
    auto* scene = DetailSceneController::create(viewer, std::get<render::AssetId>(loaded), m.get(), {}, win.host());
    for (const auto& s : m->parts)
      for (const auto& n : s->nodes) EXPECT_EQ(scene->nodeEntities().count(n.id), 1u) << m->id.toStdString() << " " << n.id.toStdString();
    // The model fits the view: its bounds scaled are about the 0.6 scene units it is shown at.
    QStringList all;
    for (const auto& [name, e] : scene->nodeEntities()) all << name;
    const auto box = scene->worldBounds(all);
    ASSERT_TRUE(box);
    const double span = std::max({box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z});
    EXPECT_GT(span, 0.35) << m->id.toStdString();
    EXPECT_LT(span, 1.0) << m->id.toStdString();
    viewer->destroyAsset(std::get<render::AssetId>(loaded));
  }
  EXPECT_GE(models, 4);
}

TEST_F(DetailScene, LayerArchAndGroupFiltersHideWhatFailsThem) {
  open("teeth");
  const content::DetailModel* m = model("teeth");
  auto nodesWhere = [&](auto pred) {
    QStringList out;
    for (const auto& s : m->parts)
      if (pred(*s))
        for (const auto& n : s->nodes) out << n.id;
    return out;
  };
  // Layers are not exclusive: layer 1 keeps layers 1 and 2, hides layer 0.
  scene->setLayer(1);
  for (const QString& n : nodesWhere([](const auto& s) { return s.layer == 0; })) EXPECT_FALSE(shown(n)) << n.toStdString();
  for (const QString& n : nodesWhere([](const auto& s) { return s.layer >= 1; })) EXPECT_TRUE(shown(n)) << n.toStdString();
  scene->setLayer(0);
  // The upper arch hides the lower teeth and keeps what has no arch (the gums' structures name one each).
  scene->setArch(DetailArch::upper);
  for (const QString& n : nodesWhere([](const auto& s) { return s.arch && *s.arch == "lower"; })) EXPECT_FALSE(shown(n));
  for (const QString& n : nodesWhere([](const auto& s) { return !s.arch || *s.arch == "upper"; })) EXPECT_TRUE(shown(n));
  scene->setArch(DetailArch::both);
  // A hidden group hides all its structures.
  scene->setGroupVisible("gums", false);
  for (const QString& n : nodesWhere([](const auto& s) { return s.group == "gums"; })) EXPECT_FALSE(shown(n));
  EXPECT_FALSE(scene->notHidden("gums"));
  scene->setGroupVisible("gums", true);
  EXPECT_EQ(shownCount(), int(scene->nodeEntities().size()));
  EXPECT_GT(wakes, 0);
}

TEST_F(DetailScene, SideFilterReadsTheNameEnding) {
  open("teeth");
  EXPECT_EQ(sideOfPart("tooth_l"), "l");
  EXPECT_EQ(sideOfPart("tooth_r"), "r");
  EXPECT_EQ(sideOfPart("FJ1265"), "");
  // The bundled node names carry no side: no side filter hides them.
  scene->setSide(DetailSide::left);
  EXPECT_EQ(shownCount(), int(scene->nodeEntities().size()));
  EXPECT_FALSE(detailHasSides(*model("teeth")));
  EXPECT_TRUE(detailHasArches(*model("teeth")));
  EXPECT_FALSE(detailHasArches(*model("heart")));
}

TEST_F(DetailScene, SeeThroughUsesOneMaterialPerStructureAndRebuildsItOnABackgroundChange) {
  open("teeth");
  const auto* incisors = structure("teeth_upper_central_secondary_incisor");
  ASSERT_NE(incisors, nullptr);
  const QStringList nodes = nodeIdsOf(*incisors);
  ASSERT_EQ(nodes.size(), 2);
  auto* own0 = viewer->materialOf(scene->nodeEntities().at(nodes[0]));
  const int before = scene->revisionValue();
  scene->setSeeThrough({nodes[0], nodes[1]});
  EXPECT_EQ(scene->revisionValue(), before + 1);
  auto* m = viewer->materialOf(scene->nodeEntities().at(nodes[0]));
  EXPECT_EQ(m, viewer->materialOf(scene->nodeEntities().at(nodes[1])));
  ASSERT_EQ(scene->seeThroughMaterials().size(), 1u);
  EXPECT_TRUE(m->blended());
  EXPECT_NEAR(m->param("baseColorFactor")->w(), 0.09, 1e-6);
  // The same set again changes no material but still counts as a change.
  scene->setSeeThrough({nodes[0], nodes[1]});
  EXPECT_EQ(viewer->materialOf(scene->nodeEntities().at(nodes[0])), m);
  EXPECT_EQ(scene->revisionValue(), before + 2);
  // The light background makes the material anew with its own alpha.
  dark = false;
  ASSERT_TRUE(backgroundChanged);
  const int live = viewer->liveInstances();
  backgroundChanged();
  auto* lighter = viewer->materialOf(scene->nodeEntities().at(nodes[0]));
  EXPECT_NEAR(lighter->param("baseColorFactor")->w(), 0.18, 1e-6);
  EXPECT_EQ(viewer->liveInstances(), live);
  // Disposing restores the own materials and destroys what was made.
  scene->dispose();
  EXPECT_EQ(viewer->materialOf(scene->nodeEntities().at(nodes[0])), own0);
  EXPECT_EQ(viewer->liveInstances(), live - 1);
  EXPECT_TRUE(scene->seeThroughNodes().empty());
}

TEST_F(DetailScene, IsolateThenShowAllAndSeeThroughOthers) {
  open("heart");
  const auto* s = model("heart")->parts.front().get();
  const QStringList keep = nodeIdsOf(*s);
  scene->seeThroughOthers(keep);
  EXPECT_EQ(scene->seeThroughNodes().size(), scene->nodeEntities().size() - keep.size());
  scene->isolateNodes(keep);
  EXPECT_TRUE(scene->seeThroughNodes().empty());
  EXPECT_EQ(shownCount(), keep.size());
  for (const QString& n : keep) EXPECT_TRUE(shown(n));
  EXPECT_TRUE(scene->anythingHidden());
  scene->showAll();
  EXPECT_FALSE(scene->anythingHidden());
  EXPECT_EQ(shownCount(), int(scene->nodeEntities().size()));
}

TEST_F(DetailScene, ColoursTintAndRestoreTheStructureColour) {
  open("heart");
  const auto* s = model("heart")->parts.front().get();
  const QString node = s->nodes.front().id;
  auto* own = viewer->materialOf(scene->nodeEntities().at(node));
  scene->applyColors({{node, {1.0, 0.72, 0.05, 1.0}}});
  EXPECT_NEAR(own->param("baseColorFactor")->y(), 0.72, 1e-6);
  scene->applyColors({});
  EXPECT_NEAR(own->param("baseColorFactor")->x(), s->colour[0], 1e-6);
  EXPECT_NEAR(own->param("baseColorFactor")->y(), s->colour[1], 1e-6);
  EXPECT_TRUE(scene->tints().empty());
}

TEST_F(DetailScene, FramingKeepsTheSideAndClampsTheDistance) {
  open("heart");
  scene->setView(DetailViewDir::anterior);
  const render::Vec3 target0 = toVec(scene->target());
  // Names not in the scene change nothing.
  scene->frameNodes({"nothing"});
  EXPECT_EQ(toVec(scene->target()), target0);
  EXPECT_DOUBLE_EQ(scene->distance(), DetailSceneController::kStartDistance);
  // The whole heart: the camera stays in front, at a distance inside the limits.
  QStringList all;
  for (const auto& [n, e] : scene->nodeEntities()) all << n;
  scene->frameNodes(all);
  EXPECT_GE(scene->distance(), 0.513);
  EXPECT_LE(scene->distance(), 1.71);
  const render::Vec3 eye = viewer->cameraModelMatrix().translation();
  const render::Vec3 t = toVec(scene->target());
  EXPECT_NEAR((eye - t).length(), scene->distance(), 1e-6);
  EXPECT_GT(eye.z - t.z, 0);
  // One small structure: the nearest distance.
  scene->frameNodes({model("heart")->parts.back()->nodes.front().id});
  EXPECT_NEAR(scene->distance(), 0.513, 0.3);
}

TEST_F(DetailScene, ACameraOnTheTargetOrWithoutANumberFallsBackToTheFixedDirection) {
  open("heart");
  const QString node = model("heart")->parts.front()->nodes.front().id;
  for (const render::Vec3 eye : {toVec(scene->target()), render::Vec3{std::numeric_limits<double>::quiet_NaN(), 0, 0}}) {
    viewer->lookAt(eye, toVec(scene->target()));
    scene->frameNodes({node});
    const render::Vec3 placed = viewer->cameraModelMatrix().translation();
    ASSERT_TRUE(std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z));
    const render::Vec3 expected = toVec(scene->target()) + render::Vec3{0, 0.15, 1} * scene->distance();
    EXPECT_NEAR(placed.x, expected.x, 1e-6);
    EXPECT_NEAR(placed.y, expected.y, 1e-6);
    EXPECT_NEAR(placed.z, expected.z, 1e-6);
  }
}

TEST_F(DetailScene, ViewDirectionsAndTheHomePose) {
  open("teeth");
  const struct {
    DetailViewDir dir;
    render::Vec3 unit;
  } cases[] = {{DetailViewDir::anterior, {0, std::sin(0.18), std::cos(0.18)}},
               {DetailViewDir::posterior, {0, std::sin(0.18), -std::cos(0.18)}},
               {DetailViewDir::left, {std::cos(0.18), std::sin(0.18), 0}},
               {DetailViewDir::right, {-std::cos(0.18), std::sin(0.18), 0}}};
  for (const auto& c : cases) {
    const render::Vec3 o = detailViewOffset(c.dir, 2);
    EXPECT_NEAR(o.length(), 2, 1e-9);
    EXPECT_NEAR(o.x, c.unit.x * 2, 1e-9);
    EXPECT_NEAR(o.z, c.unit.z * 2, 1e-9);
  }
  scene->setView(DetailViewDir::posterior);
  const OrbitPose p = scene->pose();
  EXPECT_NEAR(p.r, 1.14, 1e-9);
  EXPECT_LT(eyeOf(p).z, p.focus.z);
  scene->resetView();
  EXPECT_DOUBLE_EQ(scene->distance(), 1.14);
  EXPECT_EQ(scene->viewDir(), DetailViewDir::posterior);
}

}  // namespace
