#pragma once
// The learner's answers to the first-start questionnaire and the daily-reminder settings,
// stored as "onboarding.v1".
#include <QFuture>
#include <QObject>
#include <QTime>
#include <functional>
#include <optional>

#include "app/shell/enums.h"
#include "platform/prefs/pref_slot.h"
#include "app/userdata/stamped.h"

namespace veltrisa {

inline const QString kOnboardingKey = QStringLiteral("onboarding.v1");

class OnboardingProfile : public QObject {
  Q_OBJECT
 public:
  explicit OnboardingProfile(prefs::StoreRef preferences = nullptr);

  // The app-wide profile; one with the defaults and no preference store before start-up.
  static OnboardingProfile& instance();
  static void install(OnboardingProfile* profile);

  bool firstRun() const { return firstRun_; }
  std::optional<AppIntent> intent() const { return intent_; }
  std::optional<LearnerRole> role() const { return role_; }
  std::optional<LearnFocus> focus() const { return focus_; }
  DailyGoal goal() const { return goal_; }
  bool reminder() const { return reminder_; }
  QTime reminderAt() const { return reminderAt_; }
  bool startHereDone() const { return startHereDone_; }
  // The today page's study plan offer was closed.
  bool planOfferHidden() const { return planOfferHidden_; }
  bool wantsDailyReview() const { return intent_ == AppIntent::learn && goal_ != DailyGoal::none; }

  // Field setters, for edits; they neither save nor notify.
  void setFirstRun(bool v) { firstRun_ = v; }
  void setIntent(std::optional<AppIntent> v) { intent_ = v; }
  void setRole(std::optional<LearnerRole> v) { role_ = v; }
  void setFocus(std::optional<LearnFocus> v) { focus_ = v; }
  void setGoal(DailyGoal v) { goal_ = v; }
  void setReminder(bool v) { reminder_ = v; }
  void setReminderAt(QTime v) { reminderAt_ = v; }
  void setStartHereDone(bool v) { startHereDone_ = v; }
  void setPlanOfferHidden(bool v) { planOfferHidden_ = v; }

  using Edit = std::function<void(OnboardingProfile&)>;
  // Applies the edit, then saves.
  void update(const Edit& edit);
  // Writes "onboarding.v1" (with a preference store), then notifies.
  void save();
  ojson toJson() const;
  // Reads a decoded "onboarding.v1" object. A member of the wrong type ends it there (what
  // was read stays); the failure is returned.
  std::optional<QString> restore(const ojson& record);

  userdata::PrefSlot& slot() { return slot_; }

 signals:
  void changed();

 private:
  userdata::PrefSlot slot_;
  bool firstRun_ = false;
  std::optional<AppIntent> intent_;
  std::optional<LearnerRole> role_;
  std::optional<LearnFocus> focus_;
  DailyGoal goal_ = DailyGoal::regular;
  bool reminder_ = false;
  QTime reminderAt_{19, 0};
  bool startHereDone_ = false;
  bool planOfferHidden_ = false;
};

OnboardingProfile::Edit intentLearnEdit();
LearnFocus defaultFocusForRole(LearnerRole role);

// The start-up loader. Never fails; installs the profile.
QFuture<void> loadOnboardingProfile();

// The first-start fix-up: a first start whose review store already holds cards is a
// learner from before the questionnaire: intent learn, saved, no questionnaire.
void applyStartIntent(OnboardingProfile& profile, bool reviewHasCards);

}  // namespace veltrisa
