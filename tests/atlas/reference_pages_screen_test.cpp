// The reference pages on the bundled content, driven through the app's root navigator: each
// page type opened by its route and from a link within a page, "Show in 3D" landing on the
// atlas tab with the request for the item, and the note round trip.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/atlas/atlas_focus.h"
#include "app/atlas/atlas_screen_state.h"
#include "app/atlas/content_error_mail.h"
#include "app/atlas/entry_page_states.h"
#include "app/content/detail_catalog.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/theme.h"
#include "app/userdata/notes_store.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name && root->isVisible()) return root;
  for (QQuickItem* c : root->childItems())
    if (QQuickItem* f = findItem(c, name)) return f;
  return nullptr;
}

class ReferencePages : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
    NotesStore::install(new NotesStore(std::make_shared<prefs::MemoryPreferenceStore>()));
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().restore()));
    ASSERT_FALSE(async::errorOf(content::loadStructureCatalog()));
    ASSERT_FALSE(async::errorOf(content::loadConditionCatalog()));
    ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
    Theme::loadBrandFont();
    view.engine()->addImportPath("qrc:/");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    view.setSource(QUrl("qrc:/Veltrisa/App/AppRoot.qml"));
    for (const auto& e : view.errors()) ADD_FAILURE() << e.toString().toStdString();
    ASSERT_NE(view.rootObject(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    navigator = findItem(view.rootObject(), "rootNavigator");
    ASSERT_NE(navigator, nullptr);
    // Every request as it is made (the shown atlas takes it at once).
    QObject::connect(&AtlasFocus::instance(), &AtlasFocus::changed, &view, [this] {
      if (const auto& r = AtlasFocus::instance().peek()) lastRequest = r;
    });
  }
  void TearDown() override {
    setUrlOpener({});
    LanguageSettings::setDeviceLocales({});
    prefs::setOpener({});
  }
  std::optional<AtlasFocusRequest> lastRequest;
  QQuickItem* top() { return navigator->property("currentItem").value<QQuickItem*>(); }
  int depth() { return navigator->property("depth").toInt(); }
  QQuickItem* open(const QString& route, const QString& id) {
    RootNavigator::instance().pushRoute(route, {{"itemId", id}});
    EXPECT_TRUE(veltrisa::testing::waitUntil([&] { return top() && top()->property("itemId").toString() == id; }));
    veltrisa::testing::waitUntil([&] { return !navigator->property("busy").toBool(); });
    return top();
  }
  QQuickItem* item(const QString& name) { return findItem(top(), name); }
  QString textOf(const QString& name) {
    QQuickItem* i = item(name);
    return i ? i->property("text").toString() : QString("<missing " + name + ">");
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    // Bring it into view of its page's scroller.
    for (QQuickItem* p = target->parentItem(); p; p = p->parentItem())
      if (p->inherits("QQuickFlickable")) {
        const QPointF inContent = target->mapToItem(p->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
        const double maxY = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
        p->setProperty("contentY", std::clamp(inContent.y() - 40, 0.0, maxY));
        break;
      }
    QTest::qWait(50);
    const QPointF c = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
  }
  void closeAll() {
    while (depth() > 1) {
      QMetaObject::invokeMethod(top(), "closed", Q_ARG(QVariant, false));
      veltrisa::testing::waitUntil([&] { return !navigator->property("busy").toBool(); });
    }
  }
  QQuickView view;
  QQuickItem* navigator = nullptr;
};

TEST_F(ReferencePages, EachPageOpensByRouteAndShowsItsEntry) {
  const struct {
    const char* route;
    const char* id;
    const char* title;
  } pages[]{
      {"muscle", "deltoid", "Deltoid"},
      {"bone", "humerus", "Humerus"},
      {"structure", "aorta", "Aorta"},
      {"condition", "rotator_cuff_tendinopathy", "Rotator cuff tendinopathy"},
      {"landmark", "humerus/Greater tubercle", "Greater tubercle"},
  };
  for (const auto& p : pages) {
    open(p.route, p.id);
    EXPECT_EQ(textOf("reference_title"), p.title) << p.route;
    EXPECT_NE(item("reportError"), nullptr) << p.route;
    closeAll();
  }
  open("conditions", "");
  EXPECT_NE(item("row_rotator_cuff_tendinopathy"), nullptr);
  click(item("row_rotator_cuff_tendinopathy"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->objectName() == "conditionPage"; }));
  closeAll();
  open("system-structures", "artery");
  EXPECT_NE(item("row_aorta"), nullptr);
  closeAll();
}

TEST_F(ReferencePages, LinksWithinPagesOpenTheNextPage) {
  open("condition", "rotator_cuff_tendinopathy");
  click(item("pill_supraspinatus"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->property("itemId").toString() == "supraspinatus"; }));
  EXPECT_EQ(top()->objectName(), "musclePage");
  closeAll();
  open("bone", "humerus");
  click(item("pill_deltoid"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->property("itemId").toString() == "deltoid"; }));
  QQuickItem* related = item("pill_rotator_cuff_tendinopathy");
  ASSERT_NE(related, nullptr) << "the muscle lists its conditions";
  QMetaObject::invokeMethod(related, "clicked");
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->objectName() == "conditionPage"; }));
  closeAll();
}

TEST_F(ReferencePages, ShowIn3dLandsOnTheAtlasWithTheItem) {
  open("bone", "humerus");
  open("muscle", "deltoid");
  ASSERT_EQ(depth(), 3);
  click(item("muscle_showIn3d"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return depth() == 1; })) << "the pages make way for the atlas";
  auto* atlas = findItem(view.rootObject(), "page-atlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(atlas->property("active").toBool()) << "the atlas tab shows";
  auto* state = atlas->findChild<AtlasScreenState*>("atlasState");
  ASSERT_NE(state, nullptr);
  // The atlas takes the request: it waits for its viewer, or selects the muscle at once.
  EXPECT_FALSE(AtlasFocus::instance().pending());
  auto onDeltoid = [&] {
    if (state->pendingFocus())
      return state->pendingFocus()->kind == AtlasFocusRequest::Kind::muscle && state->pendingFocus()->itemId == "deltoid";
    const auto* part = content::BodyCatalog::instance()->part(state->selectedPart());
    return part && part->muscle && part->muscle->id == "deltoid";
  };
  ASSERT_TRUE(veltrisa::testing::waitUntil(onDeltoid, 60000));

  open("condition", "rotator_cuff_tendinopathy");
  click(item("condition_showIn3d"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return depth() == 1; }));
  EXPECT_FALSE(AtlasFocus::instance().pending());
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] {
    const auto& p = state->pendingFocus();
    return (p && p->highlight && !p->highlight->colours.empty()) || state->hasRelationHighlight();
  }, 60000)) << "the condition's parts are lit";
}

TEST_F(ReferencePages, ALandmarkRowOfTheBonePageShowsItOnTheModel) {
  open("bone", "humerus");
  QQuickItem* group = item("landmarkGroup_Proximal end");
  ASSERT_NE(group, nullptr);
  click(group);
  QQuickItem* show = nullptr;
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return (show = item("landmark_show_Greater tubercle")) != nullptr; }));
  click(show);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return depth() == 1; })) << "the page makes way for the atlas";
  // The atlas takes the request at once; what was asked is what it was handed.
  const auto& request = lastRequest;
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->kind, AtlasFocusRequest::Kind::bone);
  EXPECT_EQ(request->itemId, "humerus");
  EXPECT_EQ(request->landmarkGroup.value_or(""), "Greater tubercle");
}

TEST_F(ReferencePages, TheNoteRoundTripAndTheReport) {
  open("muscle", "deltoid");
  QObject* state = top()->findChild<QObject*>("muscleState");
  ASSERT_NE(state, nullptr);
  state->setProperty("tab", 3);
  QQuickItem* field = nullptr;
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return (field = item("noteField")) != nullptr; }));
  field->forceActiveFocus();
  for (QChar ch : QString("Abducts")) QTest::keyClick(&view, ch.toLatin1());
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return NotesStore::instance().noteFor("deltoid") == "Abducts"; }));
  closeAll();
  open("muscle", "deltoid");
  top()->findChild<QObject*>("muscleState")->setProperty("tab", 3);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return item("noteField") != nullptr; }));
  EXPECT_EQ(item("noteField")->property("text").toString(), "Abducts") << "the note is read back";

  QUrl mailed;
  setUrlOpener([&](const QUrl& u) {
    mailed = u;
    return true;
  });
  click(item("reportError"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return !mailed.isEmpty(); }));
  EXPECT_TRUE(mailed.toString(QUrl::FullyEncoded).contains("Muscle%3A%20Deltoid%20(deltoid%2C%20en)"));
  closeAll();
}

TEST_F(ReferencePages, QuizMeAsksTheMuscleThenOthersOfItsRegion) {
  open("muscle", "deltoid");
  QObject* state = top()->findChild<QObject*>("muscleState");
  ASSERT_NE(state, nullptr);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  QStringList expected{"muscle:deltoid"};
  for (const content::Muscle* m : body->musclesOfRegion("shoulder"))
    if (m->id != "deltoid" && expected.size() < 5) expected << "muscle:" + m->id;
  click(item("muscle_quiz"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->objectName() == "humanQuizPage"; }, 10000));
  EXPECT_EQ(top()->property("title").toString(), "Deltoid");
  EXPECT_EQ(top()->property("itemKeys").toStringList(), expected) << "the muscle first, then four of its region";
  EXPECT_EQ(top()->property("mode").toString(), "name");
  QMetaObject::invokeMethod(top(), "close");
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top()->objectName() == "musclePage"; }));
  closeAll();
}

TEST_F(ReferencePages, TheBranchSheetWalksFromAVesselToItsBranchesAndBack) {
  open("branches", "aorta");
  EXPECT_EQ(textOf("branch_title"), "Branches of Aorta");
  EXPECT_EQ(item("branch_none"), nullptr) << "the aorta has branches";
  QQuickItem* coronary = item("branch_coronary_arteries");
  ASSERT_NE(coronary, nullptr) << "the coronary arteries leave the aorta";
  click(coronary);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return textOf("branch_title") == "Branches of Coronary arteries"; }));
  EXPECT_NE(item("branch_none"), nullptr) << "a segment with nothing below says so";
  const auto& lit = lastRequest;
  ASSERT_TRUE(lit.has_value()) << "the chosen segment is lit on the atlas";
  EXPECT_TRUE(lit->highlight);
  click(item("branch_aorta"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return textOf("branch_title") == "Branches of Aorta"; }));
  closeAll();
}

// Pictures of every page type for a look by eye: set VELTRISA_SCREENSHOTS to a folder.
TEST_F(ReferencePages, Screenshots) {
  const QString dir = qEnvironmentVariable("VELTRISA_SCREENSHOTS");
  if (dir.isEmpty()) GTEST_SKIP() << "VELTRISA_SCREENSHOTS not set";
  QDir().mkpath(dir);
  const struct {
    const char* route;
    const char* id;
  } pages[]{{"muscle", "deltoid"},  {"bone", "humerus"},
            {"structure", "aorta"}, {"condition", "rotator_cuff_tendinopathy"},
            {"landmark", "humerus/Greater tubercle"}, {"conditions", ""}, {"branches", "aorta"},
            {"branches", "coronary_arteries"}, {"condition", "cubital_tunnel_syndrome"}};
  for (const char* lang : {"en", "ar", "ja"}) {
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString(lang)), 20000));
    for (const QSize size : {QSize(900, 600), QSize(1400, 900)}) {
      view.resize(size);
      for (const auto& p : pages) {
        open(p.route, p.id);
        QTest::qWait(150);
        const QString name = QString("%1-%2").arg(p.route, QString(p.id).section('/', 0, 0));
        view.grabWindow().save(QString("%1/%2-%3-%4.png").arg(dir, name, lang).arg(size.width()));
        if (QObject* muscle = top()->findChild<QObject*>("muscleState")) {
          muscle->setProperty("tab", 2);  // the palpation and clinical notes
          QTest::qWait(150);
          view.grabWindow().save(QString("%1/%2-clinical-%3-%4.png").arg(dir, name, lang).arg(size.width()));
        }
        closeAll();
      }
    }
  }
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString("en"))));
}

}  // namespace

namespace {

// The muscle page's movement rows open the movement page; the close-up list opens its
// sources page and a close-up structure has its own page.
TEST_F(ReferencePages, MovementsAndCloseUpPagesOpenFromTheirLinks) {
  ASSERT_FALSE(async::errorOf(content::loadDetailCatalog()));
  QQuickItem* muscle = open("muscle", "biceps_brachii");
  ASSERT_NE(muscle, nullptr);
  auto* state = muscle->findChild<MusclePageState*>();
  ASSERT_NE(state, nullptr);
  state->setTab(1);
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return item("muscle_movement_elbow_flexion") != nullptr; }));
  click(item("muscle_movement_elbow_flexion"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top() && top()->objectName() == "movementPage"; }));
  EXPECT_EQ(textOf("movement_title"), "Elbow flexion");
  closeAll();

  RootNavigator::instance().pushRoute("closeups");
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top() && top()->objectName() == "closeUpListPage"; }));
  veltrisa::testing::waitUntil([&] { return !navigator->property("busy").toBool(); });
  for (const char* id : {"closeup_heart", "closeup_teeth", "closeup_eye", "closeup_larynx"}) EXPECT_NE(item(id), nullptr) << id;
  click(item("closeup_sources"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return top() && top()->objectName() == "closeUpSourcesPage"; }));
  EXPECT_TRUE(textOf("closeup_licence").startsWith("CC BY-SA 2.1 JP · "));
  closeAll();

  QQuickItem* page = open("detail-structure", "larynx_vocal_ligaments");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "detailStructurePage");
  closeAll();
}

}  // namespace
