// The atlas page on the bundled body under the virtual display: select then fade, hide and
// isolate with the attachment lists, peel, systems and sides, the section cut along each
// axis, x-ray, region jump and reset, the keys, a parked and un-parked viewer keeping its
// view, and a restart keeping it. Screenshots when VELTRISA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

#include "app/atlas/atlas_focus.h"
#include "app/atlas/atlas_screen_state.h"
#include "app/content/condition_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/packs/pack_manifest.h"
#include "app/packs/pack_store.h"
#include "app/atlas/view_memory.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_registry.h"
#include "app/shell/theme.h"
#include "app/userdata/body_sex_store.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/attachments.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/render_idle_controller.h"
#include "app/viewer/viewer_settings.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/prefs/preference_store.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

// Upper limit in milliseconds for loading a model, two minutes. The waits end as soon as their
// condition holds, so a fast load costs no extra time.
constexpr int kLoadMs = 120000;
const QUrl kAtlasPage(QStringLiteral("qrc:/Veltrisa/App/AtlasPage.qml"));

// Loads the atlas page into a test window and gives short ways to its state, its items and its
// keys. It keeps a reference to the window, so the window must be declared before it; the page is
// then destroyed first.
struct Page {
  Page(testing::SceneWindow& win) : win(win) {
    // The QML module is in the resources; without this path the page's own imports are not found.
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    c.loadUrl(kAtlasPage);
    item = qobject_cast<QQuickItem*>(c.create());
    // A QML error is reported as a test failure with its text. If no item came out, atlas stays
    // null and loaded() stays false, so the waits in the tests fail instead of reading a null
    // pointer.
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!item) return;
    // This sets the visual parent, which does not own the item, hence the delete in the
    // destructor. The size is copied once and does not follow the window afterwards.
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    atlas = item->findChild<AtlasScreenState*>();
  }
  ~Page() { delete item; }
  AtlasViewerHost* host() const { return atlas ? atlas->host() : nullptr; }
  ModelController* controller() const { return atlas ? atlas->controller() : nullptr; }
  // Three conditions together: the viewer host is ready, it is not held back for a load, and the
  // page state is ready. Tests wait for this before they touch the model, and again after a change
  // of model or a return from parking.
  bool loaded() const {
    AtlasViewerHost* h = host();
    return h && h->ready() && !h->heldForLoad() && atlas->ready();
  }
  QQuickItem* find(const char* name) const { return item->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  // isVisible takes the parents into account, so an item inside a hidden panel counts as not
  // shown. A name that is not found also gives false, so a check that something is absent should
  // use a name shown to exist elsewhere.
  bool shows(const char* name) const {
    QQuickItem* i = find(name);
    return i && i->isVisible();
  }
  // Keys go to the whole screen while its window is the active one.
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // The page's shortcuts act in the active window only, and the test programs running
    // beside this one share the display and can take the focus: ask until it is ours, then
    // press at once (the key is handled before any other event).
    for (int tries = 0; tries < 30 && !win.window()->isActive(); ++tries) {
      // At most 30 tries of half a second, so 15 seconds in the worst case. After that the key is
      // sent anyway and the expectations that follow decide.
      win.window()->requestActivate();
      testing::waitUntil([&] { return win.window()->isActive(); }, 500);
    }
    QTest::keyClick(win.window(), Qt::Key(k), m);
  }
  // Does nothing, not even wait, when no folder is set, so ordinary runs stay fast. Tests must not
  // count on the pause below, as it happens only when pictures are taken.
  void shot(const QString& name) {
    const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
    if (out.isEmpty()) return;
    QDir().mkpath(out);
    // Gives running transitions and the renderer time to finish, so the picture does not show a
    // half-open panel.
    QTest::qWait(400);
    win.grab().save(out + "/" + name + ".png");
  }
  testing::SceneWindow& win;
  QQuickItem* item = nullptr;
  AtlasScreenState* atlas = nullptr;
};

// Fixture for the atlas page on the bundled body. The catalogs and the viewer environment are set
// up once for the suite; preferences, view memory and app-wide flags start fresh for each test.
class AtlasPageScreen : public ::testing::Test {
 protected:
  // Done once because loading the body is slow and the tests only read it.
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
    Theme::loadBrandFont();
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    // The idle controller gets two empty actions, so nothing it triggers reaches the renderer
    // during a test.
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    // X-ray mode is read through a static method and so outlives a page; without this reset it
    // would carry over from one test to the next.
    AtlasScreenState::resetAppWideForTesting();
    // Installed before restartApp, so that from the first page on everything goes to this test's
    // own store, which begins empty.
    prefs::install(store);
    restartApp();
  }
  void TearDown() override { prefs::reset(); }
  // Plays a new start of the app: the screen registry is emptied and a new view memory is filled
  // from the stored text alone. What the earlier memory held but had not written to the store is
  // lost, as in a real restart.
  void restartApp() {
    ScreenRegistry::instance().resetForTesting();
    auto* memory = new ViewMemory(store);
    if (auto text = store->getString(ViewMemory::prefKey)) memory->restore(*text);
    ViewMemory::install(memory);
  }
  // Finds the first part of a system that can be picked now and that the body catalog knows. With
  // withRecord it must also belong to a muscle or bone record, which the tests read. Needs a
  // loaded model, and returns null if nothing fits, so callers assert on it. The part belongs to
  // the catalog.
  static const content::ModelPart* firstPickable(ModelController* c, BodySystem system, bool withRecord) {
    const auto* body = content::BodyCatalog::instance();
    for (const ScenePart* p : c->allParts()) {
      if (p->system != system || !c->isPartPickable(p->id)) continue;
      const content::ModelPart* part = body->part(p->id);
      if (!part) continue;
      if (withRecord && !(part->muscle || part->bone)) continue;
      if (system == BodySystem::bone && part->bone && part->side == BodySide::mid) continue;  // a paired bone shows the side rule
      return part;
    }
    return nullptr;
  }

  // Shared with the installed preferences and the view memory. It stays the same across
  // restartApp, which is what lets a test check that a view survives.
  std::shared_ptr<prefs::MemoryPreferenceStore> store = std::make_shared<prefs::MemoryPreferenceStore>();
};

// Goes through the life of a selection: tap, fade, select again, hide, and then one call that
// undoes both changes.
TEST_F(AtlasPageScreen, SelectThenFadeHideAndShowAll) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(page.atlas);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_TRUE(page.atlas->chips().isEmpty()) << "a plain whole body has no chips";
  EXPECT_FALSE(page.shows("chipRow"));
  EXPECT_TRUE(page.shows("atlas_tools"));
  ModelController* c = page.controller();
  const content::ModelPart* muscle = firstPickable(c, BodySystem::muscle, true);
  ASSERT_TRUE(muscle && muscle->muscle);

  page.atlas->onPartTapped(muscle->id);
  EXPECT_EQ(page.atlas->selectedPart(), muscle->id);
  EXPECT_TRUE(page.shows("selectionPanel"));
  EXPECT_EQ(page.atlas->panel().value("name").toString(), muscleName(muscle->muscle->id, muscle->muscle->name));
  // Every part of the muscle glows, both sides where it has twins.
  for (const auto* p : muscle->muscle->parts) {
    // The catalog can list parts for which this model has no entity; these cannot glow and are
    // passed over.
    if (!c->entityOfPart(p->id)) continue;
    EXPECT_TRUE(PartLooks::of(c)->partColors().count(p->id)) << p->id.toStdString();
  }
  EXPECT_TRUE(page.shows("atlas_tools")) << "a wide window keeps the tools button beside the docked panel";
  page.shot(QStringLiteral("atlas_selected_wide"));

  page.atlas->fadeSelection();
  EXPECT_FALSE(page.atlas->hasSelection());
  // Fading ends the selection but leaves the part in the set of changed parts. That is why the
  // chip for showing everything appears although nothing is selected.
  EXPECT_TRUE(PartLooks::of(c)->partSetView().count(muscle->id));
  EXPECT_EQ(page.atlas->chips(), QStringList{QStringLiteral("chip_showAll")});

  // Needed again because fading dropped the selection, and hiding acts on the selected part.
  page.atlas->selectPart(muscle->id);
  page.atlas->hideSelection();
  EXPECT_TRUE(c->hiddenParts().count(muscle->id));
  EXPECT_FALSE(page.atlas->hasSelection());

  // One call has to bring back the hidden part and the faded one, after which the page is a plain
  // whole body again with no chips.
  page.atlas->clearHighlights();
  EXPECT_TRUE(c->hiddenParts().empty());
  EXPECT_TRUE(PartLooks::of(c)->partSetView().empty());
  EXPECT_TRUE(page.atlas->chips().isEmpty());
}

TEST_F(AtlasPageScreen, NarrowWindowPutsThePanelAtTheBottomWithoutTools) {
  // At 899 wide the page uses its narrow layout, in which the panel takes the bottom and the tools
  // button gives way to it. At 1280, in the test above, both are shown together.
  testing::SceneWindow win(899, 600);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_FALSE(page.atlas->wide());
  const content::ModelPart* bone = firstPickable(page.controller(), BodySystem::bone, true);
  ASSERT_TRUE(bone);
  page.atlas->selectPart(bone->id);
  EXPECT_TRUE(page.shows("selectionPanel"));
  EXPECT_FALSE(page.shows("atlas_tools"));
  page.shot(QStringLiteral("atlas_selected_narrow"));
}

// Stacks up five states and takes them off one by one with Escape, which checks the order as well
// as the effect of each press.
TEST_F(AtlasPageScreen, IsolatingABoneListsItsMusclesAndEscapeUnwinds) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  // A bone with attachments on the bundled body: the humerus side that is shown.
  const auto* body = content::BodyCatalog::instance();
  const content::ModelPart* bone = nullptr;
  for (const ScenePart* p : page.controller()->allParts()) {
    const auto* part = body->part(p->id);
    // At least three muscles, so the attachment lists checked below have something to show, and
    // pickable, so that it can be selected at all.
    if (part && part->bone && part->bone->muscles.size() >= 3 && page.controller()->isPartPickable(p->id)) {
      bone = part;
      break;
    }
  }
  ASSERT_TRUE(bone);
  page.atlas->selectPart(bone->id);
  page.atlas->setFocusMode(true);
  // Focus mode and the cut are set before the isolation so that each later Escape finds something
  // to undo; the chrome is hidden last, after the lists have been checked.
  page.atlas->setSectionCut(int(SectionAxis::axial), 0.4);
  page.atlas->isolateSelection();
  // The request is under way but not yet in effect: isolating() is true while the attachment data
  // loads, and isolationActive() takes over once it is there. The two are not true together here.
  EXPECT_TRUE(page.atlas->isolating());
  ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->isolationActive(); }, kLoadMs));
  EXPECT_FALSE(page.atlas->isolating());
  EXPECT_TRUE(page.atlas->attachmentsShown());
  // The two lists are added up because a bone may have only origins or only insertions.
  const int listed = page.atlas->originMuscles().size() + page.atlas->insertionMuscles().size();
  EXPECT_GT(listed, 0) << "the bone's attached muscles are listed";
  EXPECT_TRUE(page.atlas->chips().contains(QStringLiteral("isolation")));
  page.shot(QStringLiteral("atlas_bone_isolated"));

  // Escape: selection, isolation, cut, x-ray, then the chrome.
  page.atlas->toggleChrome();
  EXPECT_FALSE(page.atlas->chromeVisible());
  // One press undoes one thing. If a press took two steps at once, the next check would still
  // pass, but a press would then be left over and the chrome would be shown too early or toggled.
  page.key(Qt::Key_Escape);
  EXPECT_FALSE(page.atlas->hasSelection());
  page.key(Qt::Key_Escape);
  EXPECT_FALSE(page.atlas->isolationActive());
  // The overlay's part set must be emptied together with the isolation, or attachment areas would
  // stay drawn on the whole body.
  EXPECT_TRUE(AttachmentOverlays::of(page.controller())->partSetView2().empty());
  page.key(Qt::Key_Escape);
  EXPECT_FALSE(page.atlas->hasSectionCut());
  page.key(Qt::Key_Escape);
  EXPECT_FALSE(AtlasScreenState::xrayMode());
  page.key(Qt::Key_Escape);
  EXPECT_TRUE(page.atlas->chromeVisible());
}

TEST_F(AtlasPageScreen, MuscleIsolationShowsItsAttachmentsAndShowAllLeavesIt) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  const content::ModelPart* muscle = firstPickable(page.controller(), BodySystem::muscle, true);
  ASSERT_TRUE(muscle);
  page.atlas->selectPart(muscle->id);
  // The other way into an isolation: the tools sheet entry, run by its name, on a selected muscle.
  page.atlas->runTool(QStringLiteral("tool_attachments"));
  ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->isolationActive(); }, kLoadMs));
  EXPECT_EQ(page.atlas->peelLevel(), 0);
  EXPECT_TRUE(page.atlas->partsChanged());
  EXPECT_FALSE(page.atlas->attachmentsShown()) << "lists come with a bone isolation only";
  // partsChanged() is true, yet the chip for showing everything stays away during an isolation.
  // Compare the faded part in the first test, where the same kind of change does bring it up.
  EXPECT_FALSE(page.atlas->chips().contains(QStringLiteral("chip_showAll")));
  // The isolation narrows the systems to bones and muscles; the fuller set from before has to be
  // remembered so that leaving can restore it.
  const auto systemsDuring = page.atlas->visibleSystems();
  EXPECT_EQ(systemsDuring, (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle}));
  // Show all also ends the isolation, so there is no need to leave it first.
  page.atlas->clearHighlights();
  EXPECT_FALSE(page.atlas->isolationActive());
  EXPECT_EQ(page.atlas->visibleSystems(),
            (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle, BodySystem::artery, BodySystem::vein, BodySystem::nerve}))
      << "the systems before the isolation come back";
}

TEST_F(AtlasPageScreen, PeelSystemsSidesCutAndXray) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  ModelController* c = page.controller();
  for (int level : {0, 1, 2, 3}) {
    page.atlas->applyPeelLevel(level);
    EXPECT_EQ(c->peelLevel(), level);
    // Level 0 is the unpeeled body, so the chip appears from level 1 on.
    EXPECT_EQ(page.atlas->chips().contains(QStringLiteral("chip_peel")), level > 0);
  }
  page.shot(QStringLiteral("atlas_peeled"));
  page.atlas->applyPeelLevel(0);

  page.atlas->setSystemVisible(QStringLiteral("muscle"), false);
  EXPECT_EQ(std::count(c->visibleSystems().begin(), c->visibleSystems().end(), BodySystem::muscle), 0);
  // With the muscles switched off the page counts as a bone view, without bone mode having been
  // set.
  EXPECT_TRUE(page.atlas->boneView());
  page.atlas->setSystemVisible(QStringLiteral("muscle"), true);
  // The filter goes in as a number because the method is also called from QML; the controller
  // holds it as the enum.
  page.atlas->setSideFilter(int(SideFilter::left));
  EXPECT_EQ(c->sideFilter(), SideFilter::left);

  for (int axis : {0, 1, 2}) {
    // One position on either side of the middle for every axis. Setting a cut replaces the one
    // before, so after the loops axis 2 at 0.75 is in place.
    for (double pos : {0.25, 0.75}) {
      page.atlas->setSectionCut(axis, pos);
      const auto cut = PartLooks::of(c)->sectionCut();
      ASSERT_TRUE(cut);
      EXPECT_EQ(int(cut->axis), axis);
      EXPECT_DOUBLE_EQ(cut->position, pos);
    }
  }
  EXPECT_TRUE(page.shows("sectionBar"));
  page.shot(QStringLiteral("atlas_cut"));
  // With a cut in place the section tool removes it, so the same entry serves to start and to end
  // a cut.
  page.atlas->runTool(QStringLiteral("tool_section"));
  EXPECT_FALSE(PartLooks::of(c)->sectionCut());

  page.atlas->runTool(QStringLiteral("tool_xray"));
  EXPECT_TRUE(AtlasScreenState::xrayMode());
  // X-ray works by fading parts, and these are kept in a set apart from the parts the user faded.
  // Leaving focus mode can therefore empty this set without touching the other.
  EXPECT_FALSE(PartLooks::of(c)->fadedByFocus().empty());
  EXPECT_TRUE(page.atlas->chips().contains(QStringLiteral("chip_xray")));
  page.atlas->setFocusMode(false);
  EXPECT_TRUE(PartLooks::of(c)->fadedByFocus().empty());
}

TEST_F(AtlasPageScreen, RegionJumpViewDirectionsAndReset) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  OrbitAnimator* a = page.controller()->animator();
  // The home pose is the measure for being zoomed in and is needed below, so the test cannot go on
  // without it.
  ASSERT_TRUE(a && a->homePose());
  EXPECT_TRUE(page.atlas->regionJumpAvailable());
  EXPECT_FALSE(page.atlas->regionJumpShownNow()) << "not zoomed in yet";
  OrbitPose closer = a->pose();
  // A smaller radius brings the camera closer. Dividing by 1.5 turns a home radius of 3 into 2,
  // which is near enough for the region jump to appear.
  closer.r = a->homePose()->r / 1.5;
  a->animateTo(closer, 0);
  ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->regionJumpShownNow(); }, 5000));
  page.atlas->jumpToRegion(4);  // knee
  // The jump is animated; focus and radius have their final values only once the animator has
  // stopped.
  ASSERT_TRUE(testing::waitUntil([&] { return !a->animating(); }, 5000));
  EXPECT_NEAR(a->focus().y, -0.4, 1e-6);
  EXPECT_NEAR(a->radius(), 0.7, 1e-6);
  EXPECT_EQ(page.atlas->regionJumpSelected(), 4);
  // The jump needs both the zoom and a visible chrome. Toggling it back restores the state for the
  // rest of the test.
  page.atlas->toggleChrome();
  EXPECT_FALSE(page.atlas->regionJumpShownNow()) << "hidden chrome hides the jump";
  page.atlas->toggleChrome();

  page.atlas->setViewDirection(int(ViewDir::posterior));
  EXPECT_EQ(page.atlas->viewDirection(), int(ViewDir::posterior));
  // The reset is checked from the back view, so that ending at the front is a real change.
  page.atlas->resetView();
  EXPECT_EQ(page.atlas->viewDirection(), int(ViewDir::anterior));
}

// The sheets are popups with transitions, so the checks wait for opened after a key and for
// visible to turn false after closing.
TEST_F(AtlasPageScreen, KeysOpenTheSheetsAndToggleTheChrome) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  // Found as plain objects, since a Qt Quick Controls popup is not an item.
  QObject* layers = page.item->findChild<QObject*>(QStringLiteral("layersSheet"));
  QObject* tools = page.item->findChild<QObject*>(QStringLiteral("toolsSheet"));
  ASSERT_TRUE(layers && tools);
  page.key(Qt::Key_L);
  ASSERT_TRUE(testing::waitUntil([&] { return layers->property("opened").toBool(); }, 3000));
  page.shot(QStringLiteral("atlas_layers_sheet"));
  QMetaObject::invokeMethod(layers, "close");
  // The first sheet has to be gone before T is pressed, as an open popup can take the key away
  // from the page.
  ASSERT_TRUE(testing::waitUntil([&] { return !layers->property("visible").toBool(); }, 3000));
  page.key(Qt::Key_T);
  ASSERT_TRUE(testing::waitUntil([&] { return tools->property("opened").toBool(); }, 3000));
  page.shot(QStringLiteral("atlas_tools_sheet"));
  QMetaObject::invokeMethod(tools, "close");
  ASSERT_TRUE(testing::waitUntil([&] { return !tools->property("visible").toBool(); }, 3000));
  page.key(Qt::Key_H);
  EXPECT_FALSE(page.atlas->chromeVisible());
  page.key(Qt::Key_H);
  EXPECT_TRUE(page.atlas->chromeVisible());
}

// An empty part id stands for a tap beside the body. Such a tap acts only after a delay, since it
// could be the first half of a double tap; the test fires that delay by hand instead of waiting
// for it.
TEST_F(AtlasPageScreen, EmptyTapHidesTheChromeWithTheTipOnce) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  int snacks = 0;
  QObject::connect(page.atlas, &AtlasScreenState::snack, [&] { ++snacks; });
  page.atlas->onPartTapped({});
  page.atlas->fireSingleTapForTesting();
  EXPECT_FALSE(page.atlas->chromeVisible());
  EXPECT_EQ(snacks, 1);
  // The flag is written to the preferences, so the tip is held back by the stored value and not
  // just by this page.
  EXPECT_EQ(store->getBool(AtlasScreenState::chromeTipKey), std::optional<bool>(true));
  page.atlas->onPartTapped({});
  page.atlas->fireSingleTapForTesting();
  EXPECT_TRUE(page.atlas->chromeVisible());
  page.atlas->onPartTapped({});
  // The double tap cancels the waiting single tap, so firing the delay afterwards finds nothing to
  // do.
  page.atlas->onDoubleTapped();
  page.atlas->fireSingleTapForTesting();
  EXPECT_TRUE(page.atlas->chromeVisible()) << "a double tap never toggles the chrome";
  // This hides the chrome a second time, the same step that showed the tip before, and the count
  // has to stay at one.
  page.atlas->onPartTapped({});
  page.atlas->fireSingleTapForTesting();
  EXPECT_EQ(snacks, 1) << "the tip comes once";
}

// The scope below closes the first window and page before the restart, so the second page can get
// the view only from the preferences.
TEST_F(AtlasPageScreen, ParkedViewerComesBackWithItsViewAndARestartKeepsIt) {
  QString selected;
  {
    testing::SceneWindow win(1280, 800);
    Page page(win);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    // Peel, selection and cut are three separate parts of a view; each is set to something other
    // than its starting value, so a lost one is noticed.
    page.atlas->applyPeelLevel(1);
    const content::ModelPart* part = firstPickable(page.controller(), BodySystem::muscle, true);
    ASSERT_TRUE(part);
    selected = part->id;
    page.atlas->selectPart(selected);
    page.atlas->setSectionCut(int(SectionAxis::sagittal), 0.6);

    // Out of sight for 45 s: parked, then back with the same view.
    page.atlas->setShown(false);
    // Hiding the page starts the timer and does not park at once; a short absence would keep the
    // viewer loaded. The test fires the timer by hand rather than sit through it.
    EXPECT_TRUE(page.atlas->parkTimerActive());
    page.atlas->fireParkTimerForTesting();
    EXPECT_TRUE(page.atlas->parked());
    EXPECT_FALSE(page.atlas->ready());
    // Parking lets go of the model, and the selection goes with it. It therefore has to come back
    // from the remembered view and not from state that simply stayed.
    EXPECT_FALSE(page.atlas->hasSelection());
    page.atlas->setShown(true);
    EXPECT_FALSE(page.atlas->parked());
    // Waits for the selection as well as the model, because the view is put back after the load
    // and a check made between the two would fail.
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded() && page.atlas->hasSelection(); }, kLoadMs));
    EXPECT_EQ(page.atlas->peelLevel(), 1);
    EXPECT_EQ(page.atlas->selectedPart(), selected);
    EXPECT_EQ(PartLooks::of(page.controller())->sectionCut(), (SectionCut{SectionAxis::sagittal, 0.6}));

    // Covered by another 3D screen: parked until it goes.
    ScreenRegistry::instance().raiseBusy();
    ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->parked(); }, 3000));
    ScreenRegistry::instance().lowerBusy();
    ASSERT_TRUE(testing::waitUntil([&] { return !page.atlas->parked(); }, 3000));
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded() && page.atlas->hasSelection(); }, kLoadMs));
    EXPECT_EQ(page.atlas->peelLevel(), 1);
  }
  // From here on the new view memory knows just what had been written to the store.
  restartApp();
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded() && page.atlas->hasSelection(); }, kLoadMs));
  EXPECT_EQ(page.atlas->peelLevel(), 1);
  EXPECT_EQ(page.atlas->selectedPart(), selected);
  EXPECT_TRUE(page.atlas->hasSectionCut());
  page.shot(QStringLiteral("atlas_after_restart"));
}

TEST_F(AtlasPageScreen, ARegionModelShowsTheSceneChipAndMedialLabels) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  page.atlas->switchModel(false, int(Limb::upper), false);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  // value(0) gives an empty string for an empty list, so a missing chip fails the comparison
  // instead of reading past the end.
  EXPECT_EQ(page.atlas->chips().value(0), QStringLiteral("chip_scene"));
  EXPECT_FALSE(page.atlas->leftRightLabels());
  EXPECT_FALSE(page.atlas->bodySexShown());
  EXPECT_FALSE(page.atlas->regionJumpAvailable());
  // The region model is remembered under its own key, so the app can open it again the next time.
  EXPECT_EQ(viewMemory().lastHumanModel(), std::optional<QString>(QStringLiteral("human:upper_limb")));
  page.shot(QStringLiteral("atlas_upper_limb"));
  page.atlas->switchToWholeBody();
  // Read straight after the call: the choice of model changes at once, while the model itself may
  // still be loading.
  EXPECT_TRUE(page.atlas->wholeBody());
  EXPECT_TRUE(page.atlas->chips().isEmpty());
}


// The female body needs its pack: the gate says what it is for, and its cancel goes back
// to the male body.
TEST_F(AtlasPageScreen, TheFemaleBodyWaitsBehindItsPackGate) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(page.atlas);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  page.atlas->setBodySex(true);
  ASSERT_TRUE(page.atlas->female());
  // The test rests on the bundle having no female model. If one is added, it stops here, as the
  // gate would never show.
  ASSERT_TRUE(page.atlas->femaleMissing()) << "no female model in this bundle";
  ASSERT_TRUE(testing::waitUntil([&] { return page.shows("femaleGate"); }, 3000));
  QQuickItem* note = page.find("packGate_note");
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->isVisible());
  // The note is compared with the catalog's text for the current language, so rewording it does
  // not break the test.
  EXPECT_EQ(note->property("text").toString(), catalogOf()->femaleBodyWhereUsed());
  page.shot(QStringLiteral("atlas_female_gate"));
  auto* gate = page.item->findChild<QObject*>(QStringLiteral("femaleGate"));
  ASSERT_TRUE(gate);
  // Emits the gate's own signal, as its cancel button would. The choice of body must be reversed
  // at once, while the model needs time to load.
  QMetaObject::invokeMethod(gate, "cancelled");
  EXPECT_FALSE(page.atlas->female());
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs)) << "the male body comes back";
  EXPECT_FALSE(page.shows("femaleGate"));
}

// An isolation needs the attachment maps: when their pack is not on the device the pack
// dialog asks first; refused, nothing is isolated; fetched, the isolation goes on.
TEST_F(AtlasPageScreen, IsolationAsksForTheAttachmentPackFirst) {
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(page.atlas);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  const content::ModelPart* bone = firstPickable(page.controller(), BodySystem::bone, true);
  ASSERT_TRUE(bone && bone->bone);
  page.atlas->selectPart(bone->id);
  // A manifest made up for the test: it lists one attachment pack whose file is not in the bundle,
  // so the store reports that pack as needed and not on the device.
  const QByteArray manifest = R"({"base": "https://packs.example.test/", "version": "1", "packs": [
    {"id": "attach.male", "kind": "attach", "files": [{"path": "assets/model/elsewhere_attach.glb", "size": 10,
     "sha256": "0000000000000000000000000000000000000000000000000000000000000000", "gz": 10}]}]})";
  PackStore::instance().setUnavailable(QStringLiteral("test"), {}, readPackManifest(manifest));
  QSignalSpy asked(page.atlas, &AtlasScreenState::packsNeeded);
  page.atlas->isolateSelection();
  // The request comes during the call itself, so it can be counted without waiting. Nothing counts
  // as isolating while the question is open.
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.front().front().toStringList(), QStringList{"attach.male"});
  EXPECT_FALSE(page.atlas->isolating());
  auto* dialog = page.item->findChild<QObject*>(QStringLiteral("packDialog"));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(testing::waitUntil([&] { return dialog->property("visible").toBool(); }, 20000)) << "the dialog asks";
  // It shows what it waits for (the panel used to stay unloaded: an empty white bar).
  QQuickItem* title = nullptr;
  // The title is looked up again on each try because the panel is loaded some time after the
  // dialog opens. It must have text and a height, since an item can be visible and still take up
  // no room.
  EXPECT_TRUE(testing::waitUntil([&] {
    title = dialog->findChild<QQuickItem*>(QStringLiteral("packPanel_title"));
    return title && title->isVisible() && !title->property("text").toString().isEmpty() && title->height() > 0;
  }, 5000)) << "the download panel is in the dialog";
  page.shot(QStringLiteral("atlas_attachment_pack_dialog"));
  // False stands for a refusal. A function written in QML takes its arguments as QVariant, so the
  // bool is wrapped in one.
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, false));
  EXPECT_FALSE(page.atlas->isolationActive()) << "refused: nothing is isolated";
  EXPECT_FALSE(page.atlas->isolating());

  // A refusal is not remembered: asking for the isolation again brings the question up a second
  // time.
  page.atlas->isolateSelection();
  EXPECT_EQ(asked.count(), 2);
  // Gives the answer to the page state directly instead of through the dialog, which was covered
  // above.
  page.atlas->packsAnswered(true);
  // Called again without the made-up manifest, because the store is a single instance that later
  // tests use too.
  PackStore::instance().setUnavailable(QStringLiteral("test over"), {});
  ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->isolationActive(); }, kLoadMs)) << "fetched: it goes on";
  EXPECT_TRUE(page.atlas->attachmentsShown());
}

// "Show in 3D" of the reference pages: the atlas takes the request and shows the muscle,
// the bone with its named landmark, or the condition's parts lit with their legend.
TEST_F(AtlasPageScreen, ShowIn3dRequestsOfTheReferencePages) {
  ASSERT_FALSE(async::errorOf(content::loadConditionCatalog()));
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(page.atlas);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  const auto* body = content::BodyCatalog::instance();
  // Gives the catalog part of the current selection. It is null while nothing is selected, so the
  // waits below test it before they read a record.
  auto selectedRecord = [&] { return body->part(page.atlas->selectedPart()); };

  // Looks for a muscle that starts at layer 2 or deeper, so showing it has to peel at least one
  // level and the check cannot pass on an untouched body.
  const content::Muscle* deep = nullptr;
  for (const auto& m : body->muscles())
    if (m->limb != Limb::headNeck && m->shallowestLayer() >= 2 && !m->parts.empty()) {
      deep = m.get();
      break;
    }
  ASSERT_TRUE(deep);
  AtlasFocus::instance().showMuscle(deep->id);
  EXPECT_FALSE(AtlasFocus::instance().pending()) << "taken at once by the shown atlas";
  ASSERT_TRUE(testing::waitUntil([&] { return selectedRecord() && selectedRecord()->muscle == deep; }, kLoadMs));
  // Everything above the muscle's shallowest layer is removed: a muscle at layer 2 needs level 1,
  // one at layer 3 needs level 2.
  EXPECT_EQ(page.atlas->peelLevel(), deep->shallowestLayer() - 1) << "peeled down to the muscle";
  EXPECT_EQ(page.atlas->viewDirection(), int(deep->view));

  const auto groups = content::LandmarkCatalog::instance()->groupsOf(QStringLiteral("femur"));
  ASSERT_FALSE(groups.empty());
  AtlasFocus::instance().showLandmarkGroup(QStringLiteral("femur"), groups.front()->name);
  ASSERT_TRUE(testing::waitUntil([&] { return !page.atlas->highlightedLandmark().isEmpty(); }, kLoadMs));
  ASSERT_TRUE(selectedRecord() && selectedRecord()->bone && selectedRecord()->bone->id == "femur");
  EXPECT_TRUE(page.atlas->landmarkMode());
  EXPECT_TRUE(page.atlas->boneView());
  // The key is the bone, the group and then the single landmark, with slashes between. Including
  // the last slash keeps a longer group name with the same beginning from matching.
  EXPECT_TRUE(page.atlas->highlightedLandmark().startsWith("femur/" + groups.front()->name + "/"));
  // A short pause for the overlay in QML to take over the highlighted landmark from the page
  // state.
  QTest::qWait(50);
  ASSERT_TRUE(page.host() && page.host()->parentItem());
  // The overlay is placed beside the viewer host and not inside it, so the search starts from the
  // host's parent.
  auto* overlay = page.host()->parentItem()->findChild<QObject*>(QStringLiteral("landmarkOverlay"));
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->property("selectedKey").toString(), page.atlas->highlightedLandmark()) << "marked on the overlay";
  page.shot(QStringLiteral("atlas_landmarks_femur"));
  // A bone without landmarks of its own says so.
  for (const auto& b : body->bones())
    if (content::LandmarkCatalog::instance()->groupsOf(b->id).empty() && !b->parts.empty() &&
        page.controller()->isPartPickable(b->parts.front()->id)) {
      page.atlas->selectPart(b->parts.front()->id);
      break;
    }
  QTest::qWait(50);
  // The overlay itself stays up in landmark mode; only its content changes to the note that this
  // bone has none.
  EXPECT_TRUE(overlay->property("visible").toBool());
  auto* none = page.host()->parentItem()->findChild<QQuickItem*>(QStringLiteral("noLandmarks"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isVisible());
  page.shot(QStringLiteral("atlas_no_landmarks"));
  // Leaves bone mode first, so the condition is shown on the full body and not in the bone view.
  page.atlas->setBoneMode(false);

  AtlasFocus::instance().showConditionHighlight(QStringLiteral("rotator_cuff_tendinopathy"));
  // Both are needed: the highlight can be set before its parts have been coloured, and the colours
  // are checked next.
  ASSERT_TRUE(testing::waitUntil([&] { return page.atlas->hasRelationHighlight() && page.atlas->partsChanged(); }, kLoadMs));
  EXPECT_FALSE(page.atlas->hasSelection());
  EXPECT_FALSE(PartLooks::of(page.controller())->partColors().empty()) << "the condition's parts are lit";
  EXPECT_EQ(page.atlas->relationHighlightKind(), "condition");
  EXPECT_FALSE(page.atlas->relationHighlightTitle().isEmpty());
  EXPECT_TRUE(page.shows("relationHighlightBar"));
  page.shot(QStringLiteral("atlas_condition_highlight"));
  page.atlas->clearRelationHighlight();
  EXPECT_FALSE(page.atlas->hasRelationHighlight());
  EXPECT_TRUE(PartLooks::of(page.controller())->partColors().empty());

  // A request made while the atlas is away waits until it is shown again.
  page.atlas->setShown(false);
  // The same muscle as before, now requested while hidden. The request stays pending, and showing
  // the page again takes it at once, without a wait.
  AtlasFocus::instance().showMuscle(deep->id);
  EXPECT_TRUE(AtlasFocus::instance().pending());
  page.atlas->setShown(true);
  EXPECT_FALSE(AtlasFocus::instance().pending());
}

// Screenshots only: the atlas in German, Arabic and Japanese, narrow and wide, with a
// selection and its chips.
TEST_F(AtlasPageScreen, ScreenshotsInThreeLanguages) {
  // Skipped rather than passed when there is no folder, because the test makes pictures and has
  // little else to check.
  if (qEnvironmentVariableIsEmpty("VELTRISA_SCREENSHOT_DIR")) GTEST_SKIP() << "no screenshot folder";
  for (const char* code : {"de", "ar", "ja"}) {
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(code))));
    for (QSize size : {QSize(900, 600), QSize(1400, 860)}) {
      // Each pass builds a new window and page, so the registry must not still hold the screen of
      // the pass before.
      ScreenRegistry::instance().resetForTesting();
      testing::SceneWindow win(size.width(), size.height());
      Page page(win);
      ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
      const content::ModelPart* muscle = firstPickable(page.controller(), BodySystem::muscle, true);
      ASSERT_TRUE(muscle);
      page.atlas->applyPeelLevel(1);
      page.atlas->setSectionCut(int(SectionAxis::coronal), 0.5);
      page.atlas->selectPart(muscle->id);
      // The language code and the width go into the name, as in atlas_de_900, so the six pictures
      // do not overwrite each other.
      page.shot(QStringLiteral("atlas_%1_%2").arg(QString::fromLatin1(code)).arg(size.width()));
    }
  }
  // TearDown does not reset the language here, so it is set back by hand; otherwise later tests
  // would run in Japanese.
  ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QStringLiteral("en"))));
  // The light background, with landmarks on a selected bone.
  ViewerBackgroundStore::instance().setDark(false);
  {
    ScreenRegistry::instance().resetForTesting();
    testing::SceneWindow win(1400, 860);
    Page page(win);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    page.atlas->setBoneMode(true);
    page.atlas->selectPart(QStringLiteral("FJ3259"));
    QTest::qWait(300);
    page.shot(QStringLiteral("atlas_light_landmarks"));
  }
  // The background is an app-wide choice as well and is set back to dark for the pictures and
  // tests that follow.
  ViewerBackgroundStore::instance().setDark(true);
  // The abdominal wall and the back, front and back, with the rectus selected.
  {
    ScreenRegistry::instance().resetForTesting();
    testing::SceneWindow win(1400, 860);
    Page page(win);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    // A new page takes over the remembered view of the one before, so bone mode, the cut and the
    // peel from the earlier pictures are cleared by hand.
    page.atlas->setBoneMode(false);
    page.atlas->clearSectionCut();
    page.atlas->applyPeelLevel(0);
    page.atlas->selectPart(QStringLiteral("FJX13377"));
    page.atlas->setViewDirection(int(ViewDir::anterior));
    // Turning the camera takes time; the longer pause lets it come to rest at the new direction
    // before the picture.
    QTest::qWait(800);
    page.shot(QStringLiteral("atlas_trunk_wall_front"));
    // An empty id clears the selection, so no highlight or panel is left in the picture from
    // behind.
    page.atlas->selectPart({});
    page.atlas->setViewDirection(int(ViewDir::posterior));
    QTest::qWait(800);
    page.shot(QStringLiteral("atlas_trunk_wall_back"));
    page.atlas->applyPeelLevel(1);
    page.atlas->setViewDirection(int(ViewDir::anterior));
    QTest::qWait(800);
    page.shot(QStringLiteral("atlas_trunk_wall_peel1"));
  }
}

}  // namespace
}  // namespace veltrisa
