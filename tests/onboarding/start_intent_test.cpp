// The first-start fix-up as start-up runs it, after the loaders of the stores it reads.
#include <gtest/gtest.h>

#include "app/userdata/onboarding_profile.h"
#include "app/shell/startup.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/review_store.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

class StartIntent : public testing::PrefsTest {
 protected:
  void start() {
    startup::Plan plan;
    plan.loaders = {{QStringLiteral("loadReviewStore"), &loadReviewStore},
                    {QStringLiteral("loadNotesStore"), &loadNotesStore},
                    {QStringLiteral("loadOnboardingProfile"), &loadOnboardingProfile}};
    plan.applyStartIntent = startup::defaultPlan().applyStartIntent;
    ASSERT_TRUE(plan.applyStartIntent);
    ASSERT_TRUE(testing::waitFor(startup::startApp(plan)));
  }
};

TEST_F(StartIntent, ReviewDataFromBeforeTheQuestionnaireMakesALearner) {
  store->setString(kReviewKey, R"({"cards":{"muscle:deltoid":{"b":1,"d":null,"s":1,"m":0,"u":1}}})");
  start();
  const OnboardingProfile& p = OnboardingProfile::instance();
  EXPECT_EQ(p.intent(), AppIntent::learn);
  EXPECT_FALSE(p.firstRun());
  EXPECT_TRUE(store->contains(kOnboardingKey));
  EXPECT_TRUE(text(kOnboardingKey).contains(R"("intent":"learn")"));
}

TEST_F(StartIntent, AFreshStartChangesAndSavesNothing) {
  start();
  const OnboardingProfile& p = OnboardingProfile::instance();
  EXPECT_TRUE(p.firstRun());
  EXPECT_FALSE(p.intent());
  EXPECT_TRUE(store->keys().isEmpty());
  EXPECT_EQ(store->writeCount(), 0);
}

}  // namespace
}  // namespace veltrisa
