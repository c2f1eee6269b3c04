#include "app/userdata/onboarding_profile.h"

#include <gtest/gtest.h>

#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

struct RestoreCase {
  const char* record;
  std::optional<AppIntent> intent;
  std::optional<LearnerRole> role;
  DailyGoal goal;
  bool reminder;
  QTime at;
  bool startHereDone;
  bool complete;
};

class ProfileRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(ProfileRestore, ReadsTheStoredRecord) {
  const RestoreCase& c = GetParam();
  OnboardingProfile p;
  const auto err = p.restore(ojson::parse(c.record));
  EXPECT_EQ(!err, c.complete) << c.record;
  EXPECT_EQ(p.intent(), c.intent) << c.record;
  EXPECT_EQ(p.role(), c.role) << c.record;
  EXPECT_EQ(p.goal(), c.goal) << c.record;
  EXPECT_EQ(p.reminder(), c.reminder) << c.record;
  EXPECT_EQ(p.reminderAt(), c.at) << c.record;
  EXPECT_EQ(p.startHereDone(), c.startHereDone) << c.record;
}

const QTime k1900(19, 0);
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRestore,
    ::testing::Values(
        RestoreCase{R"({"goal":"light"})", AppIntent::learn, {}, DailyGoal::light, false, k1900, false, true},
        RestoreCase{R"({"v":2,"goal":"light"})", {}, {}, DailyGoal::light, false, k1900, false, true},
        RestoreCase{R"({"v":2,"intent":"teach","role":"vet","goal":"huge"})",
                    {},
                    LearnerRole::vet,
                    DailyGoal::regular,
                    false,
                    k1900,
                    false,
                    true},
        RestoreCase{R"({"v":2,"reminderAt":1440})", {}, {}, DailyGoal::regular, false, k1900, false, true},
        RestoreCase{R"({"v":2,"reminderAt":-5})", {}, {}, DailyGoal::regular, false, k1900, false, true},
        RestoreCase{R"({"v":2,"reminderAt":0})", {}, {}, DailyGoal::regular, false, QTime(0, 0), false, true},
        RestoreCase{R"({"v":2,"reminderAt":1439})", {}, {}, DailyGoal::regular, false, QTime(23, 59), false, true},
        RestoreCase{R"({"v":2,"reminderAt":450.9,"reminder":true,"startHereDone":true})",
                    {},
                    {},
                    DailyGoal::regular,
                    true,
                    QTime(7, 30),
                    true,
                    true},
        RestoreCase{
            R"({"v":2,"intent":"reference","role":"physio","goal":"serious","reminder":"yes","reminderAt":450,"startHereDone":true})",
            AppIntent::reference, LearnerRole::physio, DailyGoal::serious, false, k1900, false, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class ProfileStore : public testing::PrefsTest {
 protected:
  OnboardingProfile& loaded() {
    load(&loadOnboardingProfile);
    return OnboardingProfile::instance();
  }
};

TEST_F(ProfileStore, NoRecordIsAFirstRunWithDefaults) {
  OnboardingProfile& p = loaded();
  EXPECT_TRUE(p.firstRun());
  EXPECT_EQ(p.goal(), DailyGoal::regular);
  EXPECT_EQ(p.reminderAt(), QTime(19, 0));
  EXPECT_FALSE(store->contains(kOnboardingKey));
}

TEST_F(ProfileStore, SavesEveryKeyInOrderWithNullsForUnsetAnswers) {
  OnboardingProfile& p = loaded();
  int notified = 0;
  QObject::connect(&p, &OnboardingProfile::changed, [&] { ++notified; });
  p.update([](OnboardingProfile& e) { e.setGoal(DailyGoal::none); });
  EXPECT_EQ(
      text(kOnboardingKey),
      R"({"v":2,"intent":null,"role":null,"focus":null,"goal":"none","reminder":false,"reminderAt":1140,"startHereDone":false})");
  EXPECT_EQ(notified, 1);
  p.update([](OnboardingProfile& e) {
    e.setIntent(AppIntent::learn);
    e.setRole(LearnerRole::medicine);
    e.setFocus(LearnFocus::muscles);
    e.setGoal(DailyGoal::serious);
    e.setReminder(true);
    e.setReminderAt(QTime(7, 30));
  });
  const QString saved = text(kOnboardingKey);
  EXPECT_EQ(
      saved,
      R"({"v":2,"intent":"learn","role":"medicine","focus":"muscles","goal":"serious","reminder":true,"reminderAt":450,"startHereDone":false})");
  // And back.
  load(&loadOnboardingProfile);
  OnboardingProfile::instance().save();
  EXPECT_EQ(text(kOnboardingKey), saved);
  EXPECT_FALSE(OnboardingProfile::instance().firstRun());
}

TEST_F(ProfileStore, ADamagedRecordIsKeptAsideBeforeItIsOverwritten) {
  const QString damaged = R"({"v":2,"intent":"learn","reminder":"yes","reminderAt":450})";
  store->setString(kOnboardingKey, damaged);
  OnboardingProfile& p = loaded();
  EXPECT_FALSE(p.firstRun());
  EXPECT_EQ(p.intent(), AppIntent::learn);
  EXPECT_EQ(text(kOnboardingKey), damaged);
  p.update([](OnboardingProfile& e) { e.setStartHereDone(true); });
  EXPECT_EQ(text("unread.onboarding.v1"), damaged);
  EXPECT_TRUE(text(kOnboardingKey).contains(R"("startHereDone":true)"));
}

TEST(Profile, RolesProposeAFocusAndGoalsDecideTheDailyReview) {
  EXPECT_EQ(defaultFocusForRole(LearnerRole::vet), LearnFocus::animals);
  EXPECT_EQ(defaultFocusForRole(LearnerRole::trainer), LearnFocus::muscles);
  EXPECT_EQ(defaultFocusForRole(LearnerRole::clinician), LearnFocus::systems);
  OnboardingProfile p;
  p.setIntent(AppIntent::learn);
  EXPECT_TRUE(p.wantsDailyReview());
  p.setGoal(DailyGoal::none);
  EXPECT_FALSE(p.wantsDailyReview());
  p.setIntent(AppIntent::reference);
  p.setGoal(DailyGoal::serious);
  EXPECT_FALSE(p.wantsDailyReview());
}

}  // namespace
}  // namespace veltrisa
