// The today page, the search page and the region muscle list on the bundled content, under
// the virtual display, in English and in languages of other scripts, narrow and wide.
// With VELTRISA_SCREENSHOT_DIR set, each state is also saved there as a picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/atlas/search_index.h"
#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/courses/course_store.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_testing.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/theme.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "platform/files/paths.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using veltrisa::testing::waitUntil;

namespace {

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* c : root->childItems())
    if (QQuickItem* f = findItem(c, name)) return f;
  return nullptr;
}

// Every text shown under the item (visible ones only).
void collectTexts(QQuickItem* item, QStringList& out) {
  if (!item || !item->isVisible()) return;
  const QVariant t = item->property("text");
  if (t.isValid() && item->inherits("QQuickText") && !t.toString().isEmpty()) out << t.toString();
  for (QQuickItem* c : item->childItems()) collectTexts(c, out);
}

class HomeScreens : public ::testing::Test {
 protected:
  static bool haveModels() { return QFile::exists(paths::assetPath(QStringLiteral("model/upper_limb.json"))); }
  void SetUp() override {
    if (!haveModels()) GTEST_SKIP() << "the human model descriptions are not in this bundle";
    prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().restore()));
    content::testing::resetContent();
    for (QFuture<void> f : {content::loadBodyCatalog(), content::loadStructureCatalog(),
                            content::loadConditionCatalog(), content::loadDetailCatalog()})
      ASSERT_TRUE(veltrisa::testing::waitFor(f));
    SearchIndex::invalidate();
    Theme::loadBrandFont();
    view.engine()->addImportPath("qrc:/");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(800, 600);  // below the wide layout: the list alone
    view.setSource(QUrl("qrc:/Veltrisa/App/AppRoot.qml"));
    for (const auto& e : view.errors()) ADD_FAILURE() << e.toString().toStdString();
    ASSERT_NE(view.rootObject(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void TearDown() override {
    if (!haveModels()) return;
    view.setSource({});
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));
    LanguageSettings::setDeviceLocales({});
    prefs::setOpener({});
    content::testing::resetContent();
    SearchIndex::invalidate();
  }
  QQuickItem* item(const QString& name) { return findItem(view.rootObject(), name); }
  QStringList texts(const QString& under) {
    QStringList out;
    collectTexts(item(under), out);
    return out;
  }
  void click(QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
  }
  void settle() {
    ASSERT_TRUE(waitUntil([&] { return !item("rootNavigator")->property("busy").toBool(); }));
    QTest::qWait(50);
  }
  void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    view.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  void choose(const QString& lang) {
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(lang)));
    QTest::qWait(50);
  }
  void typeQuery(const QString& q) {
    QQuickItem* field = item("search_field");
    ASSERT_NE(field, nullptr);
    field->setProperty("text", q);
    QTest::qWait(30);
  }
  void resize(int w, int h) {
    view.resize(w, h);
    ASSERT_TRUE(waitUntil([&] { return int(view.rootObject()->width()) == w && int(view.rootObject()->height()) == h; }));
    QTest::qWait(150);
  }
  // Scrolls the today list so that the item is in sight.
  void bringIntoView(QQuickItem* it) {
    ASSERT_NE(it, nullptr);
    QQuickItem* list = item("today_list");
    ASSERT_NE(list, nullptr);
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    const qreal y = it->mapToItem(content, QPointF(0, 0)).y();
    list->setProperty("contentY", std::max<qreal>(0, y - 40));
    QTest::qWait(50);
  }
  // The titles of every row of a list view's model, shown or not.
  static QStringList modelTitles(QQuickItem* list) {
    QStringList out;
    auto* model = list->property("model").value<QAbstractItemModel*>();
    if (!model) return out;
    const int role = model->roleNames().key("title");
    for (int i = 0; i < model->rowCount(); ++i) out << model->data(model->index(i, 0), role).toString();
    return out;
  }
  QQuickView view;
};

TEST_F(HomeScreens, TodayPageListsTheRegionsAndMovementsAndKeepsItsCards) {
  ASSERT_NE(item("todayPage"), nullptr) << "the home tab shows the today page";
  QStringList shown = texts("todayPage");
  EXPECT_TRUE(shown.contains("Veltrisa"));
  EXPECT_TRUE(shown.contains("Search muscles, bones, nerves"));
  EXPECT_TRUE(shown.contains("Explore by region"));
  EXPECT_TRUE(shown.contains("UPPER LIMB"));
  EXPECT_TRUE(shown.contains("HEAD AND NECK"));
  EXPECT_TRUE(shown.contains("Want a study plan?")) << "a fresh install is offered a plan";
  EXPECT_FALSE(shown.contains("Bookmarks"));
  EXPECT_FALSE(shown.contains("Continue exploring"));
  const auto& body = *content::BodyCatalog::instance();
  const QString region = body.regions().front()->id;
  ASSERT_NE(item("region_" + region), nullptr);
  EXPECT_FALSE(item("todayPage")->property("wide").toBool());
  resize(900, 600);
  ASSERT_TRUE(waitUntil([&] { return item("todayPage")->property("wide").toBool(); })) << "900 is wide";
  shot("today-en-900");
  resize(800, 600);

  // Closing the plan offer is for good.
  click(item("plan_dismiss"));
  ASSERT_TRUE(waitUntil([&] { return !item("today_plan")->isVisible(); }));
  EXPECT_TRUE(OnboardingProfile::instance().planOfferHidden());

  // A learner with a goal gets the day's review instead.
  OnboardingProfile::instance().update([](OnboardingProfile& p) {
    p.setIntent(AppIntent::learn);
    p.setGoal(DailyGoal::regular);
  });
  ASSERT_TRUE(waitUntil([&] { return item("today_review") && item("today_review")->isVisible(); }));
  EXPECT_FALSE(item("today_review_shortcut")->isVisible());

  // A learner's current course shows as a strip under the search.
  EXPECT_FALSE(item("courseStrip")->isVisible());
  ASSERT_TRUE(veltrisa::testing::waitFor(content::loadCourseCatalog()));
  CourseStore::instance().setCourse(QStringLiteral("upper-limb"));
  ASSERT_TRUE(waitUntil([&] { return item("courseStrip")->isVisible(); }));
  EXPECT_EQ(item("courseStrip_title")->property("text").toString(), QStringLiteral("Upper limb"));
  shot("today-en-course-strip");

  // The last muscle and a bookmark that names nothing known (the title still stands).
  const content::Muscle& m = *body.muscles().front();
  ReviewStore::instance().setLastOpened(m.id);
  NotesStore::instance().toggleBookmark("nothing-by-this-id");
  NotesStore::instance().toggleBookmark(m.id);
  ASSERT_TRUE(waitUntil([&] { return item("today_last")->isVisible(); }));
  shown = texts("todayPage");
  EXPECT_TRUE(shown.contains("Continue exploring"));
  EXPECT_TRUE(shown.contains("Bookmarks"));
  EXPECT_NE(item("bookmark_" + m.id), nullptr);
  EXPECT_EQ(item("bookmark_nothing-by-this-id"), nullptr);

  // Narrow: the last muscle opens its page as a route; closing it comes back to the list.
  bringIntoView(item("today_last"));
  click(item("today_last"));
  settle();
  QQuickItem* navigator = item("rootNavigator");
  ASSERT_TRUE(waitUntil([&] { return navigator->property("depth").toInt() == 2; }));
  QQuickItem* pushed = navigator->property("currentItem").value<QQuickItem*>();
  ASSERT_NE(pushed, nullptr);
  EXPECT_EQ(pushed->objectName(), "musclePage");
  QMetaObject::invokeMethod(pushed, "closed", Q_ARG(QVariant, false));
  ASSERT_TRUE(waitUntil([&] { return navigator->property("depth").toInt() == 1; }));
  settle();
  EXPECT_NE(item("todayPage"), nullptr);

  // Wide: the list keeps 520 beside the detail pane, and the muscle shows there.
  resize(1400, 860);
  ASSERT_TRUE(waitUntil([&] { return item("detailHint") != nullptr; }));
  bringIntoView(item("today_last"));
  shot("today-en-wide-learner");
  click(item("today_last"));
  ASSERT_TRUE(waitUntil([&] { return item("todayPage")->property("wide").toBool(); }));

  for (const QString lang : {"ar", "ja"}) {
    choose(lang);
    resize(900, 600);
    QTest::qWait(50);
    shot("today-" + lang + "-narrow");
    resize(1400, 860);
    QTest::qWait(50);
    shot("today-" + lang + "-wide");
  }
  choose("ja");
  EXPECT_TRUE(texts("todayPage").contains(LanguageSettings::instance().catalog()->todayExploreByRegion()));
  OnboardingProfile::instance().update([](OnboardingProfile& p) {
    p.setIntent(std::nullopt);
    p.setPlanOfferHidden(false);
  });
  NotesStore::instance().toggleBookmark("nothing-by-this-id");
  NotesStore::instance().toggleBookmark(m.id);
  CourseStore::instance().setCourse(std::nullopt);
}

TEST_F(HomeScreens, SearchPageFollowsEveryKeystroke) {
  click(item("today_search"));
  settle();
  ASSERT_NE(item("searchPage"), nullptr);
  QQuickItem* list = item("search_results");
  ASSERT_NE(list, nullptr);
  const int allMuscles = static_cast<int>(content::BodyCatalog::instance()->muscles().size());
  EXPECT_EQ(list->property("count").toInt(), allMuscles) << "an empty query lists every muscle";
  shot("search-en-empty");

  typeQuery("scapula");
  ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() < allMuscles; }));
  EXPECT_GT(list->property("count").toInt(), 2);
  shot("search-en-scapula");

  typeQuery("zzzzqqq");
  ASSERT_TRUE(waitUntil([&] { return item("search_nothing")->isVisible(); }));
  EXPECT_EQ(list->property("count").toInt(), 0);

  // A condition-only query shows the conditions header first.
  const auto& conditions = content::ConditionCatalog::instance()->conditions();
  ASSERT_FALSE(conditions.empty());
  typeQuery(conditions.front()->name);
  ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() > 0; }));
  EXPECT_EQ(modelTitles(list).value(0), "CONDITIONS");

  resize(1400, 860);
  typeQuery("biceps");
  QTest::qWait(50);
  shot("search-en-wide");
  for (const QString lang : {"ar", "ja"}) {
    choose(lang);
    resize(900, 600);
    typeQuery("");
    QTest::qWait(50);
    shot("search-" + lang + "-narrow");
    typeQuery("nerve");
    resize(1400, 860);
    QTest::qWait(50);
    shot("search-" + lang + "-wide");
  }
  EXPECT_TRUE(modelTitles(item("search_results")).contains(LanguageSettings::instance().catalog()->atlasStructures().toUpper()));
  click(item("search_back"));
  settle();
  EXPECT_NE(item("todayPage"), nullptr);
}

TEST_F(HomeScreens, RegionListShowsItsMusclesAndTheirKnownMarks) {
  const auto& body = *content::BodyCatalog::instance();
  const content::MuscleRegion* region = nullptr;
  for (const auto& r : body.regions())
    if (body.musclesOfRegion(r->id).size() >= 2) {
      region = r.get();
      break;
    }
  ASSERT_NE(region, nullptr);
  const auto muscles = body.musclesOfRegion(region->id);
  // The first muscle is known (box 3).
  ReviewStore::instance().edit().cards.push_back({"muscle:" + muscles[0]->id, ReviewCard{3, {}, 3, 0, 0}});
  ReviewStore::instance().save();

  bringIntoView(item("region_" + region->id));
  click(item("region_" + region->id));
  settle();
  ASSERT_NE(item("regionMusclesPage"), nullptr);
  EXPECT_EQ(item("regionpage_title")->property("text").toString(), region->name);
  EXPECT_NE(item("region_muscle_" + muscles[0]->id), nullptr);
  EXPECT_NE(item("region_muscle_" + muscles[1]->id), nullptr);
  EXPECT_TRUE(item("region_muscle_" + muscles[0]->id)->property("known").toBool());
  EXPECT_FALSE(item("region_muscle_" + muscles[1]->id)->property("known").toBool());
  // The quiz over the region is there: its button names the number of muscles.
  EXPECT_TRUE(item("regionpage_practise")->isVisible());
  EXPECT_EQ(item("regionpage_practise")->property("text").toString(),
            LanguageSettings::instance().catalog()->quizPractiseMuscles(int(muscles.size())));
  shot("region-en-narrow");

  // A lapse brings the chevron back.
  ReviewStore::instance().edit().cards.back().second.box = 0;
  ReviewStore::instance().save();
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* row = item("region_muscle_" + muscles[0]->id);
    return row && !row->property("known").toBool();
  }));

  resize(1400, 860);
  ASSERT_TRUE(waitUntil([&] { return item("detailHint") != nullptr; }));
  click(item("region_muscle_" + muscles[1]->id));
  ASSERT_TRUE(waitUntil([&] { return item("region_muscle_" + muscles[1]->id)->property("selected").toBool(); }))
      << "in a wide window a tap only changes the detail beside the list";
  EXPECT_NE(item("regionMusclesPage"), nullptr);
  shot("region-en-wide");
  for (const QString lang : {"ar", "ja"}) {
    choose(lang);
    resize(900, 600);
    QTest::qWait(50);
    shot("region-" + lang + "-narrow");
    resize(1400, 860);
    QTest::qWait(50);
    shot("region-" + lang + "-wide");
  }
  ReviewStore::instance().edit().cards.pop_back();
  ReviewStore::instance().save();
  click(item("regionpage_back"));
  settle();
  EXPECT_EQ(item("regionMusclesPage"), nullptr);
}

}  // namespace
