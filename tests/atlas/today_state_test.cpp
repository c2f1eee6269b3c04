// Which cards of the today page stand for whom, and the study plan offer closed for good.
#include <gtest/gtest.h>

#include "app/atlas/today_page_state.h"
#include "app/userdata/onboarding_profile.h"

using namespace veltrisa;

namespace {

TEST(TodayPageState, CardsFollowTheIntentTheGoalAndTheClosedOffer) {
  struct Case {
    std::optional<AppIntent> intent;
    DailyGoal goal;
    bool offerHidden;
    bool review, explain, shortcut, offer;
  };
  const std::vector<Case> cases = {
      // A learner with a goal sees the day's review and neither the tips, the shortcut nor the offer.
      {AppIntent::learn, DailyGoal::regular, false, true, false, false, false},
      // A learner without a goal sees the review shortcut, whatever the offer flag holds.
      {AppIntent::learn, DailyGoal::none, false, false, false, true, false},
      {AppIntent::learn, DailyGoal::none, true, false, false, true, false},
      // Everybody else is offered a plan until they close the offer.
      {std::nullopt, DailyGoal::regular, false, false, false, false, true},
      {AppIntent::reference, DailyGoal::serious, true, false, false, false, false},
      {AppIntent::explain, DailyGoal::regular, false, false, true, false, true},
      {AppIntent::curious, DailyGoal::none, true, false, false, false, false},
  };
  auto& profile = OnboardingProfile::instance();
  for (const Case& c : cases) {
    profile.update([&](OnboardingProfile& p) {
      p.setIntent(c.intent);
      p.setGoal(c.goal);
      p.setPlanOfferHidden(c.offerHidden);
    });
    TodayPageState today;
    SCOPED_TRACE(c.intent ? nameOf(*c.intent).toStdString() : "no intent");
    EXPECT_EQ(today.learnerWithGoal(), c.review);
    EXPECT_EQ(today.explainTips(), c.explain);
    EXPECT_EQ(today.reviewShortcut(), c.shortcut);
    EXPECT_EQ(today.planOffer(), c.offer);
  }
  // Closing the offer rebuilds the page at once and is kept in the profile's record.
  profile.update([](OnboardingProfile& p) {
    p.setIntent(std::nullopt);
    p.setPlanOfferHidden(false);
  });
  TodayPageState today;
  EXPECT_TRUE(today.planOffer());
  EXPECT_EQ(profile.toJson().count("planOfferHidden"), 0u) << "the record of everyone else stays as it was";
  today.hidePlanOffer();
  EXPECT_FALSE(today.planOffer());
  OnboardingProfile restored;
  EXPECT_FALSE(restored.restore(profile.toJson()).has_value());
  EXPECT_TRUE(restored.planOfferHidden());
  profile.update([](OnboardingProfile& p) { p.setPlanOfferHidden(false); });
}

TEST(TodayPageState, LimbsStandInTheirOrderEvenWithoutContent) {
  TodayPageState today;
  ASSERT_EQ(today.limbs().size(), 4);
  QStringList limbs;
  for (const QVariant& l : today.limbs()) limbs << l.toMap().value("limb").toString();
  EXPECT_EQ(limbs, QStringList({"upper", "lower", "trunk", "headNeck"}));
}

}  // namespace
