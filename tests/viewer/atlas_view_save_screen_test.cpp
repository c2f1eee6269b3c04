// The atlas tab on the bundled whole body remembers its view: a turned camera, peel,
// selection, section cut and landmark overlay are written when the viewer is released, a restarted app puts them back before
// saving anything, and an atlas opened on something else never writes. With a screenshot of
// the reopened tab when VELTRISA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>

#include "app/atlas/atlas_view_save.h"
#include "app/atlas/scene_part_nodes.h"
#include "app/atlas/view_memory.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/screen_registry.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

constexpr int kLoadMs = 120000;

// One page made from QML inside the test window, released when it goes.
struct Page {
  Page(testing::SceneWindow& win, const QUrl& url, const QByteArray& text = {}) {
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    if (text.isEmpty())
      c.loadUrl(url);
    else
      c.setData(text, url);
    item = qobject_cast<QQuickItem*>(c.create());
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!item) return;
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    host = item->findChild<AtlasViewerHost*>();
    save = item->findChild<AtlasViewSave*>();
  }
  ~Page() { delete item; }
  bool loaded() const {
    return host && host->ready() && !host->heldForLoad();
  }
  QQuickItem* item = nullptr;
  AtlasViewerHost* host = nullptr;
  AtlasViewSave* save = nullptr;
};

const QUrl kAtlasTab(QStringLiteral("qrc:/Veltrisa/App/AtlasPage.qml"));

class AtlasViewSaveScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    restartApp();
  }
  // A new view memory read from what the last one stored, as at a new start of the app.
  void restartApp() {
    ScreenRegistry::instance().resetForTesting();  // no gap to wait out after the last viewer
    auto* memory = new ViewMemory(store);
    if (auto text = store->getString(ViewMemory::prefKey)) memory->restore(*text);
    ViewMemory::install(memory);
  }
  std::optional<ojson> record(const QString& key) const { return viewMemory().get(key); }
  std::optional<qint64> stamp(const QString& key) const {
    const auto* s = viewMemory().states().find(key);
    return s ? std::optional<qint64>(s->t) : std::nullopt;
  }
  static QString firstPickableMuscle(ModelController* c) {
    for (const ScenePart* p : c->allParts())
      if (p->system == BodySystem::muscle && c->isPartPickable(p->id)) return p->id;
    return {};
  }

  std::shared_ptr<prefs::MemoryPreferenceStore> store = std::make_shared<prefs::MemoryPreferenceStore>();
  const OrbitPose turned{{0.05, 0.3, 0}, 0.9, 0.3, 1.8};
  const SectionCut cut{SectionAxis::coronal, 0.45};
};

TEST_F(AtlasViewSaveScreen, TurnedViewIsWrittenOnReleaseAndPutBackAfterARestart) {
  QString selected;
  {
    testing::SceneWindow win(480, 640);
    Page page(win, kAtlasTab);
    ASSERT_TRUE(page.host && page.save);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    EXPECT_FALSE(page.save->storedViewPending()) << "nothing was stored for this model";
    EXPECT_TRUE(page.save->saving());

    ModelController* c = page.host->controller();
    // Landmarks on (which peels the muscles away), then the learner picks a shallower depth.
    page.item->findChild<QQuickItem*>(QStringLiteral("atlasViewer"))->setProperty("landmarksShown", true);
    c->setPeel(1);
    selected = firstPickableMuscle(c);  // one that the peel leaves in place
    ASSERT_FALSE(selected.isEmpty());
    page.host->selectPart(selected);
    PartLooks::of(c)->applySection(cut);
    page.host->animator()->animateTo(turned, 0);
    ASSERT_TRUE(testing::waitUntil([&] { return page.save->savePending(); }));
  }  // the page goes while its save still waits: the release writes it
  const auto saved = record(QStringLiteral("human:whole"));
  ASSERT_TRUE(saved);
  const render::Vec3 offset = orbitOffset(turned.az, turned.el, turned.r);
  const ojson c = ojson::array({50, 300, 0, toMilli(offset.x), toMilli(offset.y), toMilli(offset.z)});
  EXPECT_EQ((*saved)["c"], c);
  EXPECT_EQ((*saved)["p"], 1);
  EXPECT_EQ((*saved)["sel"], selected.toStdString());
  EXPECT_EQ((*saved)["cut"], ojson::parse(R"(["coronal",450])"));
  EXPECT_EQ((*saved)["lm"], 1);
  EXPECT_EQ(viewMemory().lastHumanModel(), QStringLiteral("human:whole"));
  const qint64 savedAt = *stamp(QStringLiteral("human:whole"));

  restartApp();
  testing::SceneWindow win(480, 640);
  Page page(win, kAtlasTab);
  ASSERT_TRUE(page.host && page.save);
  ASSERT_FALSE(page.host->ready());
  EXPECT_TRUE(page.save->storedViewPending());
  // The viewer is up with its opening camera but the stored view is not on screen yet:
  // no save may write now.
  bool checkedBeforeApply = false;
  QObject::connect(page.host, &AtlasViewerHost::created, page.save, [&] {
    checkedBeforeApply = true;
    EXPECT_TRUE(page.save->storedViewPending());
    EXPECT_FALSE(page.save->saveNow());
    page.save->schedule();
    ViewMemory::flush();
    EXPECT_EQ(record(QStringLiteral("human:whole")), saved);
  });
  ASSERT_TRUE(testing::waitUntil([&] { return !page.save->storedViewPending(); }, kLoadMs));
  EXPECT_TRUE(checkedBeforeApply);
  EXPECT_EQ(stamp(QStringLiteral("human:whole")), savedAt);

  OrbitAnimator* a = page.host->animator();
  EXPECT_NEAR((a->focus() - toVec(turned.focus)).length(), 0, 1e-3);
  EXPECT_NEAR(a->azimuth(), turned.az, 1e-3);
  EXPECT_NEAR(a->elevation(), turned.el, 1e-3);
  EXPECT_NEAR(a->radius(), turned.r, 1e-3);
  EXPECT_EQ(page.host->controller()->peelLevel(), 1);
  EXPECT_EQ(page.host->selectedPart(), selected);
  EXPECT_EQ(PartLooks::of(page.host->controller())->sectionCut(), cut);
  QQuickItem* viewer = page.item->findChild<QQuickItem*>(QStringLiteral("atlasViewer"));
  EXPECT_FALSE(viewer->property("pickedPart").toString().isEmpty()) << "the restored selection shows its name";
  EXPECT_TRUE(viewer->property("landmarksShown").toBool());
  EXPECT_TRUE(page.save->saving());

  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (!out.isEmpty()) {
    QDir().mkpath(out);
    win.grab().save(out + "/atlas_reopened_view.png");
  }
  // Saving the view as it came back changes nothing stored.
  EXPECT_TRUE(page.save->saveNow());
  EXPECT_EQ(stamp(QStringLiteral("human:whole")), savedAt);
}

// X-ray sets back everything but the selection; a view restored in x-ray keeps its selection
// lit, as switching x-ray on by hand does.
TEST_F(AtlasViewSaveScreen, AViewRestoredInXrayKeepsItsSelectionLit) {
  QString selected, other;
  auto checkFocus = [&](ModelController* c, const char* when) {
    const auto& faded = PartLooks::of(c)->fadedNow();
    EXPECT_FALSE(faded.count(selected)) << when << ": the selection stays lit";
    EXPECT_TRUE(faded.count(other)) << when << ": the other muscles are set back";
  };
  {
    testing::SceneWindow win(480, 640);
    Page page(win, kAtlasTab);
    ASSERT_TRUE(page.host && page.save);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    ModelController* c = page.host->controller();
    selected = firstPickableMuscle(c);
    for (const ScenePart* p : c->allParts())
      if (p->system == BodySystem::muscle && p->id != selected && !scenePartNodes(selected).count(p->id)) {
        other = p->id;
        break;
      }
    ASSERT_FALSE(selected.isEmpty() || other.isEmpty());
    page.host->selectPart(selected);
    page.save->setXray(true);
    checkFocus(c, "switched on by hand");
    ASSERT_TRUE(testing::waitUntil([&] { return page.save->savePending(); }));
  }
  ASSERT_EQ((*record(QStringLiteral("human:whole")))["x"], 1);

  restartApp();
  testing::SceneWindow win(480, 640);
  Page page(win, kAtlasTab);
  ASSERT_TRUE(page.host && page.save);
  ASSERT_TRUE(testing::waitUntil([&] { return !page.save->storedViewPending(); }, kLoadMs));
  EXPECT_TRUE(page.save->xray());
  EXPECT_EQ(page.host->selectedPart(), selected);
  checkFocus(page.host->controller(), "restored");
}

TEST_F(AtlasViewSaveScreen, AnAtlasOpenedOnSomethingElseNeitherRestoresNorWrites) {
  // A stored view of the whole body, and "last:human" pointing elsewhere.
  SharedView stored;
  stored.systems = {BodySystem::bone};
  stored.focus = Vec3d{0.2, 0.5, 0};
  stored.eyeOffset = Vec3d{1, 0, 0};
  saveAtlasView(viewMemory(), ModelChoice::of(std::nullopt, false), stored, false);
  viewMemory().setLastHumanModel(QStringLiteral("human:trunk"));
  const std::string before = viewMemory().exportDoc().dump();

  testing::SceneWindow win(480, 640);
  Page page(win, QUrl(QStringLiteral("qrc:/tests/FocusedAtlas.qml")),
            "import QtQuick\nimport Veltrisa.App\n"
            "Item {\n"
            "  AtlasViewer { id: viewer; objectName: \"atlasViewer\"; anchors.fill: parent; wholeBody: true }\n"
            "  AtlasViewSave { host: viewer.host; keepsViews: false }\n"
            "}\n");
  ASSERT_TRUE(page.host && page.save);
  EXPECT_FALSE(page.save->storedViewPending());
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_GT((page.host->animator()->focus() - render::Vec3{0.2, 0.5, 0}).length(), 0.1) << "the stored camera stays unused";
  EXPECT_NE(page.host->controller()->visibleSystems(), std::vector<BodySystem>{BodySystem::bone});

  page.host->animator()->animateTo(turned, 0);
  page.save->schedule();
  EXPECT_FALSE(page.save->savePending());
  ViewMemory::flush();
  EXPECT_FALSE(page.save->saveNow());
  page.host->dispose();
  EXPECT_EQ(viewMemory().exportDoc().dump(), before);
}

}  // namespace
}  // namespace veltrisa
