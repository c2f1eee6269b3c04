// The questionnaire's steps as the answers change them, the packs a profile asks for, and
// the daily reminder over a stand-in notification service and a stand-in service manager.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTemporaryDir>

#include "app/content/course_catalog.h"
#include "app/onboarding/daily_reminder.h"
#include "app/onboarding/onboarding_flow_state.h"
#include "app/onboarding/pack_choice.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/onboarding_profile.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/user_timer.h"

namespace veltrisa {
namespace {

class FakeNotifier : public notify::Notifier {
 public:
  bool up = true;
  std::optional<QString> failure;
  std::vector<notify::Notification> posted;
  std::function<void()> click;
  bool available() override { return up; }
  std::optional<QString> post(const notify::Notification& n) override {
    if (failure) return failure;
    posted.push_back(n);
    return std::nullopt;
  }
  void onClicked(std::function<void()> h) override { click = std::move(h); }
};

struct Fixture : ::testing::Test {
  QTemporaryDir home;
  QStringList commands;
  int failAt = -1;  // the index of the manager command that fails
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<notify::UserTimer> timer;
  QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(18, 59), QTimeZone("Europe/Berlin"));
  QStringList requested;
  ScreenLaunchers::Hooks saved;

  void SetUp() override {
    OnboardingProfile::install(new OnboardingProfile());
    NotesStore::install(new NotesStore());
    BodySexStore::install(new BodySexStore());
    notify::UserTimer::Setup s;
    s.unitName = QStringLiteral("veltrisa-reminder");
    s.unitFolder = home.path() + QStringLiteral("/systemd/user");
    s.program = QStringLiteral("/opt/Veltrisa/bin/veltrisa");
    s.command = [this](const QStringList& args) {
      commands << args.join(u' ');
      return notify::UserTimer::CommandResult{commands.size() - 1 == failAt ? 1 : 0,
                                              commands.size() - 1 == failAt ? QStringLiteral("Unit not found.") : QString()};
    };
    s.managerRunning = [] { return true; };
    timer = std::make_shared<notify::UserTimer>(s);
    ReminderService::instance().resetForTesting();
    ReminderService::instance().setBackend({notifier, timer, [this] { return now; },
                                            [] { return QTimeZone("Europe/Berlin"); }});
    saved = ScreenLaunchers::hooks();
    ScreenLaunchers::Hooks h = saved;
    h.requestPacks = [this](const QStringList& ids) {
      requested << ids;
      return QtFuture::makeReadyFuture();
    };
    ScreenLaunchers::setHooks(h);
  }
  void TearDown() override {
    ScreenLaunchers::setHooks(saved);
    ReminderService::instance().resetForTesting();
  }
  OnboardingProfile& profile() { return OnboardingProfile::instance(); }
};

using Steps = std::vector<OnboardingStep>;
using S = OnboardingStep;

struct StepCase {
  bool studyPlan;
  std::optional<AppIntent> intent;
  DailyGoal goal;
  bool reminders;
  Steps steps;
};

class StepsOf : public Fixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepsOf, FollowTheAnswers) {
  const StepCase& c = GetParam();
  profile().setIntent(c.intent);
  profile().setGoal(c.goal);
  EXPECT_EQ(onboardingSteps(profile(), {c.studyPlan, false, c.reminders}), c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepsOf,
    ::testing::Values(
        StepCase{false, AppIntent::reference, DailyGoal::regular, true, {S::welcome, S::intent, S::role, S::focus, S::howTo}},
        StepCase{false, std::nullopt, DailyGoal::regular, true, {S::welcome, S::intent, S::role, S::focus, S::howTo}},
        StepCase{false, AppIntent::learn, DailyGoal::regular, true,
                 {S::welcome, S::intent, S::role, S::focus, S::goal, S::reminder, S::howTo}},
        StepCase{false, AppIntent::learn, DailyGoal::none, true, {S::welcome, S::intent, S::role, S::focus, S::goal, S::howTo}},
        StepCase{false, AppIntent::learn, DailyGoal::light, false, {S::welcome, S::intent, S::role, S::focus, S::goal, S::howTo}},
        StepCase{true, AppIntent::reference, DailyGoal::serious, true, {S::goal, S::reminder}},
        StepCase{true, std::nullopt, DailyGoal::regular, false, {S::goal}}));

TEST_F(Fixture, ALearnerPlaysTheQuestionnaireThrough) {
  OnboardingFlowState flow;
  EXPECT_EQ(flow.stepCount(), 5);
  flow.next();  // welcome → intent
  flow.chooseIntent(int(AppIntent::learn));
  EXPECT_EQ(flow.stepNames(), (QStringList{"welcome", "intent", "role", "focus", "goal", "reminder", "howTo"}));
  EXPECT_EQ(flow.index(), 1);
  flow.next();
  // Medicine twice: no role, and the focus the first tap proposed stays.
  flow.chooseRole(int(LearnerRole::medicine));
  flow.chooseRole(int(LearnerRole::medicine));
  EXPECT_EQ(profile().role(), std::nullopt);
  EXPECT_EQ(profile().focus(), LearnFocus::systems);
  flow.chooseRole(int(LearnerRole::vet));
  EXPECT_EQ(profile().focus(), LearnFocus::animals);
  flow.next();
  flow.next();  // focus → goal
  flow.chooseGoal(int(DailyGoal::serious));
  flow.next();
  EXPECT_EQ(flow.currentStepName(), QStringLiteral("reminder"));
  flow.enableReminder();
  EXPECT_EQ(flow.reminderResult(), QStringLiteral("scheduled"));
  EXPECT_TRUE(profile().reminder());
  EXPECT_TRUE(QFile::exists(timer->timerPath()));
  // 900 ms later the flow moves on by itself.
  QTest::qWait(1100);
  EXPECT_EQ(flow.currentStepName(), QStringLiteral("howTo"));
  flow.next();
  EXPECT_TRUE(flow.isDone());
  EXPECT_TRUE(NotesStore::instance().onboarded());
  EXPECT_EQ(requested, (QStringList{"animal.dog", "animal.cat", "animal.horse", "animal.cow", "detail.dog_teeth",
                                    "detail.cat_teeth"}));
}

TEST_F(Fixture, SkipOnTheWelcomePageEndsTheFirstStartRun) {
  OnboardingFlowState flow;
  flow.close();
  EXPECT_TRUE(flow.isDone());
  EXPECT_TRUE(NotesStore::instance().onboarded());
}

TEST_F(Fixture, TheStudyPlanRunLiftsNoGoalAndPutsItBackOnSkip) {
  profile().setIntent(AppIntent::reference);
  profile().setGoal(DailyGoal::none);
  {
    OnboardingFlowState flow;
    flow.setStudyPlan(true);
    EXPECT_EQ(profile().goal(), DailyGoal::regular);
    EXPECT_FALSE(flow.goals().contains(int(DailyGoal::none)));
    flow.close();
    EXPECT_EQ(profile().goal(), DailyGoal::none);
    EXPECT_EQ(profile().intent(), AppIntent::reference);
  }
  OnboardingFlowState flow;
  flow.setStudyPlan(true);
  flow.next();
  flow.next();
  EXPECT_TRUE(flow.isDone());
  EXPECT_EQ(profile().intent(), AppIntent::learn);
  EXPECT_FALSE(NotesStore::instance().onboarded()) << "the study plan is not the first-start run";
}

struct PackCase {
  const char* what;
  bool female;
  const char* language;
  std::optional<LearnerRole> role;
  std::optional<LearnFocus> focus;
  QStringList packs;
};

class PacksOf : public ::testing::TestWithParam<PackCase> {};

TEST_P(PacksOf, TheProfile) {
  const PackCase& c = GetParam();
  EXPECT_EQ(packsForProfile({c.female, QString::fromLatin1(c.language), c.role, c.focus, nullptr, nullptr}), c.packs)
      << c.what;
}

const QStringList kAnimals{"animal.dog", "animal.cat", "animal.horse", "animal.cow", "detail.dog_teeth", "detail.cat_teeth"};
INSTANTIATE_TEST_SUITE_P(
    Table, PacksOf,
    ::testing::Values(PackCase{"vet in German", false, "de", LearnerRole::vet, LearnFocus::muscles, kAnimals + QStringList{"animaltext.de"}},
                      PackCase{"vet in English", false, "en", LearnerRole::vet, LearnFocus::muscles, kAnimals},
                      PackCase{"animals, female chosen", true, "en", std::nullopt, LearnFocus::animals, kAnimals},
                      PackCase{"systems, female, French", true, "fr", std::nullopt, LearnFocus::systems, {"female"}},
                      PackCase{"nothing", false, "ja", LearnerRole::trainer, LearnFocus::muscles, {}}));

TEST(PacksOfCourse, TheCourseSpeciesReplaceTheDefaultAnimals) {
  const auto catalog = content::CourseCatalog::read(content::Json::parse(R"({"courses":[{"id":"eq","title":"Horse","mappedTo":"x",
      "species":["horse"],"units":[{"id":"c1","title":"One","topics":[{"id":"t1","title":"T","items":["animal:horse.hoof","detail:nope"]}]}]}]})"));
  ASSERT_TRUE(catalog && !catalog->courses().empty());
  const content::Course* course = catalog->courses().front().get();
  EXPECT_EQ(packsForProfile({false, "en", LearnerRole::vet, LearnFocus::muscles, course, nullptr}), QStringList{"animal.horse"});
}

TEST_F(Fixture, TheReminderFiresAtTheNextLocalTime) {
  const QTimeZone berlin("Europe/Berlin");
  const QDateTime before(QDate(2026, 3, 10), QTime(18, 59), berlin);
  const QDateTime exactly(QDate(2026, 3, 10), QTime(19, 0), berlin);
  EXPECT_EQ(ReminderService::nextFireAfter(before, berlin, QTime(19, 0)), QDateTime(QDate(2026, 3, 10), QTime(19, 0), berlin));
  EXPECT_EQ(ReminderService::nextFireAfter(exactly, berlin, QTime(19, 0)), QDateTime(QDate(2026, 3, 11), QTime(19, 0), berlin));
  // An unreadable zone uses the system's local time, not UTC.
  qputenv("TZ", "Asia/Tokyo");
  tzset();
  const QDateTime fire = ReminderService::nextFireAfter(before, QTimeZone(), QTime(7, 30));
  EXPECT_EQ(fire.toTimeZone(QTimeZone("Asia/Tokyo")).time(), QTime(7, 30));
  qunsetenv("TZ");
  tzset();
}

TEST_F(Fixture, SwitchingOnWritesTheTimerAndSwitchingOffRemovesIt) {
  profile().setIntent(AppIntent::learn);
  const ReminderOutcome r = enableDailyReminder(QTime(7, 30));
  ASSERT_EQ(r.result, ReminderResult::scheduled);
  EXPECT_TRUE(profile().reminder());
  EXPECT_EQ(profile().reminderAt(), QTime(7, 30));
  QFile unit(timer->timerPath());
  ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
  EXPECT_TRUE(unit.readAll().contains("OnCalendar=*-*-* 07:30:00"));
  QFile service(timer->servicePath());
  ASSERT_TRUE(service.open(QIODevice::ReadOnly));
  EXPECT_TRUE(service.readAll().contains(R"("/opt/Veltrisa/bin/veltrisa" "--daily-reminder" "--title" "Time for your daily review")"));
  EXPECT_EQ(commands.value(0), QStringLiteral("daemon-reload"));
  EXPECT_EQ(commands.value(1), QStringLiteral("enable --now veltrisa-reminder.timer"));

  // The goal "none" switches it off and takes the timer away.
  profile().update([](OnboardingProfile& p) { p.setGoal(DailyGoal::none); });
  syncReminderWithGoal();
  EXPECT_FALSE(profile().reminder());
  EXPECT_FALSE(QFile::exists(timer->timerPath()));
  EXPECT_FALSE(QFile::exists(timer->servicePath()));
  EXPECT_TRUE(commands.contains(QStringLiteral("disable --now veltrisa-reminder.timer")));
}

TEST_F(Fixture, AFailedSchedulingIsReportedAsItselfAndRetriedLater) {
  profile().setIntent(AppIntent::learn);
  failAt = 1;  // the manager refuses to start the timer
  const ReminderOutcome r = enableDailyReminder(QTime(19, 0));
  EXPECT_EQ(r.name(), QStringLiteral("failed"));
  EXPECT_TRUE(r.error.contains(QStringLiteral("Unit not found."))) << r.error.toStdString();
  EXPECT_FALSE(profile().reminder());
  EXPECT_FALSE(QFile::exists(timer->timerPath())) << "nothing half-written stays";
  EXPECT_FALSE(ReminderService::instance().lastError().isEmpty());

  // At the next start the profile still says on; a failing set-up keeps it on and shows why.
  profile().setReminder(true);
  commands.clear();
  failAt = 0;
  restoreDailyReminder();
  EXPECT_TRUE(profile().reminder());
  EXPECT_FALSE(ReminderService::instance().lastError().isEmpty());
  // The next try works and clears the problem.
  failAt = -1;
  restoreDailyReminder();
  EXPECT_TRUE(ReminderService::instance().lastError().isEmpty());
  EXPECT_TRUE(QFile::exists(timer->timerPath()));
}

TEST_F(Fixture, WithoutAServiceManagerTheAppFiresItselfWhileItRuns) {
  notify::UserTimer::Setup s;
  s.unitFolder = home.path() + QStringLiteral("/none");
  s.unitName = QStringLiteral("veltrisa-reminder");
  s.managerRunning = [] { return false; };
  ReminderService::instance().setBackend({notifier, std::make_shared<notify::UserTimer>(s), [this] { return now; },
                                          [] { return QTimeZone("Europe/Berlin"); }});
  profile().setIntent(AppIntent::learn);
  ASSERT_EQ(enableDailyReminder(QTime(19, 0)).result, ReminderResult::scheduled);
  EXPECT_TRUE(ReminderService::instance().firesOnlyWhileRunning());
  EXPECT_EQ(ReminderService::instance().nextFire(), QDateTime(QDate(2026, 3, 10), QTime(19, 0), QTimeZone("Europe/Berlin")));
  ReminderService::instance().fire();
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0].title, QStringLiteral("Time for your daily review"));
  EXPECT_EQ(notifier->posted[0].body, QStringLiteral("A few minutes on the model keeps what you learned."));
}

TEST_F(Fixture, NoNotificationServiceLeavesTheProfileAlone) {
  notifier->up = false;
  profile().setIntent(AppIntent::learn);
  EXPECT_EQ(enableDailyReminder(QTime(19, 0)).name(), QStringLiteral("unsupported"));
  EXPECT_FALSE(profile().reminder());
}

TEST(UnitQuoting, KeepsEveryCharacterOfAnArgument) {
  EXPECT_EQ(notify::UserTimer::quoteArgument(QStringLiteral(R"(a "b" 100% $HOME \n)")),
            QStringLiteral(R"("a \"b\" 100%% $$HOME \\n")"));
}

}  // namespace
}  // namespace veltrisa
