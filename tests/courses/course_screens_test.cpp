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
}

}  // namespace
}  // namespace veltrisa
