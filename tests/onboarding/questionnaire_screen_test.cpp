// The questionnaire played through as a new learner plays it, and the settings sections
// changing their stores, in English, Arabic and Japanese, narrow and wide.
#include <gtest/gtest.h>

#include <QQuickView>

#include "app/content/course_catalog.h"
#include "app/courses/course_store.h"
#include "app/onboarding/daily_reminder.h"
#include "app/onboarding/onboarding_flow_state.h"
#include "app/onboarding/settings_page_state.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/viewer/viewer_settings.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;
using veltrisa::testing::findItem;

namespace {

class AnsweringNotifier : public notify::Notifier {
 public:
  bool available() override { return true; }
  std::optional<QString> post(const notify::Notification&) override { return std::nullopt; }
  void onClicked(std::function<void()>) override {}
};

class QuestionnaireScreen : public ::testing::TestWithParam<std::tuple<const char*, int>> {
 protected:
  void SetUp() override {
    prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
    OnboardingProfile::install(new OnboardingProfile());
    NotesStore::install(new NotesStore());
    CourseStore::install(new CourseStore());
    ASSERT_TRUE(veltrisa::testing::waitFor(content::loadCourseCatalog()));
    ReminderService::instance().resetForTesting();
    ReminderService::instance().setBackend({std::make_shared<AnsweringNotifier>(), nullptr, {}, {}});
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(std::get<0>(GetParam())))));
  }
  void TearDown() override {
    veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt));
    LanguageSettings::setDeviceLocales({});
    ReminderService::instance().resetForTesting();
    prefs::setOpener({});
  }
  void shot(const QString& what) {
    QTest::qWait(450);
    const auto [lang, width] = GetParam();
    view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("onboarding-%1-%2-%3.png").arg(what, lang).arg(width)));
  }
  QQuickView view;
};

TEST_P(QuestionnaireScreen, ALearnerAnswersEveryStep) {
  const auto [lang, width] = GetParam();
  ASSERT_TRUE(veltrisa::testing::showScreen(view, QUrl("qrc:/Veltrisa/App/AppRoot.qml"), {width, width > 1000 ? 900 : 600}));
  RootNavigator::instance().pushRoute(QStringLiteral("onboarding"));
  QQuickItem* root = view.rootObject();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return findItem(root, "onboardingFlow") != nullptr; }));
  auto* flow = findItem(root, "onboardingFlow")->findChild<OnboardingFlowState*>();
  ASSERT_TRUE(flow);
  QTest::qWait(400);
  shot(QStringLiteral("welcome"));
  EXPECT_EQ(findItem(root, "flow_progress")->isVisible(), false);
  flow->next();
  flow->chooseIntent(int(AppIntent::learn));
  EXPECT_EQ(flow->stepCount(), 8);
  shot(QStringLiteral("intent"));
  flow->next();
  flow->chooseRole(int(LearnerRole::physioStudent));
  shot(QStringLiteral("role"));
  flow->next();
  // The course step: the role's courses first; a tap makes one the current course, a second
  // tap on it clears it again.
  EXPECT_EQ(flow->currentStepName(), QStringLiteral("course"));
  QTest::qWait(300);
  QQuickItem* medicine = findItem(root, "course_option_medicine");
  ASSERT_TRUE(medicine);
  const QPoint at = medicine->mapToScene({20, 20}).toPoint();
  QTest::mouseClick(&view, Qt::LeftButton, {}, at);
  EXPECT_EQ(CourseStore::instance().course(), std::optional<QString>(QStringLiteral("medicine")));
  shot(QStringLiteral("course"));
  QTest::mouseClick(&view, Qt::LeftButton, {}, findItem(root, "course_option_medicine")->mapToScene({20, 20}).toPoint());
  EXPECT_EQ(CourseStore::instance().course(), std::nullopt);
  QTest::mouseClick(&view, Qt::LeftButton, {}, findItem(root, "course_option_medicine")->mapToScene({20, 20}).toPoint());
  EXPECT_EQ(CourseStore::instance().course(), std::optional<QString>(QStringLiteral("medicine")));
  flow->next();
  EXPECT_EQ(flow->currentStepName(), QStringLiteral("focus"));
  shot(QStringLiteral("focus"));
  flow->next();
  shot(QStringLiteral("goal"));
  flow->next();
  EXPECT_EQ(flow->currentStepName(), QStringLiteral("reminder"));
  shot(QStringLiteral("reminder"));
  flow->enableReminder();
  EXPECT_EQ(flow->reminderResult(), QStringLiteral("scheduled"));
  shot(QStringLiteral("reminder-set"));
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return flow->currentStepName() == QStringLiteral("howTo"); }));
  shot(QStringLiteral("howto"));
  flow->next();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return findItem(root, "onboardingFlow") == nullptr; }));
  EXPECT_TRUE(NotesStore::instance().onboarded());
  EXPECT_TRUE(OnboardingProfile::instance().reminder());
}

TEST_P(QuestionnaireScreen, SettingsSectionsChangeTheirStores) {
  const auto [lang, width] = GetParam();
  OnboardingProfile::instance().setIntent(AppIntent::learn);
  ASSERT_TRUE(veltrisa::testing::showScreen(view, QUrl("qrc:/Veltrisa/App/AppRoot.qml"), {width, width > 1000 ? 900 : 600}));
  RootNavigator::instance().pushRoute(QStringLiteral("settings"));
  QQuickItem* root = view.rootObject();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return findItem(root, "settingsPage") != nullptr; }));
  auto* settings = findItem(root, "settingsPage")->findChild<SettingsPageState*>();
  ASSERT_TRUE(settings);
  QQuickItem* column = findItem(root, "settings_column");
  EXPECT_LE(column->width(), 720);

  settings->chooseDark(false);
  EXPECT_FALSE(ViewerBackgroundStore::instance().dark());
  settings->chooseQuality(int(GraphicsQuality::battery));
  EXPECT_EQ(GraphicsQualitySetting::instance().quality(), GraphicsQuality::battery);
  settings->setClassicRotate(true);
  EXPECT_TRUE(ClassicRotateSetting::instance().enabled());
  settings->setSchoolMode(true);
  EXPECT_TRUE(SchoolModeStore::instance().enabled());
  settings->chooseFemale(true);
  EXPECT_TRUE(BodySexStore::instance().female());
  settings->toggleReminder(true);
  EXPECT_TRUE(OnboardingProfile::instance().reminder());
  QQuickItem* goalCard = findItem(root, "daily_goal_card");
  ASSERT_TRUE(goalCard);
  EXPECT_TRUE(goalCard->isVisible());
  EXPECT_TRUE(findItem(root, "settings_reminder_while_open")->isVisible()) << "no service manager here";
  // The goal "none" takes the reminder rows away and switches the reminder off.
  settings->chooseGoal(int(DailyGoal::none));
  EXPECT_FALSE(OnboardingProfile::instance().reminder());
  EXPECT_FALSE(findItem(root, "settings_reminder")->isVisible());
  settings->chooseGoal(int(DailyGoal::regular));
  QTest::qWait(300);
  auto* scroller = qobject_cast<QQuickItem*>(findItem(root, "settings_scroller"));
  const QStringList names{"top", "middle", "bottom"};
  for (int i = 0; i < 3; ++i) {
    scroller->setProperty("contentY", i * (scroller->property("contentHeight").toReal() - scroller->height()) / 2);
    QTest::qWait(200);
    view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("settings-sections-%1-%2-%3.png").arg(names[i], lang).arg(width)));
  }
  // Away from learning the daily review offers a study plan instead.
  settings->chooseIntent(int(AppIntent::reference));
  EXPECT_FALSE(goalCard->isVisible());
  EXPECT_TRUE(findItem(root, "settings_study_plan")->isVisible());
  ViewerBackgroundStore::instance().setDark(true);
  GraphicsQualitySetting::instance().setQuality(GraphicsQuality::auto_);
  ClassicRotateSetting::instance().set(false);
  SchoolModeStore::instance().setEnabled(false);
  BodySexStore::instance().setFemale(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, QuestionnaireScreen,
                         ::testing::Values(std::make_tuple("en", 900), std::make_tuple("en", 1600),
                                           std::make_tuple("ar", 900), std::make_tuple("ja", 1600)));

}  // namespace
