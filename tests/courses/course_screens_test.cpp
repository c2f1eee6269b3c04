// The course screens as a learner sees them, on the shipped courses: the picker for two
// roles, a course page and a unit page played to its quiz; with screenshots in three
// languages, narrow and wide.
#include <gtest/gtest.h>

#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "app/content/body_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/content/animal_content.h"
#include "app/courses/animal_content_gate.h"
#include "app/courses/course_pages_state.h"
#include "app/courses/course_store.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/screen_launchers.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "app/wiring/app_wiring.h"
#include "support/qt_wait.h"
#include "support/screen.h"

namespace veltrisa {
namespace {

using testing::findItem;

class CourseScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::waitFor(content::loadBodyCatalog()));
    ASSERT_TRUE(testing::waitFor(content::loadStructureCatalog()));
    ASSERT_TRUE(testing::waitFor(content::loadCourseCatalog()));
    CourseStore::install(new CourseStore());
    ReviewStore::install(new ReviewStore());
    auto routes = ScreenRoutes::instance().routes();
    routes.push_back({kHumanQuizRoute, QStringLiteral("PlaceholderPage")});
    ScreenRoutes::instance().setRoutes(routes);
    ScreenLaunchers::Hooks hooks = ScreenLaunchers::hooks();
    hooks.push = [this](const QString& route, const QVariantMap& args) {
      pushed.push_back({route, args});
      QPromise<QVariant> p;
      p.start();
      p.addResult(QVariant());
      p.finish();
      return p.future();
    };
    ScreenLaunchers::setHooks(hooks);
  }
  void TearDown() override {
    ScreenLaunchers::instance().resetForTesting();
    installAppWiring();
    (void)testing::waitFor(LanguageSettings::instance().choose(std::nullopt));
  }
  QUrl page(const QString& component, const QString& props = {}) {
    return testing::inlineQml(QStringLiteral("import QtQuick\nimport Veltrisa.App\nItem { LayoutMirroring.enabled: "
                                             "L10n.localeName.startsWith(\"ar\"); LayoutMirroring.childrenInherit: true\n"
                                             "%1 { anchors.fill: parent; %2 } }")
                                  .arg(component, props)
                                  .toUtf8());
  }
  void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  void shoot(QQuickView& view, const QString& name) {
    settle();
    view.grabWindow().save(testing::screenshotPath(name + QStringLiteral(".png")));
  }
  std::vector<std::pair<QString, QVariantMap>> pushed;
};

TEST_F(CourseScreens, PickerPutsTheRolesCoursesFirst) {
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setRole(LearnerRole::sportsScience); });
  CoursePickerModel sports;
  ASSERT_GE(sports.rows().size(), 5u);
  EXPECT_EQ(sports.rows()[0].kind, QStringLiteral("heading"));
  EXPECT_EQ(sports.rows()[1].courseId, QStringLiteral("a-level-pe-ocr"));
  EXPECT_EQ(sports.rows()[2].courseId, QStringLiteral("gcse-pe-aqa"));
  EXPECT_EQ(sports.rows()[3].courseId, QStringLiteral("uk-fitness-l3"));
  EXPECT_EQ(sports.rows()[4].kind, QStringLiteral("heading"));

  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setRole(LearnerRole::clinician); });
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("CoursesPage")), {900, 600}));
  shoot(view, QStringLiteral("courses_clinician_en_narrow"));
  QQuickItem* medicine = findItem(view.rootObject(), QStringLiteral("course_option_medicine"));
  ASSERT_TRUE(medicine);
  QTest::mouseClick(&view, Qt::LeftButton, {}, medicine->mapToScene({20, 20}).toPoint());
  settle();
  EXPECT_EQ(CourseStore::instance().course(), std::optional<QString>(QStringLiteral("medicine")));
}

TEST_F(CourseScreens, CoursePageAndUnitPlayedToItsQuiz) {
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, page(QStringLiteral("CoursePage"), QStringLiteral("courseId: \"upper-limb\"")),
                                  {1400, 900}));
  QQuickItem* title = findItem(view.rootObject(), QStringLiteral("course_title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->property("text").toString(), QStringLiteral("Upper limb"));
  QQuickItem* shoulder = findItem(view.rootObject(), QStringLiteral("course_unit_shoulder"));
  ASSERT_TRUE(shoulder);
  shoot(view, QStringLiteral("course_upper_limb_en_wide"));
  {
    // The unit opens as a route of the root navigator.
    RootNavigator::instance().setMounted(true);
    QSignalSpy routes(&RootNavigator::instance(), &RootNavigator::pushRequested);
    QTest::mouseClick(&view, Qt::LeftButton, {}, shoulder->mapToScene({40, 20}).toPoint());
    settle();
    RootNavigator::instance().setMounted(false);
    ASSERT_EQ(routes.size(), 1) << "tapping a unit opens it";
    EXPECT_EQ(routes.at(0).at(0).toString(), kCourseUnitRoute);
    EXPECT_EQ(routes.at(0).at(2).toMap().value(QStringLiteral("unitId")).toString(), QStringLiteral("shoulder"));
  }

  QQuickView unit;
  ASSERT_TRUE(testing::showScreen(
      unit, page(QStringLiteral("CourseUnitPage"), QStringLiteral("courseId: \"upper-limb\"; unitId: \"shoulder\"")),
      {900, 600}));
  shoot(unit, QStringLiteral("unit_shoulder_en_narrow"));
  QQuickItem* play = findItem(unit.rootObject(), QStringLiteral("unit_play"));
  ASSERT_TRUE(play);
  ASSERT_TRUE(play->isVisible());
  QMetaObject::invokeMethod(play, "clicked");
  settle();
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.back().first, kHumanQuizRoute);

  // Opening a movement entry marks it opened, which counts it done.
  QQuickItem* entry = findItem(unit.rootObject(), QStringLiteral("unit_entry_movement:shoulder_abduction"));
  ASSERT_TRUE(entry);
  for (QQuickItem* p = entry->parentItem(); p; p = p->parentItem())
    if (p->inherits("QQuickFlickable")) {  // bring the entry into view
      const QPointF at = entry->mapToItem(p->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
      p->setProperty("contentY", std::max(0.0, at.y() - 40));
      break;
    }
  settle();
  QTest::mouseClick(&unit, Qt::LeftButton, {}, entry->mapToScene({40, entry->height() / 2}).toPoint());
  settle();
  EXPECT_TRUE(CourseStore::instance().isOpened(QStringLiteral("movement:shoulder_abduction"))) << "tapping the entry opens it";
  CourseStore::instance().markOpened(QStringLiteral("movement:shoulder_abduction"));
  EXPECT_TRUE(CourseStore::instance().isOpened(QStringLiteral("movement:shoulder_abduction")));

  for (const char* lang : {"ar", "ja"}) {
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(lang))));
    settle();
    shoot(unit, QStringLiteral("unit_shoulder_%1_narrow").arg(QLatin1String(lang)));
    shoot(view, QStringLiteral("course_upper_limb_%1_wide").arg(QLatin1String(lang)));
  }
  // Course titles follow the language.
  EXPECT_EQ(title->property("text").toString(), QStringLiteral("上肢"));
}

TEST_F(CourseScreens, TheCurrentCourseShowsOnTheCardTheStripAndTheSettingsRow) {
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(AppIntent::learn); });
  const QString controls = QStringLiteral(
      "import QtQuick\nimport QtQuick.Layouts\nimport Veltrisa.App\nRectangle { color: Theme.paper; "
      "LayoutMirroring.enabled: L10n.localeName.startsWith(\"ar\"); LayoutMirroring.childrenInherit: true\n"
      "ColumnLayout { x: 20; y: 20; width: parent.width - 40; spacing: 16\n"
      "CurrentCourseCard { Layout.fillWidth: true }\nCourseStrip { Layout.fillWidth: true }\n"
      "CourseSettingRow { Layout.fillWidth: true } } }");
  QQuickView view;
  ASSERT_TRUE(testing::showScreen(view, testing::inlineQml(controls.toUtf8()), {900, 600}));
  QQuickItem* root = view.rootObject();
  // The controls push their pages on the root navigator.
  std::vector<std::pair<QString, QVariantMap>> pushes;
  QObject::connect(&RootNavigator::instance(), &RootNavigator::pushRequested, &view,
                   [&](const QString& route, const QUrl&, const QVariantMap& args) { pushes.push_back({route, args}); });
  RootNavigator::instance().setMounted(true);
  // No course: the card invites a choice, the strip takes no space, the row says "No course".
  EXPECT_TRUE(findItem(root, QStringLiteral("currentCourseCard_choose"))->isVisible());
  EXPECT_FALSE(findItem(root, QStringLiteral("courseStrip"))->isVisible());
  EXPECT_EQ(findItem(root, QStringLiteral("courseSettingRow_title"))->property("text").toString(), QStringLiteral("No course"));
  shoot(view, QStringLiteral("current_course_none_en"));
  QMetaObject::invokeMethod(findItem(root, QStringLiteral("currentCourseCard")), "tapped");
  ASSERT_FALSE(pushes.empty());
  EXPECT_EQ(pushes.back().first, kCoursesRoute);
  EXPECT_TRUE(pushes.back().second.value(QStringLiteral("openCourseOnChoice")).toBool());

  // A course with one of its first unit's muscles known: the card continues with the first
  // unit, the strip shows the share done.
  const content::Course* course = content::CourseCatalog::current().byId(QStringLiteral("upper-limb"));
  ASSERT_TRUE(course);
  const CourseProgress before = courseProgressOf(course->items());
  ASSERT_GT(before.total, 0);
  ReviewCard known;
  known.box = 3;
  ReviewStore::instance().edit().cards.emplace_back(chapterQuizKeys(*course->chapters.front()).front(), known);
  CourseStore::instance().setCourse(QStringLiteral("upper-limb"));
  settle();
  EXPECT_EQ(findItem(root, QStringLiteral("currentCourseCard_title"))->property("text").toString(), QStringLiteral("Upper limb"));
  EXPECT_EQ(findItem(root, QStringLiteral("currentCourseCard_continue"))->property("text").toString(),
            QStringLiteral("Continue: ") + course->chapters.front()->title);
  EXPECT_TRUE(findItem(root, QStringLiteral("courseStrip"))->isVisible());
  EXPECT_EQ(findItem(root, QStringLiteral("courseStrip_percent"))->property("text").toString(),
            QString::number(CourseProgress{1, before.total}.percent()) + QLatin1Char('%'));
  EXPECT_EQ(findItem(root, QStringLiteral("courseSettingRow_title"))->property("text").toString(), QStringLiteral("Upper limb"));
  shoot(view, QStringLiteral("current_course_en"));
  QMetaObject::invokeMethod(findItem(root, QStringLiteral("currentCourseCard")), "tapped");
  EXPECT_EQ(pushes.back().first, kCourseRoute);
  EXPECT_EQ(pushes.back().second.value(QStringLiteral("courseId")).toString(), QStringLiteral("upper-limb"));
  QMetaObject::invokeMethod(findItem(root, QStringLiteral("courseSettingRow")), "tapped");
  EXPECT_EQ(pushes.back().first, kCoursesRoute);
  EXPECT_FALSE(pushes.back().second.value(QStringLiteral("openCourseOnChoice")).toBool());

  // Away from learning the strip goes; a course the catalog lacks counts as none.
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(AppIntent::reference); });
  settle();
  EXPECT_FALSE(findItem(root, QStringLiteral("courseStrip"))->isVisible());
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setIntent(AppIntent::learn); });
  for (const char* lang : {"ar", "ja"}) {
    ASSERT_TRUE(testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(lang))));
    view.resize(lang[0] == 'a' ? 900 : 1400, 600);
    shoot(view, QStringLiteral("current_course_%1").arg(QLatin1String(lang)));
  }
  CourseStore::instance().setCourse(QStringLiteral("gone"));
  settle();
  EXPECT_TRUE(findItem(root, QStringLiteral("currentCourseCard_choose"))->isVisible());
  EXPECT_FALSE(findItem(root, QStringLiteral("courseStrip"))->isVisible());
  RootNavigator::instance().setMounted(false);
}

TEST_F(CourseScreens, AnAnimalCourseWaitsForTheAnimalContentThenShowsItsEntries) {
  const bool loadedBefore = content::AnimalContent::loaded() != nullptr;
  QQuickView unit;
  ASSERT_TRUE(testing::showScreen(
      unit, page(QStringLiteral("CourseUnitPage"), QStringLiteral("courseId: \"dog-anatomy\"; unitId: \"dog_skeleton\"")),
      {900, 600}));
  QQuickItem* gate = findItem(unit.rootObject(), QStringLiteral("animalContentGate"));
  ASSERT_TRUE(gate);
  // The gate starts the load itself when nothing has yet.
  (void)loadedBefore;
  ASSERT_TRUE(testing::waitUntil([&] { return gate->property("open").toBool(); }));
  ASSERT_TRUE(content::AnimalContent::loaded());
  settle();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return findItem(unit.rootObject(), QStringLiteral("unit_entry_animal:dog.skeletal.skull")) != nullptr; }));
  EXPECT_FALSE(gate->isVisible());
  shoot(unit, QStringLiteral("unit_dog_skeleton_en_narrow"));
  // A human course never waits.
  AnimalContentGateState human;
  human.setCourseId(QStringLiteral("upper-limb"));
  EXPECT_TRUE(human.open());
}

}  // namespace
}  // namespace veltrisa
