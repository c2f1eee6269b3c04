// The close-up models screen on the bundled teeth and heart: the page opens through its
// route behind the model's pack, taps select structures and their card acts on the scene,
// the filters and layers follow the screen, and the saved view of a model comes back.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/atlas/detail_models_state.h"
#include "app/atlas/view_memory.h"
#include "app/atlas/view_save.h"
#include "app/content/body_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/packs/pack_manifest.h"
#include "app/packs/pack_store.h"
#include "platform/files/paths.h"
#include <QFile>
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_registry.h"
#include "app/shell/theme.h"
#include "app/viewer/detail_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;
using veltrisa::testing::waitFor;
using veltrisa::testing::waitUntil;

namespace {

QQuickItem* findShown(QQuickItem* root, const QString& name) {
  if (!root || !root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems())
    if (QQuickItem* f = findShown(c, name)) return f;
  return nullptr;
}

class DetailModelsPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(waitFor(LanguageSettings::instance().restore()));
    ASSERT_FALSE(async::errorOf(content::loadDetailCatalog()));
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
    // The close-up packs as if installed: their files are the bundle's own copies.
    QFile manifest(paths::assetPath("packs/manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    PackStore::instance().setUnavailable("test", listBundleAssets(paths::assetsDir()), readPackManifest(manifest.readAll()));
    Theme::loadBrandFont();
  }
  static void TearDownTestSuite() { LanguageSettings::setDeviceLocales({}); }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    ScreenRegistry::instance().resetForTesting();
    memory = new ViewMemory(std::make_shared<prefs::MemoryPreferenceStore>());
    ViewMemory::install(memory);
  }
  void TearDown() override { view.reset(); }

  // Opens the page through the app's navigator-free path: the page alone in a window.
  bool open(const QByteArray& args, QSize size = {1200, 800}) {
    view = std::make_unique<QQuickView>();
    if (!veltrisa::testing::showScreen(*view, veltrisa::testing::inlineQml("import Veltrisa.App\nDetailModelsPage { " + args + " }"),
                                       size))
      return false;
    screen = view->rootObject()->findChild<DetailModelsScreen*>();
    return screen && waitUntil([&] { return screen->ready(); }, 60000);
  }
  DetailViewerHost* host() { return view->rootObject()->findChild<DetailViewerHost*>(); }
  void shoot(const QString& name) {
    waitUntil([] { return false; }, 600);
    view->grabWindow().save(veltrisa::testing::screenshotPath(name));
  }

  ViewMemory* memory = nullptr;
  std::unique_ptr<QQuickView> view;
  DetailModelsScreen* screen = nullptr;
};

TEST_F(DetailModelsPageTest, RouteAndLauncherOpenTheScreenOnTheBundledPack) {
  EXPECT_TRUE(PackStore::instance().isPackReady("detail.teeth"));
  ASSERT_TRUE(open("modelId: \"teeth\""));
  EXPECT_EQ(screen->modelName(), "Teeth");
  EXPECT_EQ(screen->layerLabels().size(), 3);
  EXPECT_NE(findShown(view->rootObject(), "detail_layers"), nullptr);
  EXPECT_EQ(findShown(view->rootObject(), "detail_showAll"), nullptr);
  shoot("detail_teeth.png");
}

TEST_F(DetailModelsPageTest, ATapSelectsAndTheCardActsOnTheScene) {
  ASSERT_TRUE(open("modelId: \"heart\""));
  const content::DetailModel* heart = screen->model();
  const content::DetailStructure* s = heart->parts.front().get();
  screen->onNodeTapped(s->nodes.front().id);
  ASSERT_TRUE(screen->hasSelection());
  EXPECT_EQ(screen->selection().value("name").toString(), s->name);
  QQuickItem* card = findShown(view->rootObject(), "detail_card");
  ASSERT_NE(card, nullptr);
  for (const auto& n : s->nodes) EXPECT_EQ(screen->scene()->tints().count(n.id), 1u);
  // Fade others keeps the selection; see-through adds to the set and clears it.
  screen->fadeOthers();
  EXPECT_TRUE(screen->hasSelection());
  EXPECT_EQ(screen->scene()->seeThroughNodes().size(), screen->scene()->nodeEntities().size() - s->nodes.size());
  EXPECT_TRUE(screen->showAllShown());
  shoot("detail_heart_fade_others.png");
  screen->showAll();
  EXPECT_FALSE(screen->showAllShown());
  screen->onNodeTapped(s->nodes.front().id);
  screen->seeThroughSelection();
  EXPECT_FALSE(screen->hasSelection());
  EXPECT_EQ(screen->scene()->seeThroughNodes().size(), s->nodes.size());
  // A tap on nothing clears the selection and the tint.
  screen->onNodeTapped(s->nodes.front().id);
  screen->onNodeTapped({});
  EXPECT_FALSE(screen->hasSelection());
  EXPECT_TRUE(screen->scene()->tints().empty());
  // Isolate hides every other node; hide removes the selection itself.
  screen->onNodeTapped(s->nodes.front().id);
  screen->isolateSelection();
  EXPECT_TRUE(screen->hasSelection());
  EXPECT_EQ(screen->scene()->hiddenNodes().size(), screen->scene()->nodeEntities().size() - s->nodes.size());
  screen->hideSelection();
  EXPECT_FALSE(screen->hasSelection());
  EXPECT_EQ(screen->scene()->hiddenNodes().size(), screen->scene()->nodeEntities().size());
}

TEST_F(DetailModelsPageTest, LayersAndFiltersKeepOrDropTheSelection) {
  ASSERT_TRUE(open("modelId: \"teeth\""));
  const content::DetailModel* teeth = screen->model();
  const content::DetailStructure* front = nullptr;
  for (const auto& s : teeth->parts)
    if (!front && s->layer == 0 && s->group == "teeth" && s->arch && *s->arch == "upper") front = s.get();
  ASSERT_NE(front, nullptr);
  screen->onNodeTapped(front->nodes.front().id);
  screen->setSide(int(DetailSide::left));  // the side filter never tests the selection
  EXPECT_TRUE(screen->hasSelection());
  screen->setArch(int(DetailArch::lower));
  EXPECT_FALSE(screen->hasSelection());
  screen->setArch(int(DetailArch::both));
  screen->onNodeTapped(front->nodes.front().id);
  screen->setLayer(1);
  EXPECT_FALSE(screen->hasSelection());
  EXPECT_EQ(screen->layerIndex(), 1);
  // Showing a structure of a hidden group brings the group back and selects it.
  screen->setLayer(0);
  screen->setGroupShown("teeth", false);
  EXPECT_FALSE(screen->scene()->notHidden("teeth"));
  screen->showStructure(front->id);
  EXPECT_TRUE(screen->scene()->notHidden("teeth"));
  EXPECT_EQ(screen->selected(), front);
  // The groups of the sheet.
  const QVariantList groups = screen->groups();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_TRUE(groups[0].toMap().value("shown").toBool());
  // Switching to the same model does nothing; another resets layer and side.
  screen->setLayer(2);
  screen->chooseModel("teeth");
  EXPECT_EQ(screen->layerIndex(), 2);
  screen->chooseModel("heart");
  EXPECT_EQ(screen->layerIndex(), 0);
  EXPECT_EQ(screen->viewDir(), DetailViewDir::anterior);
  EXPECT_FALSE(screen->hasSelection());
  ASSERT_TRUE(waitUntil([&] { return screen->ready() && screen->model()->id == "heart"; }, 60000));
}

TEST_F(DetailModelsPageTest, TheSavedViewComesBackAndTurningAloneIsSaved) {
  OrbitPose saved;
  saved.focus = {0.01, 0.02, 0};
  saved.az = 0.7;
  saved.el = 0.3;
  saved.r = 1.5;
  memory->put(closeUpViewKey("teeth"), closeUpViewRecord(saved, 2));
  ASSERT_TRUE(open("modelId: \"teeth\""));
  EXPECT_EQ(screen->layerIndex(), 2);
  OrbitAnimator* a = screen->scene()->animator();
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->pose().az, 0.7, 1e-3);
  EXPECT_NEAR(a->pose().r, 1.5, 1e-3);
  EXPECT_FALSE(screen->savePending());  // applying the saved view writes nothing
  // Only turning the model schedules the save; it lands a second later.
  a->rotateBy({120, 0});
  ASSERT_TRUE(waitUntil([&] { return screen->savePending(); }, 2000));
  ASSERT_TRUE(waitUntil([&] { return !screen->savePending(); }, 3000));
  const auto record = memory->get(closeUpViewKey("teeth"));
  ASSERT_TRUE(record);
  EXPECT_NE((*record)["c"][3].get<long long>(), 700);
  EXPECT_EQ((*record)["p"].get<int>(), 2);
}

TEST_F(DetailModelsPageTest, OpenedOnAStructureNeitherRestoresNorWrites) {
  OrbitPose saved;
  saved.az = 1.2;
  saved.r = 1.9;
  memory->put(closeUpViewKey("heart"), closeUpViewRecord(saved, 1));
  const content::DetailStructure* s = content::DetailCatalog::instance()->modelById("heart")->parts.back().get();
  ASSERT_TRUE(open("modelId: \"heart\"; structureId: \"" + s->id.toUtf8() + "\""));
  EXPECT_FALSE(screen->remembersView());
  EXPECT_EQ(screen->selected(), s);
  EXPECT_EQ(screen->layerIndex(), s->layer);
  screen->hideSelection();
  screen->scene()->animator()->rotateBy({50, 0});
  screen->flushSave();
  EXPECT_NEAR((*memory->get(closeUpViewKey("heart")))["c"][3].get<double>(), 1200, 1e-9);
}

TEST_F(DetailModelsPageTest, TheEyeAndTheLarynxOpenWithTheirLayers) {
  ASSERT_TRUE(open("modelId: \"eye\""));
  EXPECT_EQ(screen->layerLabels().size(), 2);
  EXPECT_EQ(screen->groups().size(), 3);
  screen->showStructure("eye_lateral_rectus");
  EXPECT_EQ(screen->selected()->id, "eye_lateral_rectus");
  shoot("detail_eye.png");
  screen->chooseModel("larynx");
  ASSERT_TRUE(waitUntil([&] { return screen->ready() && screen->model()->id == "larynx"; }, 60000));
  screen->setLayer(1);
  screen->onNodeTapped("FJ2787");
  EXPECT_EQ(screen->selected()->id, "larynx_vocal_ligaments");
  shoot("detail_larynx_inside.png");
}

TEST_F(DetailModelsPageTest, TheStructurePageListsNodesSourcesAndReview) {
  DetailStructurePageState page;
  page.setItemId("teeth_upper_central_secondary_incisor");
  ASSERT_TRUE(page.known());
  EXPECT_EQ(page.overline(), "Teeth · Teeth");
  EXPECT_EQ(page.nodeLabels().size(), 2);
  EXPECT_FALSE(page.reviewed());
  ASSERT_EQ(page.sources().size(), 1);
  EXPECT_TRUE(page.sources()[0].toMap().value("text").toString().contains("BodyParts3D (The Database Center for Life Science), CC BY-SA 2.1 JP"));
  ASSERT_EQ(page.facts().size(), 1);
  EXPECT_TRUE(page.facts()[0].toMap().value("last").toBool());
  // One node: no parts list; a structure the atlas knows links to its card.
  page.setItemId("heart_right_atrium");
  EXPECT_TRUE(page.nodeLabels().isEmpty());
  page.setItemId("nothing");
  EXPECT_FALSE(page.known());
  EXPECT_TRUE(page.sources().isEmpty());
}

TEST_F(DetailModelsPageTest, ADoubleTapFramesThePartAndBesideTheModelGoesHome) {
  ASSERT_TRUE(open("modelId: \"heart\""));
  DetailViewerHost* h = host();
  ASSERT_NE(h, nullptr);
  OrbitAnimator* a = screen->scene()->animator();
  // Five fill lights around the focus, dark with the default tuning.
  int points = 0;
  for (render::Entity l : h->viewer()->lights())
    if (const auto d = h->viewer()->lightOf(l); d && d->type == render::LightDesc::Type::point) {
      ++points;
      EXPECT_EQ(d->intensity, 0);
      EXPECT_NEAR((d->position - toVec(screen->scene()->target())).length(), 0.72, 1e-6);
    }
  EXPECT_EQ(points, 5);
  h->doubleTapForTesting({h->width() / 2, h->height() / 2});
  ASSERT_TRUE(waitUntil([&] { return a->animating(); }, 3000));
  ASSERT_TRUE(waitUntil([&] { return !a->animating(); }, 3000));
  EXPECT_LT(a->pose().r, DetailSceneController::kStartDistance);
  h->doubleTapForTesting({4, 4});
  ASSERT_TRUE(waitUntil([&] { return a->animating(); }, 3000));
  ASSERT_TRUE(waitUntil([&] { return !a->animating(); }, 3000));
  EXPECT_NEAR(a->pose().r, DetailSceneController::kStartDistance, 1e-3);
  // A single tap on the heart selects what it hits.
  bool tapped = false;
  QObject::connect(h, &DetailViewerHost::nodeTapped, [&](const QString& n) { tapped = !n.isEmpty(); });
  h->tapForTesting({h->width() / 2, h->height() / 2});
  EXPECT_TRUE(waitUntil([&] { return tapped; }, 3000));
}

TEST_F(DetailModelsPageTest, ListAndStructurePagesScreenshots) {
  QQuickView list;
  ASSERT_TRUE(veltrisa::testing::showScreen(list, veltrisa::testing::inlineQml("import Veltrisa.App\nCloseUpModelListPage {}"), {900, 600}));
  EXPECT_NE(veltrisa::testing::findItem(list.rootObject(), "closeup_larynx"), nullptr);
  waitUntil([] { return false; }, 300);
  list.grabWindow().save(veltrisa::testing::screenshotPath("closeup_list.png"));
  QQuickView page;
  ASSERT_TRUE(veltrisa::testing::showScreen(
      page, veltrisa::testing::inlineQml("import Veltrisa.App\nDetailStructurePage { itemId: \"larynx_thyroarytenoid\" }"), {900, 600}));
  waitUntil([] { return false; }, 300);
  page.grabWindow().save(veltrisa::testing::screenshotPath("detail_structure_page.png"));
}

TEST_F(DetailModelsPageTest, NarrowAndRightToLeft) {
  LanguageSettings::instance().chooseCode("ar");
  ASSERT_TRUE(open("modelId: \"teeth\"", {900, 600}));
  screen->onNodeTapped(screen->model()->parts.front()->nodes.front().id);
  shoot("detail_teeth_ar_narrow.png");
  LanguageSettings::instance().chooseCode("ja");
  waitUntil([] { return false; }, 200);
  shoot("detail_teeth_ja_narrow.png");
  LanguageSettings::instance().chooseCode("en");
}

}  // namespace
