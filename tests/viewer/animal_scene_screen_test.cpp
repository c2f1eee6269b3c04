// The animal atlas on the bundled dog and cat: every structure's meshes registered on its
// system's layer, peel by system, the side filter, school mode, selection colours and their
// defaults, framing with the outlier drop, the saved view of each species, and screenshots
// of both species at two peel levels (into VELTRISA_SCREENSHOT_DIR when set).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QTemporaryDir>

#include "app/atlas/animal_atlas_state.h"
#include "app/atlas/view_memory.h"
#include "app/content/animal_content.h"
#include "app/packs/pack_directory.h"
#include "app/packs/pack_manifest.h"
#include "app/packs/pack_store.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_registry.h"
#include "app/userdata/body_sex_store.h"
#include "app/viewer/animal_scene.h"
#include "app/viewer/animal_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/files/paths.h"
#include "platform/prefs/preference_store.h"
#include "render/scene_window.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

constexpr int kLoadMs = 120000;

// The animal atlas page made from QML inside the test window.
struct AtlasPage {
  AtlasPage(testing::SceneWindow& win, const QString& species, const QString& point = {}) {
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    QByteArray text = "import QtQuick\nimport Veltrisa.App\nAnimalAtlasPage { species: \"" + species.toUtf8() + "\"";
    if (!point.isEmpty()) text += "; pointId: \"" + point.toUtf8() + "\"";
    text += " }\n";
    c.setData(text, QUrl(QStringLiteral("qrc:/tests/AnimalAtlas.qml")));
    item = qobject_cast<QQuickItem*>(c.create());
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!item) return;
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    atlas = item->findChild<AnimalAtlasScreenState*>();
  }
  ~AtlasPage() { delete item; }
  // The live view (one going away may linger until its deferred deletion).
  AnimalViewerHost* host() const {
    if (item)
      for (AnimalViewerHost* h : item->findChildren<AnimalViewerHost*>())
        if (!h->disposed()) return h;
    return nullptr;
  }
  AnimalSceneController* scene() const { return host() ? host()->scene() : nullptr; }
  bool loaded() const {
    AnimalViewerHost* h = host();
    return h && h->ready() && !h->heldForLoad() && atlas && atlas->hasScene();
  }
  QQuickItem* item = nullptr;
  AnimalAtlasScreenState* atlas = nullptr;
};

QStringList meshesOf(const content::AnimalContent& c, const QString& species, const QString& slug = {}) {
  QStringList out;
  for (const auto& s : c.structures())
    if (s.species == species && (slug.isEmpty() || s.system.endsWith(QLatin1Char('.') + slug))) out << s.meshes;
  return out;
}

// Material colours are kept as floats.
bool sameColour(const std::optional<Rgba>& a, const Rgba& b) {
  if (!a) return false;
  for (int i = 0; i < 4; ++i)
    if (std::abs((*a)[std::size_t(i)] - b[std::size_t(i)]) > 1e-5) return false;
  return true;
}

class AnimalScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Theme::loadBrandFont();
    ASSERT_FALSE(async::errorOf(content::animalContent()));
    // The species' packs count as installed: their files ship in the bundle here.
    QFile f(paths::assetPath(QStringLiteral("packs/manifest.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto manifest = readPackManifest(f.readAll());
    QSet<QString> bundled;
    for (const auto& p : manifest->packs())
      if (p.id.startsWith(QLatin1String("animal.")))
        for (const auto& file : p.files) bundled.insert(file.path);
    static QTemporaryDir data;
    auto* dir = new PackDirectory(data.path(), &PackStore::instance());
    ASSERT_TRUE(testing::waitFor(dir->prepare()));
    PackStore::instance().setUp(manifest, bundled, dir, nullptr);
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    ScreenRegistry::instance().resetForTesting();
    ViewMemory::install(new ViewMemory(store));
    SchoolModeStore::instance().setEnabled(false);
  }
  void gap() { ScreenRegistry::instance().resetForTesting(); }
  const content::AnimalContent& content() const { return *content::AnimalContent::loaded(); }
  std::shared_ptr<prefs::MemoryPreferenceStore> store = std::make_shared<prefs::MemoryPreferenceStore>();
};

TEST(AnimalSceneRules, StandardViewsSidesColoursAndOutliers) {
  const double d = 2.0;
  const render::Vec3 left = animalViewOffset(AnimalView3::left, d);
  EXPECT_NEAR(left.x, -d * std::cos(0.12), 1e-12);
  EXPECT_NEAR(left.y, d * std::sin(0.12), 1e-12);
  const render::Vec3 dorsal = animalViewOffset(AnimalView3::dorsal, d);
  EXPECT_DOUBLE_EQ(dorsal.x, -0.4);
  EXPECT_DOUBLE_EQ(dorsal.y, 1.96);
  EXPECT_NEAR(animalViewOffset(AnimalView3::cranial, d).z, -d * std::cos(0.12), 1e-12);

  struct Side { AnimalSide side; const char* name; bool passes; };
  for (const Side& c : {Side{AnimalSide::right, "dog_femur_L", false}, Side{AnimalSide::right, "dog_femur_R", true},
                        Side{AnimalSide::left, "dog_femur_R", false}, Side{AnimalSide::left, "dog_skull", true},
                        Side{AnimalSide::both, "dog_femur_L", true}})
    EXPECT_EQ(animalSidePasses(c.side, QString::fromLatin1(c.name)), c.passes) << c.name;

  content::AnimalStructure s;
  s.colour = QStringLiteral("#e8dcc0");
  const Rgba bone = structureColor(s);
  EXPECT_DOUBLE_EQ(bone[0], 0xe8 / 255.0);
  EXPECT_DOUBLE_EQ(bone[2], 0xc0 / 255.0);
  EXPECT_DOUBLE_EQ(bone[3], 1.0);
  s.colour = QStringLiteral("brown");
  EXPECT_THROW(structureColor(s), std::invalid_argument);

  auto box = [](double x) { return WorldBox{{x - 0.01, 0, 0}, {x + 0.01, 0.02, 0.02}}; };
  // Three boxes stay whatever their spread; from four on, the far ones go.
  EXPECT_EQ(dropOutlierBoxes({box(0), box(5), box(9)}, 0.3).size(), 3u);
  const auto kept = dropOutlierBoxes({box(0), box(0.1), box(5), box(0.2)}, 0.3);
  ASSERT_EQ(kept.size(), 3u);
  for (const WorldBox& b : kept) EXPECT_LT(b.centre().x, 1);
  WorldBox nan{{std::nan(""), 0, 0}, {std::nan(""), 0, 0}};
  EXPECT_EQ(dropOutlierBoxes({box(0), box(0.1), nan, box(0.2)}, 0.3).size(), 3u);

  EXPECT_EQ(animalSystemLayer(QStringLiteral("integumentary")), 1);
  EXPECT_EQ(animalSystemLayer(QStringLiteral("muscular")), 2);
  EXPECT_EQ(animalSystemLayer(QStringLiteral("visceral")), 3);
  EXPECT_EQ(animalSystemLayer(QStringLiteral("skeletal")), 0);
  EXPECT_FALSE(animalSystemLayer(QStringLiteral("nervous")));
}

TEST_F(AnimalScene, EveryStructureIsOnItsSystemsLayerAndPeelsWithIt) {
  for (const auto& species : content().species()) {
    gap();
    testing::SceneWindow win(900, 600);
    AtlasPage page(win, species.id);
    ASSERT_TRUE(page.atlas);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs)) << species.id.toStdString();
    AnimalSceneController* scene = page.scene();
    // Every mesh a record names is a registered scene part, and only those.
    QStringList named = meshesOf(content(), species.id);
    QStringList registered = scene->meshes();
    named.sort();
    registered.sort();
    EXPECT_EQ(registered, named) << species.id.toStdString();
    for (const auto& sys : species.systems)
      for (const QString& m : meshesOf(content(), species.id, sys.slug))
        EXPECT_EQ(scene->layerOfMesh(m), animalSystemLayer(sys.slug)) << m.toStdString();

    // Level 0 shows every system; each level takes the next one away; the skeleton stays.
    for (int level = 0; level <= 3; ++level) {
      page.atlas->setPeel(level);
      for (const auto& sys : species.systems) {
        const int layer = *animalSystemLayer(sys.slug);
        const bool expect = layer == 0 || level < layer;
        for (const QString& m : meshesOf(content(), species.id, sys.slug))
          EXPECT_EQ(scene->meshVisible(m), expect) << m.toStdString() << " at level " << level;
      }
    }
  }
}

TEST_F(AnimalScene, SideFilterSchoolModeHidingAndColours) {
  testing::SceneWindow win(900, 600);
  AtlasPage page(win, QStringLiteral("dog"));
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  AnimalSceneController* scene = page.scene();
  page.atlas->setPeel(3);
  page.atlas->setSide(int(AnimalSide::right));
  EXPECT_FALSE(scene->meshVisible(QStringLiteral("dog_femur_L")));
  EXPECT_TRUE(scene->meshVisible(QStringLiteral("dog_femur_R")));
  EXPECT_TRUE(scene->meshVisible(QStringLiteral("dog_skull")));
  // Show all brings back what the user hid, not what the side filter drops.
  scene->showAll();
  EXPECT_FALSE(scene->meshVisible(QStringLiteral("dog_femur_L")));
  page.atlas->setSide(int(AnimalSide::both));
  EXPECT_TRUE(scene->meshVisible(QStringLiteral("dog_femur_L")));

  // Selecting paints exactly the structure's meshes amber; clearing gives each its own
  // colour back.
  const content::AnimalStructure* femur = content().structureById(QStringLiteral("dog.skeletal.femur"));
  ASSERT_TRUE(femur);
  page.atlas->selectById(QStringLiteral("dog_femur_R"));
  EXPECT_EQ(page.atlas->selectedId(), femur->id);
  EXPECT_TRUE(sameColour(scene->shownColor(QStringLiteral("dog_femur_L")), kAmber));
  EXPECT_TRUE(sameColour(scene->shownColor(QStringLiteral("dog_femur_R")), kAmber));
  EXPECT_FALSE(sameColour(scene->shownColor(QStringLiteral("dog_skull")), kAmber));
  EXPECT_TRUE(page.atlas->card().value(QStringLiteral("header")).toString().endsWith(catalogOf()->atlasSideRight()));
  page.atlas->selectById({});
  EXPECT_TRUE(page.atlas->selectedId().isEmpty());
  EXPECT_TRUE(sameColour(scene->shownColor(QStringLiteral("dog_femur_R")), structureColor(*femur)));
  EXPECT_TRUE(scene->meshColors().empty());

  // Hide takes the selection out of the picture until show all.
  page.atlas->selectById(QStringLiteral("dog_femur_R"));
  page.atlas->hideSelected();
  EXPECT_TRUE(page.atlas->hiddenParts());
  EXPECT_TRUE(page.atlas->selectedId().isEmpty());
  EXPECT_FALSE(scene->meshVisible(QStringLiteral("dog_femur_R")));
  page.atlas->showAllParts();
  EXPECT_TRUE(scene->meshVisible(QStringLiteral("dog_femur_R")));
  EXPECT_FALSE(page.atlas->hiddenParts());

  // A muscle selected at peel 1 goes when the muscles are peeled away; a bone stays.
  page.atlas->setPeel(1);
  const QString muscle = meshesOf(content(), QStringLiteral("dog"), QStringLiteral("muscular")).value(0);
  ASSERT_FALSE(muscle.isEmpty());
  page.atlas->selectById(muscle);
  page.atlas->setPeel(2);
  EXPECT_TRUE(page.atlas->selectedId().isEmpty());
  page.atlas->selectById(QStringLiteral("dog_skull"));
  page.atlas->setPeel(3);
  EXPECT_FALSE(page.atlas->selectedId().isEmpty());
  // Reveal brings a peeled structure's layer back and frames it.
  page.atlas->selectStructure(content().structureByMesh(muscle)->id);
  page.atlas->revealSelected();
  EXPECT_EQ(page.atlas->peelLevel(), 1);
  EXPECT_TRUE(scene->meshVisible(muscle));

  // School mode keeps one node out of the picture whatever the side.
  const QString hidden = QStringLiteral("dog_skeletal_os-penis");
  page.atlas->setPeel(3);
  EXPECT_TRUE(scene->meshVisible(hidden));
  SchoolModeStore::instance().setEnabled(true);
  EXPECT_FALSE(scene->meshVisible(hidden));
  page.atlas->setSide(int(AnimalSide::left));
  EXPECT_FALSE(scene->meshVisible(hidden));
  SchoolModeStore::instance().setEnabled(false);
  EXPECT_TRUE(scene->meshVisible(hidden));
}

TEST_F(AnimalScene, FramingLeavesOutFarMeshesAndResetGoesHome) {
  testing::SceneWindow win(900, 600);
  AtlasPage page(win, QStringLiteral("dog"));
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  AnimalSceneController* scene = page.scene();
  const double size = speciesSize(scene->species());
  scene->frameMeshes({QStringLiteral("dog_skull")});
  const auto skull = *scene->meshBounds(QStringLiteral("dog_skull"));
  EXPECT_NEAR(scene->focus().x, skull.centre().x, 1e-9);
  EXPECT_GE(scene->distance(), size * 0.12 - 1e-9);
  // Three close boxes and one far one: the far one is dropped from the framing.
  const QStringList four{QStringLiteral("dog_skull"), QStringLiteral("dog_skull"), QStringLiteral("dog_skull"),
                         QStringLiteral("dog_pelvis")};
  scene->frameMeshes(four);
  EXPECT_NEAR(scene->focus().x, skull.centre().x, 1e-9);
  scene->resetView();
  const render::Vec3 centre = speciesCentre(scene->species());
  EXPECT_NEAR(scene->focus().x, centre.x, 1e-9);
  EXPECT_NEAR(scene->distance(), size * 2.4, 1e-9);
  const render::Vec3 eye = scene->viewer()->cameraModelMatrix().translation();
  const render::Vec3 want = centre + animalViewOffset(scene->view(), size * 2.4);
  EXPECT_NEAR((eye - want).length(), 0, 1e-6);
}

TEST_F(AnimalScene, EachSpeciesRemembersItsOwnView) {
  const OrbitPose turned{{0.05, 0.3, 0}, 0.9, 0.3, 1.2};
  {
    testing::SceneWindow win(900, 600);
    AtlasPage page(win, QStringLiteral("dog"));
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    EXPECT_FALSE(viewMemory().get(animalViewKey(QStringLiteral("dog"))));
    page.atlas->setPeel(2);
    page.atlas->setSide(int(AnimalSide::left));
    page.scene()->animator()->animateTo(turned, 0);
    ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->viewSavePending(); }));
    // Switching species writes the dog's view at once and starts the cat afresh.
    page.atlas->switchSpecies(QStringLiteral("cat"));
    const auto dog = viewMemory().get(animalViewKey(QStringLiteral("dog")));
    ASSERT_TRUE(dog);
    EXPECT_EQ((*dog)["p"], 2);
    EXPECT_EQ((*dog)["d"], "left");
    EXPECT_EQ((*dog)["c"], ojson::array({50, 300, 0, 900, 300, 1200}));
    EXPECT_EQ(page.atlas->peelLevel(), 1);
    EXPECT_EQ(page.atlas->side(), AnimalSide::both);
    gap();
    const bool up = testing::waitUntil([&] { return page.loaded() && page.scene()->species().id == "cat"; }, 15000);
    if (!up) ADD_FAILURE() << (page.host() ? page.host()->speciesId().toStdString() : "none") << " scene " << page.atlas->hasScene() << " held " << (page.host() && page.host()->heldForLoad());
    ASSERT_TRUE(up);
    EXPECT_FALSE(viewMemory().get(animalViewKey(QStringLiteral("cat"))));
  }
  gap();
  testing::SceneWindow win(900, 600);
  AtlasPage page(win, QStringLiteral("dog"));
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_EQ(page.atlas->peelLevel(), 2);
  EXPECT_EQ(page.atlas->side(), AnimalSide::left);
  const OrbitPose back = page.scene()->animator()->pose();
  EXPECT_NEAR(back.az, 0.9, 1e-6);
  EXPECT_NEAR(back.r, 1.2, 1e-6);
  EXPECT_FALSE(page.atlas->restoring());
}

TEST_F(AnimalScene, BadSavedViewsAndPointVisits) {
  // A camera list with distance 0 is ignored as a whole.
  viewMemory().put(animalViewKey(QStringLiteral("cat")), ojson::parse(R"({"c":[0,0,0,0,0,0],"p":2,"d":"left"})"));
  {
    testing::SceneWindow win(900, 600);
    AtlasPage page(win, QStringLiteral("cat"));
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    EXPECT_EQ(page.atlas->peelLevel(), 1);
    EXPECT_EQ(page.atlas->side(), AnimalSide::both);
  }
  // A peel of 5 is skipped; side and camera still apply.
  viewMemory().put(animalViewKey(QStringLiteral("cat")), ojson::parse(R"({"c":[0,100,0,500,200,900],"p":5,"d":"right"})"));
  {
    gap();
    testing::SceneWindow win(900, 600);
    AtlasPage page(win, QStringLiteral("cat"));
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    EXPECT_EQ(page.atlas->peelLevel(), 1);
    EXPECT_EQ(page.atlas->side(), AnimalSide::right);
    EXPECT_NEAR(page.scene()->animator()->pose().r, 0.9, 1e-6);
  }
  // Opened on a point: points shown on the skin, nothing restored or saved.
  const auto points = content().pointsOf(QStringLiteral("dog"));
  ASSERT_FALSE(points.empty());
  gap();
  testing::SceneWindow win(900, 600);
  AtlasPage page(win, QStringLiteral("dog"), points.front()->id);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_TRUE(page.atlas->showPoints());
  EXPECT_EQ(page.atlas->peelLevel(), 0);
  EXPECT_FALSE(page.atlas->persistViews());
  page.scene()->animator()->animateTo(OrbitPose{{0, 0.3, 0}, 1, 0.2, 1}, 0);
  QTest::qWait(1200);
  EXPECT_FALSE(viewMemory().get(animalViewKey(QStringLiteral("dog"))));
  EXPECT_FALSE(page.atlas->pointMarkers().isEmpty()) << "the points are drawn on the skin";
  win.grab().save(testing::screenshotPath(QStringLiteral("animal_dog_points.png")));
  const QVariantMap sheet = page.atlas->openPointSheet(points.front()->id);
  EXPECT_FALSE(sheet.value(QStringLiteral("title")).toString().isEmpty());
  // Points on at a deeper peel bring the skin back; off keeps the peel.
  page.atlas->setPeel(2);
  page.atlas->togglePoints(false);
  EXPECT_EQ(page.atlas->peelLevel(), 2);
  page.atlas->togglePoints(true);
  EXPECT_EQ(page.atlas->peelLevel(), 0);
}

// Both species at two peel levels, in three languages, wide and narrow.
TEST_F(AnimalScene, Screenshots) {
  struct Shot { const char* lang; int w, h; };
  for (const Shot& shot : {Shot{"en", 1400, 900}, Shot{"ar", 900, 600}, Shot{"ja", 900, 600}}) {
    LanguageSettings::instance().chooseCode(QString::fromLatin1(shot.lang));
    for (const auto& species : content().species()) {
      gap();
      testing::SceneWindow win(shot.w, shot.h);
      AtlasPage page(win, species.id);
      ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
      for (int level : {0, 2}) {
        page.atlas->setPeel(level);
        if (level == 2) page.atlas->selectById(meshesOf(content(), species.id, QStringLiteral("visceral")).value(0));
        QTest::qWait(400);
        const QImage img = win.grab();
        EXPECT_FALSE(img.isNull());
        img.save(testing::screenshotPath(QStringLiteral("animal_%1_%2_peel%3.png").arg(species.id, QString::fromLatin1(shot.lang)).arg(level)));
      }
    }
  }
  LanguageSettings::instance().chooseCode(QStringLiteral("en"));
}

}  // namespace
}  // namespace veltrisa

namespace veltrisa {
namespace {

// The structure page and the disease page of the bundled content, as a learner reads them.
TEST(AnimalPages, StructurePageAndDiseasePage) {
  ASSERT_FALSE(async::errorOf(content::animalContent()));
  const content::AnimalContent& c = *content::AnimalContent::loaded();
  AnimalStructurePageState femur;
  femur.setStructureId(QStringLiteral("dog.skeletal.femur"));
  ASSERT_TRUE(femur.valid());
  EXPECT_TRUE(femur.header().startsWith(QStringLiteral("Dog · ")));
  EXPECT_EQ(femur.title(), QStringLiteral("Femur"));
  EXPECT_TRUE(femur.paired());
  EXPECT_TRUE(femur.caution()) << "a schematic shape has the caution look";
  EXPECT_EQ(femur.badge(), catalogOf()->animalFidelity(catalogOf()->sourceFidelityIllustrative().toLower()));
  EXPECT_FALSE(femur.keyPoints().isEmpty());
  EXPECT_TRUE(femur.credit().startsWith(catalogOf()->sourceOwnTextCredit()));
  femur.setNote(QStringLiteral("feel the trochanter"));
  EXPECT_EQ(femur.note(), QStringLiteral("feel the trochanter"));
  femur.setNote(QStringLiteral("  "));
  EXPECT_TRUE(femur.note().trimmed().isEmpty());
  const bool was = femur.bookmarked();
  femur.toggleBookmark();
  EXPECT_NE(femur.bookmarked(), was);
  femur.toggleBookmark();

  // A disease of the femur lists the structures of the species the learner came from.
  const QVariantList diseases = femur.conditions();
  ASSERT_FALSE(diseases.isEmpty());
  AnimalConditionPageState page;
  page.setArticleId(diseases.front().toMap().value(QStringLiteral("id")).toString());
  page.setSpeciesId(QStringLiteral("dog"));
  EXPECT_FALSE(page.title().isEmpty());
  EXPECT_TRUE(page.header().startsWith(catalogOf()->animalDiseaseLabel()));
  for (const QVariant& s : page.structures())
    EXPECT_EQ(c.structureById(s.toMap().value(QStringLiteral("id")).toString())->species, QStringLiteral("dog"));
  EXPECT_FALSE(page.structures().isEmpty());

  // Markup in article blocks: headings stay plain, bullets and paragraphs get bold and italics.
  EXPECT_EQ(articleBlockValue(QStringLiteral("# **Title**")).value(QStringLiteral("kind")).toString(), QStringLiteral("heading"));
  EXPECT_EQ(articleBlockValue(QStringLiteral("#Title")).value(QStringLiteral("kind")).toString(), QStringLiteral("paragraph"));
  EXPECT_TRUE(articleBlockValue(QStringLiteral("- a **b**")).value(QStringLiteral("text")).toString().contains(QStringLiteral("<b>")));
}

}  // namespace
}  // namespace veltrisa

namespace veltrisa {
namespace {

TEST(AnimalPages, PagesLoadAndShowTheirTexts) {
  Theme::loadBrandFont();
  ASSERT_FALSE(async::errorOf(content::animalContent()));
  struct Case { const char* qml; const char* titleItem; const char* shot; };
  for (const Case& c : {Case{"AnimalStructurePage { structureId: \"dog.skeletal.femur\"; showIn3d: true }", "animalPageTitle", "animal_structure_page.png"},
                        Case{"AnimalConditionPage { articleId: \"dog.hip_dysplasia\"; speciesId: \"dog\" }", "animalConditionTitle", "animal_condition_page.png"}}) {
    testing::SceneWindow win(900, 700);
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent comp(win.engine());
    comp.setData(QByteArray("import QtQuick\nimport Veltrisa.App\n") + c.qml + "\n", QUrl(QStringLiteral("qrc:/tests/AnimalPage.qml")));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(comp.create()));
    for (const auto& e : comp.errors()) ADD_FAILURE() << e.toString().toStdString();
    ASSERT_TRUE(item);
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    QQuickItem* title = testing::findItem(item.get(), QString::fromLatin1(c.titleItem));
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->property("text").toString().isEmpty());
    QTest::qWait(100);
    win.grab().save(testing::screenshotPath(QString::fromLatin1(c.shot)));
  }
}

}  // namespace
}  // namespace veltrisa
