// A view shared as a link and opened again on a second start of the app: the link comes in
// on the command line before there is a navigator, waits for the first frame, and opens a
// full-screen atlas with the same model, layers, peel, cut, selection, camera and pins.
// Also the share sheet's pins and limits, and what school mode keeps out of a received view.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

#include "app/atlas/atlas_screen_state.h"
#include "app/atlas/view_memory.h"
#include "app/atlas/view_share_sheet_state.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/link_router.h"
#include "app/shell/qr_code.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_registry.h"
#include "app/shell/theme.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/notes_store.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/app_wiring.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/links/app_links.h"
#include "platform/links/link_intake.h"
#include "platform/prefs/preference_store.h"
#include "render/scene_window.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

constexpr int kLoadMs = 120000;

struct Page {
  Page(testing::SceneWindow& win, const QVariantMap& properties = {}) {
    win.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent c(win.engine());
    c.loadUrl(QUrl(QStringLiteral("qrc:/Veltrisa/App/AtlasPage.qml")));
    item = qobject_cast<QQuickItem*>(c.createWithInitialProperties(properties));
    for (const auto& e : c.errors()) ADD_FAILURE() << e.toString().toStdString();
    if (!item) return;
    item->setParentItem(win.host());
    item->setSize(win.host()->size());
    atlas = item->findChild<AtlasScreenState*>();
  }
  ~Page() { delete item; }
  bool loaded() const {
    AtlasViewerHost* h = atlas ? atlas->host() : nullptr;
    return h && h->ready() && !h->heldForLoad() && atlas->ready();
  }
  QQuickItem* item = nullptr;
  AtlasScreenState* atlas = nullptr;
};

class SharedViewLinkScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    installAtlasViewerEnvironment();
    Theme::loadBrandFont();
  }
  void SetUp() override {
    RenderIdleController::instance().resetForTesting();
    RenderIdleController::instance().setActionsForTesting([] {}, [] {});
    AtlasScreenState::resetAppWideForTesting();
    prefs::install(store);
    ScreenRegistry::instance().resetForTesting();
    ViewMemory::install(new ViewMemory(store));
    NotesStore::install(new NotesStore(store));
    SchoolModeStore::install(new SchoolModeStore(store, false));
    resetLinkRouterForTesting();
    installAppWiring();
    RootNavigator::instance().setMounted(true);
  }
  void TearDown() override {
    resetLinkRouterForTesting();
    installAppWiring();
    RootNavigator::instance().setMounted(true);
    prefs::reset();
  }
  static const content::ModelPart* firstPickableMuscle(ModelController* c) {
    const auto* body = content::BodyCatalog::instance();
    for (const ScenePart* p : c->allParts()) {
      if (p->system != BodySystem::muscle || !c->isPartPickable(p->id)) continue;
      if (const content::ModelPart* part = body->part(p->id); part && part->muscle) return part;
    }
    return nullptr;
  }
  std::shared_ptr<prefs::MemoryPreferenceStore> store = std::make_shared<prefs::MemoryPreferenceStore>();
};

TEST_F(SharedViewLinkScreen, AViewWithPinsOpensTheSameOnASecondStart) {
  QString link, selected;
  SharedView sent;
  {
    testing::SceneWindow win(1280, 800);
    Page page(win);
    ASSERT_TRUE(page.atlas);
    page.atlas->switchModel(false, int(Limb::upper), false);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    page.atlas->setSystemVisible(QStringLiteral("nerve"), true);
    page.atlas->applyPeelLevel(1);
    const content::ModelPart* part = firstPickableMuscle(page.atlas->controller());
    ASSERT_TRUE(part);
    selected = part->id;
    page.atlas->selectPart(selected);
    page.atlas->setSectionCut(int(SectionAxis::coronal), 0.4);
    lookFrom(page.atlas->controller(), {0.05, 0.3, 0.02}, {0.4, 0.1, 0.9});

    // One pin made before this visit, one during it: only the new one is ticked at first.
    Pin old{QStringLiteral("p-old"), limbKey(part->limb), part->id, 0.01, 0.02, 0.03, QStringLiteral("old"), {}, 1000, true};
    Pin fresh{QStringLiteral("p-new"), limbKey(part->limb), part->id, 0.04, 0.05, 0.06, QStringLiteral("Palpate here"),
              QStringLiteral("<b>not markup</b>"), QDateTime::currentMSecsSinceEpoch() + 5, true};
    NotesStore::instance().putPin(old);
    NotesStore::instance().putPin(fresh);
    std::unique_ptr<ViewShareSheetState> sheet(page.atlas->makeShareSheet());
    ASSERT_EQ(sheet->pinRows().size(), 2);
    EXPECT_EQ(sheet->ticked(), (std::set<QString>{QStringLiteral("p-new")}));
    sheet->setMessage(QStringLiteral("Look at the origin"));
    sent = sheet->viewToSend();
    link = sheet->link();
    ASSERT_FALSE(sheet->tooLong());
  }

  // The second start: the link is on the command line and comes before any frame.
  RootNavigator::instance().setMounted(false);
  links::setupLinkIntake([](const QString& l) { openAppLinkNow(l); });
  for (const QString& l : links::LinkIntake::linksIn({QStringLiteral("veltrisa"), link}))
    links::LinkIntake::instance().deliver(l);
  ASSERT_EQ(pendingLinks().size(), 1u);

  testing::SceneWindow win(1280, 800);
  std::unique_ptr<Page> page;
  QObject::connect(&RootNavigator::instance(), &RootNavigator::pushRequested, win.window(),
                   [&](const QString& name, const QUrl&, const QVariantMap& args) {
                     EXPECT_EQ(name, QStringLiteral("shared-view"));
                     page = std::make_unique<Page>(win, args);
                   });
  RootNavigator::instance().setMounted(true);
  ASSERT_TRUE(testing::waitUntil([&] { return page && page->atlas; }, 5000));
  EXPECT_TRUE(pendingLinks().empty());
  AtlasScreenState* atlas = page->atlas;
  EXPECT_TRUE(atlas->receivedView());
  EXPECT_FALSE(atlas->wholeBody());
  EXPECT_EQ(Limb(atlas->limb()), Limb::upper);
  EXPECT_EQ(atlas->visibleSystems(), sent.systems);
  EXPECT_EQ(atlas->receivedMessage(), QStringLiteral("Look at the origin"));
  ASSERT_EQ(atlas->receivedPins().size(), 1u);
  const Pin& got = atlas->receivedPins()[0];
  EXPECT_TRUE(isSharedPinId(got.id));
  EXPECT_EQ(got.part, selected);
  EXPECT_NEAR(got.x, 0.04, 1e-3);
  EXPECT_NEAR(got.y, 0.05, 1e-3);
  EXPECT_NEAR(got.z, 0.06, 1e-3);
  EXPECT_EQ(got.label, QStringLiteral("Palpate here"));
  EXPECT_EQ(got.note, QStringLiteral("<b>not markup</b>"));

  ASSERT_TRUE(testing::waitUntil([&] { return page->loaded() && atlas->hasSelection(); }, kLoadMs));
  EXPECT_EQ(atlas->selectedPart(), selected);
  EXPECT_EQ(atlas->peelLevel(), 1);
  ASSERT_TRUE(atlas->hasSectionCut());
  EXPECT_EQ(SectionAxis(atlas->sectionAxis()), SectionAxis::coronal);
  EXPECT_NEAR(atlas->sectionPosition(), 0.4, 1e-3);
  const SharedView now = atlas->currentView();
  ASSERT_TRUE(now.focus && now.eyeOffset && sent.focus && sent.eyeOffset);
  EXPECT_NEAR(now.focus->y, sent.focus->y, 2e-3);
  EXPECT_NEAR(now.eyeOffset->x, sent.eyeOffset->x, 2e-3);
  EXPECT_NEAR(now.eyeOffset->z, sent.eyeOffset->z, 2e-3);
  // The received pin is drawn among the pins of the model.
  const QVariantList markers = atlas->pinMarkers();
  EXPECT_TRUE(std::any_of(markers.begin(), markers.end(),
                          [&](const QVariant& m) { return m.toMap().value(QStringLiteral("id")) == got.id; }));
  // Keeping it makes an own pin with a new id; the received one stays.
  atlas->saveReceivedPin(got.id);
  atlas->saveReceivedPin(got.id);
  EXPECT_EQ(NotesStore::instance().pinList().size(), 4u);
  EXPECT_EQ(atlas->receivedPins().size(), 1u);
  win.grab().save(testing::screenshotPath(QStringLiteral("shared_view_opened.png")));
}

TEST_F(SharedViewLinkScreen, SchoolModeKeepsHiddenPartsOutOfAReceivedView) {
  SharedView v;
  v.selection = QStringLiteral("F_nipple_R");
  v.pins = {SharedPin{QStringLiteral("F_nipple_R"), 0, 0, 0, QStringLiteral("hidden"), {}},
            SharedPin{QStringLiteral("biceps"), 0, 0, 0, QStringLiteral("kept"), {}}};
  const auto hides = [](const QString& id) { return id == u"F_nipple_R"; };
  const SharedView out = schoolFilterView(v, hides);
  EXPECT_FALSE(out.selection.has_value());
  ASSERT_EQ(out.pins.size(), 1u);
  EXPECT_EQ(out.pins[0].label, QStringLiteral("kept"));
  // School mode off: the view as it came.
  EXPECT_EQ(schoolFilterView(v, nullptr), v);
}

TEST_F(SharedViewLinkScreen, TheShareSheetCapsTicksAndRefusesALongView) {
  SharedView view;
  view.limb = Limb::upper;
  std::vector<Pin> offered;
  std::set<QString> ticked;
  for (int i = 0; i < 45; ++i) {
    Pin p{QStringLiteral("p%1").arg(i), QStringLiteral("upper"), QStringLiteral("part%1").arg(i), 0, 0, 0,
          i == 0 ? QString() : QStringLiteral("pin %1").arg(i), i == 1 ? QStringLiteral("a note") : QString(), i, true};
    offered.push_back(p);
    if (i < 20) ticked.insert(p.id);
  }
  ViewShareSheetState sheet(view, offered, ticked);
  const QVariantList rows = sheet.pinRows();
  ASSERT_EQ(rows.size(), 40);
  // A pin without a label is listed by its part's name; a pin without a note has no subtitle.
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("title")).toString(), pinPartName(offered[0]));
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("a note"));
  EXPECT_TRUE(rows[2].toMap().value(QStringLiteral("subtitle")).toString().isEmpty());
  // Twenty ticked: another tick changes nothing; unticking one frees a place.
  sheet.setPinTicked(QStringLiteral("p30"), true);
  EXPECT_EQ(sheet.ticked().size(), 20u);
  EXPECT_FALSE(sheet.ticked().count(QStringLiteral("p30")));
  const QString before = sheet.link();
  sheet.setPinTicked(QStringLiteral("p3"), false);
  EXPECT_NE(sheet.link(), before);
  sheet.setPinTicked(QStringLiteral("p30"), true);
  EXPECT_TRUE(sheet.ticked().count(QStringLiteral("p30")));

  // Notes of random letters grow the payload past 1,800 characters: the view is too long to
  // share; unticking the pins brings the link back.
  std::vector<Pin> noisy;
  std::set<QString> all;
  quint32 seed = 3;
  for (int i = 0; i < 8; ++i) {
    QString note;
    for (int k = 0; k < 300; ++k) {
      seed = seed * 1103515245u + 12345u;
      note.append(QChar(u'a' + char16_t((seed >> 16) % 26)));
    }
    noisy.push_back(Pin{QStringLiteral("n%1").arg(i), QStringLiteral("upper"), QStringLiteral("part"), 0, 0, 0, {}, note, i, true});
    all.insert(noisy.back().id);
  }
  ViewShareSheetState big(view, noisy, all);
  EXPECT_GT(big.payload().size(), ViewShareSheetState::kMaxPayloadChars);
  EXPECT_TRUE(big.tooLong());
  for (const Pin& p : noisy) big.setPinTicked(p.id, false);
  EXPECT_FALSE(big.tooLong());
  big.setMessage(QString(500, QLatin1Char('m')));
  EXPECT_EQ(big.message().size(), ViewShareSheetState::kMessageMax);
}

// The share sheet and the pins list as the learner sees them, in English, Arabic and
// Japanese, narrow and wide.
TEST_F(SharedViewLinkScreen, TheShareSheetAndThePinsList) {
  struct Lang {
    const char* code;
    QSize size;
  };
  for (const Lang& l : {Lang{"en", {1400, 860}}, Lang{"ar", {900, 600}}, Lang{"ja", {1400, 860}}, Lang{"en", {900, 600}}}) {
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(l.code))));
    ScreenRegistry::instance().resetForTesting();
    NotesStore::install(new NotesStore(store));
    testing::SceneWindow win(l.size.width(), l.size.height());
    Page page(win);
    ASSERT_TRUE(page.atlas);
    ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
    const content::ModelPart* part = firstPickableMuscle(page.atlas->controller());
    ASSERT_TRUE(part);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    NotesStore::instance().putPin(Pin{QStringLiteral("a"), limbKey(part->limb), part->id, 0, 0, 0,
                                      QStringLiteral("Origin"), QStringLiteral("Feel it under the clavicle"), now + 1, true});
    NotesStore::instance().putPin(Pin{QStringLiteral("b"), limbKey(Limb::lower), QStringLiteral("nope"), 0, 0, 0, {}, {},
                                      now - 100000, true});
    const QString tag = QStringLiteral("%1_%2").arg(QString::fromLatin1(l.code)).arg(l.size.width());

    page.atlas->shareCurrentView();
    QQuickItem* qr = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
      qr = testing::findItem(win.window()->contentItem(), QStringLiteral("shareQr"));
      return qr && qr->isVisible();
    }, 5000));
    auto* code = qobject_cast<QrCodeView*>(qr);
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->tooLong());
    EXPECT_TRUE(code->data().startsWith(QStringLiteral("https://")));
    QQuickItem* copy = testing::findItem(win.window()->contentItem(), QStringLiteral("shareCopy"));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEnabled());
    QTest::qWait(300);
    win.grab().save(testing::screenshotPath(QStringLiteral("share_sheet_%1.png").arg(tag)));
    QObject* sheet = page.item->findChild<QObject*>(QStringLiteral("viewShareSheet"));
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(testing::waitUntil([&] { return !qr->isVisible(); }, 3000));

    page.atlas->choosePin();
    QQuickItem* list = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
      list = testing::findItem(win.window()->contentItem(), QStringLiteral("pinRow"));
      return list && list->isVisible();
    }, 5000));
    QTest::qWait(300);
    win.grab().save(testing::screenshotPath(QStringLiteral("pins_list_%1.png").arg(tag)));
    // Both pins are listed, oldest first.
    QObject* pinsSheet = page.item->findChild<QObject*>(QStringLiteral("pinsListSheet"));
    ASSERT_TRUE(pinsSheet);
    EXPECT_EQ(pinsSheet->property("rows").toList().size(), 2);
    QMetaObject::invokeMethod(pinsSheet, "close");
    QTest::qWait(300);
  }
  ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QStringLiteral("en"))));
}

// Choosing a pin of another region switches to that region's model and turns to the pin
// once the new viewer is ready; a tap on a received pin opens its sheet.
TEST_F(SharedViewLinkScreen, APinOfAnotherRegionSwitchesTheModelFirst) {
  const content::ModelPart* lower = nullptr;
  for (const content::ModelPart* p : content::BodyCatalog::instance()->partList())
    if (p->limb == Limb::lower && p->system == BodySystem::bone) {
      lower = p;
      break;
    }
  ASSERT_TRUE(lower);
  NotesStore::instance().putPin(Pin{QStringLiteral("far"), limbKey(Limb::lower), lower->id, 0, 0, 0, QStringLiteral("Knee"),
                                    {}, 10, true});
  testing::SceneWindow win(1280, 800);
  Page page(win);
  ASSERT_TRUE(page.atlas);
  page.atlas->switchModel(false, int(Limb::upper), false);
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded(); }, kLoadMs));
  EXPECT_TRUE(page.atlas->pinMarkers().isEmpty()) << "a lower-limb pin is not marked on the upper limb";
  page.atlas->focusPinById(QStringLiteral("far"));
  EXPECT_EQ(Limb(page.atlas->limb()), Limb::lower);
  ASSERT_TRUE(page.atlas->pinToOpen().has_value());
  ASSERT_TRUE(testing::waitUntil([&] { return page.loaded() && page.atlas->selectedPinId() == QStringLiteral("far"); }, kLoadMs));
  EXPECT_FALSE(page.atlas->pinToOpen().has_value());
  EXPECT_FALSE(page.atlas->hasSelection()) << "the pin's part is not selected";
  EXPECT_EQ(page.atlas->pinMarkers().size(), 1);
  // The marker's own tap opens the own pin's editor.
  QSignalSpy editors(page.atlas, &AtlasScreenState::pinEditorRequested);
  page.atlas->openPinSheet(QStringLiteral("far"));
  ASSERT_EQ(editors.count(), 1);
  EXPECT_FALSE(editors.at(0).at(6).toBool());
  win.grab().save(testing::screenshotPath(QStringLiteral("pin_editor_from_marker.png")));
}

}  // namespace
}  // namespace veltrisa
