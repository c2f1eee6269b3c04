#include "app/userdata/onboarding_profile.h"

#include <cmath>

#include "app/userdata/json_fields.h"

namespace veltrisa {

using userdata::member;

namespace {
OnboardingProfile*& current() {
  static OnboardingProfile* profile = nullptr;
  return profile;
}

template <typename E>
std::optional<E> enumMember(const ojson& obj, const char* key) {
  const ojson& v = member(obj, key);
  if (!v.is_string()) return std::nullopt;
  return parseEnum<E>(userdata::qstr(v));
}

template <typename E>
ojson enumJson(const std::optional<E>& v) {
  return v ? userdata::jstr(nameOf(*v)) : ojson(nullptr);
}
}  // namespace

OnboardingProfile::OnboardingProfile(prefs::StoreRef preferences)
    : slot_(QStringLiteral("OnboardingProfile"), kOnboardingKey) {
  slot_.attach(std::move(preferences));
}

OnboardingProfile& OnboardingProfile::instance() {
  if (!current()) current() = new OnboardingProfile();
  return *current();
}

void OnboardingProfile::install(OnboardingProfile* profile) { current() = profile; }

void OnboardingProfile::update(const Edit& edit) {
  edit(*this);
  save();
}

ojson OnboardingProfile::toJson() const {
  ojson j = ojson::object();
  j["v"] = 2;
  j["intent"] = enumJson(intent_);
  j["role"] = enumJson(role_);
  j["focus"] = enumJson(focus_);
  j["goal"] = nameOf(goal_).toStdString();
  j["reminder"] = reminder_;
  j["reminderAt"] = reminderAt_.hour() * 60 + reminderAt_.minute();
  j["startHereDone"] = startHereDone_;
  // Written only once the offer was closed, so the record of everyone else stays as it was.
  if (planOfferHidden_) j["planOfferHidden"] = true;
  return j;
}

void OnboardingProfile::save() {
  slot_.writeString(QString::fromStdString(toJson().dump()));
  emit changed();
}

std::optional<QString> OnboardingProfile::restore(const ojson& record) {
  intent_ = enumMember<AppIntent>(record, "intent");
  // Profiles stored before the intent question existed.
  if (member(record, "v").is_null() && !intent_ && !member(record, "goal").is_null()) intent_ = AppIntent::learn;
  role_ = enumMember<LearnerRole>(record, "role");
  focus_ = enumMember<LearnFocus>(record, "focus");
  goal_ = enumMember<DailyGoal>(record, "goal").value_or(DailyGoal::regular);
  try {
    reminder_ = userdata::boolMember(record, "reminder");
    const ojson& at = member(record, "reminderAt");
    if (!at.is_null()) {
      if (!at.is_number()) throw userdata::JsonTypeError("reminderAt");
      const double m = std::trunc(at.get<double>());
      if (m >= 0 && m < 1440) reminderAt_ = QTime(int(m) / 60, int(m) % 60);
    }
    startHereDone_ = userdata::boolMember(record, "startHereDone");
    planOfferHidden_ = userdata::boolMember(record, "planOfferHidden");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

OnboardingProfile::Edit intentLearnEdit() {
  return [](OnboardingProfile& p) { p.setIntent(AppIntent::learn); };
}

LearnFocus defaultFocusForRole(LearnerRole role) {
  switch (role) {
    case LearnerRole::medicine:
    case LearnerRole::nursing:
    case LearnerRole::clinician:
    case LearnerRole::curious: return LearnFocus::systems;
    case LearnerRole::vet: return LearnFocus::animals;
    default: return LearnFocus::muscles;
  }
}

QFuture<void> loadOnboardingProfile() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* profile = new OnboardingProfile(prefs);
    if (prefs) {
      const std::optional<QString> text = prefs->getString(kOnboardingKey);
      profile->setFirstRun(!text);
      if (text) {
        const ojson record = ojson::parse(text->toStdString(), nullptr, false);
        if (!record.is_object())
          profile->slot().hold(QStringLiteral("not a JSON object"));
        else if (const auto err = profile->restore(record))
          profile->slot().hold(*err);
      } else if (prefs->contains(kOnboardingKey)) {
        profile->slot().hold(QStringLiteral("not a text"));
      }
    }
    OnboardingProfile::install(profile);
  });
}

void applyStartIntent(OnboardingProfile& profile, bool reviewHasCards) {
  if (!profile.firstRun() || profile.intent() || !reviewHasCards) return;
  profile.setFirstRun(false);
  profile.update(intentLearnEdit());
}

}  // namespace veltrisa
