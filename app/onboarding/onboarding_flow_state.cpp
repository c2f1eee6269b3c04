#include "app/onboarding/onboarding_flow_state.h"

#include <QLocale>
#include <QUrl>

#include "app/content/course_catalog.h"
#include "app/onboarding/daily_reminder.h"
#include "app/onboarding/pack_choice.h"
#include "app/shell/app_localizations.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/onboarding_profile.h"
#include "platform/files/paths.h"

namespace veltrisa {

namespace {
template <typename E>
int indexOrNone(const std::optional<E>& v) {
  return v ? int(indexOf(*v)) : -1;
}
template <typename E>
std::optional<E> memberAt(int i) {
  if (i < 0 || i >= int(memberCount<E>())) return std::nullopt;
  return static_cast<E>(i);
}
bool coursesAvailable() {
  const auto& hooks = onboardingHooks();
  return hooks.currentCourse && hooks.setCourse && !content::courseCatalog().courses().empty();
}
}  // namespace

std::vector<OnboardingStep> onboardingSteps(const OnboardingProfile& profile, const StepRules& rules) {
  const bool learner = rules.studyPlan || profile.intent() == AppIntent::learn;
  std::vector<OnboardingStep> out;
  for (std::size_t i = 0; i < memberCount<OnboardingStep>(); ++i) {
    const auto step = static_cast<OnboardingStep>(i);
    bool shown = false;
    switch (step) {
      case OnboardingStep::welcome:
      case OnboardingStep::intent:
      case OnboardingStep::role:
      case OnboardingStep::focus:
      case OnboardingStep::howTo: shown = !rules.studyPlan; break;
      case OnboardingStep::course:
        shown = !rules.studyPlan && profile.intent() == AppIntent::learn && rules.coursesAvailable;
        break;
      case OnboardingStep::goal: shown = learner; break;
      case OnboardingStep::reminder:
        shown = learner && profile.goal() != DailyGoal::none && rules.remindersSupported;
        break;
    }
    if (shown) out.push_back(step);
  }
  return out;
}

OnboardingFlowState::OnboardingFlowState(QObject* parent) : QObject(parent) {
  OnboardingProfile& p = OnboardingProfile::instance();
  openingIntent_ = p.intent();
  openingGoal_ = p.goal();
  remindersSupported_ = ReminderService::instance().isSupported();
  connect(&p, &OnboardingProfile::changed, this, &OnboardingFlowState::changed);
  connect(&BodySexStore::instance(), &BodySexStore::changed, this, &OnboardingFlowState::changed);
  connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, this, &OnboardingFlowState::changed);
}

void OnboardingFlowState::setStudyPlan(bool studyPlan) {
  if (studyPlan_ == studyPlan) return;
  studyPlan_ = studyPlan;
  // A study plan needs a goal: "none" is lifted in memory; the next answer saves it.
  OnboardingProfile& p = OnboardingProfile::instance();
  if (studyPlan_ && p.goal() == DailyGoal::none) p.setGoal(DailyGoal::regular);
  emit changed();
}

StepRules OnboardingFlowState::rules() const { return {studyPlan_, coursesAvailable(), remindersSupported_}; }

std::vector<OnboardingStep> OnboardingFlowState::steps() const {
  return onboardingSteps(OnboardingProfile::instance(), rules());
}

QStringList OnboardingFlowState::stepNames() const {
  QStringList out;
  for (OnboardingStep s : steps()) out << nameOf(s);
  return out;
}

int OnboardingFlowState::index() const { return std::clamp(index_, 0, std::max(0, stepCount() - 1)); }

std::optional<OnboardingStep> OnboardingFlowState::currentStep() const {
  const auto s = steps();
  if (s.empty()) return std::nullopt;
  return s[std::size_t(index())];
}

QString OnboardingFlowState::currentStepName() const {
  const auto s = currentStep();
  return s ? nameOf(*s) : QString();
}

int OnboardingFlowState::intentIndex() const { return indexOrNone(OnboardingProfile::instance().intent()); }
int OnboardingFlowState::roleIndex() const { return indexOrNone(OnboardingProfile::instance().role()); }
int OnboardingFlowState::focusIndex() const { return indexOrNone(OnboardingProfile::instance().focus()); }
int OnboardingFlowState::goalIndex() const { return int(indexOf(OnboardingProfile::instance().goal())); }

QVariantList OnboardingFlowState::goals() const {
  QVariantList out;
  for (DailyGoal g : {DailyGoal::light, DailyGoal::regular, DailyGoal::serious, DailyGoal::none})
    if (g != DailyGoal::none || !studyPlan_) out << int(indexOf(g));
  return out;
}

bool OnboardingFlowState::female() const { return BodySexStore::instance().female(); }
bool OnboardingFlowState::schoolMode() const { return SchoolModeStore::instance().enabled(); }

QStringList OnboardingFlowState::courseTitles() const {
  QStringList out;
  if (!coursesAvailable()) return out;
  for (const auto& c : content::courseCatalog().courses()) out << c->title;
  return out;
}

int OnboardingFlowState::courseIndex() const {
  const auto& hooks = onboardingHooks();
  if (!coursesAvailable()) return -1;
  const auto id = hooks.currentCourse();
  const auto& courses = content::courseCatalog().courses();
  for (std::size_t i = 0; i < courses.size(); ++i)
    if (id && courses[i]->id == *id) return int(i);
  return -1;
}

QString OnboardingFlowState::reminderTime() const {
  return QLocale::system().toString(OnboardingProfile::instance().reminderAt(),
                                 QLocale::system().timeFormat(QLocale::ShortFormat).remove(QStringLiteral(":ss")));
}

QString OnboardingFlowState::pictureBase() {
  return QUrl::fromLocalFile(paths::assetPath(QStringLiteral("onboarding")) + u'/').toString();
}

bool OnboardingFlowState::animalSet() const { return OnboardingProfile::instance().focus() == LearnFocus::animals; }

void OnboardingFlowState::goToStep(int n) {
  if (done_) return;
  if (n < 0) return;
  if (n < stepCount()) {
    index_ = n;
    emit changed();
    return;
  }
  finish();
}

void OnboardingFlowState::next() { goToStep(index() + 1); }

void OnboardingFlowState::back() {
  if (index() > 0) goToStep(index() - 1);
}

void OnboardingFlowState::backRequested() {
  if (index() > 0) back();
  else close();
}

void OnboardingFlowState::close() {
  if (done_) return;
  if (!studyPlan_) return finish();
  const auto intent = openingIntent_;
  const DailyGoal goal = openingGoal_;
  OnboardingProfile::instance().update([intent, goal](OnboardingProfile& p) {
    p.setIntent(intent);
    p.setGoal(goal);
  });
  syncReminderWithGoal();
  end();
}

void OnboardingFlowState::finish() {
  if (done_) return;
  OnboardingProfile& p = OnboardingProfile::instance();
  if (!studyPlan_) {
    p.save();
    NotesStore::instance().markOnboarded();
    prefetchProfilePacks();
  } else {
    p.update([](OnboardingProfile& q) { q.setIntent(AppIntent::learn); });
  }
  syncReminderWithGoal();
  end();
}

void OnboardingFlowState::end() {
  done_ = true;
  emit done();
}

void OnboardingFlowState::chooseIntent(int intent) {
  const auto v = memberAt<AppIntent>(intent);
  if (!v) return;
  OnboardingProfile::instance().update([v](OnboardingProfile& p) { p.setIntent(v); });
}

void OnboardingFlowState::chooseRole(int role) {
  const auto v = memberAt<LearnerRole>(role);
  if (!v) return;
  OnboardingProfile::instance().update([v](OnboardingProfile& p) {
    if (p.role() == v) {
      p.setRole(std::nullopt);  // the focus stays as it was
      return;
    }
    p.setRole(v);
    p.setFocus(defaultFocusForRole(*v));
  });
}

void OnboardingFlowState::chooseFocus(int focus) {
  const auto v = memberAt<LearnFocus>(focus);
  if (!v) return;
  OnboardingProfile::instance().update([v](OnboardingProfile& p) { p.setFocus(v); });
}

void OnboardingFlowState::chooseGoal(int goal) {
  const auto v = memberAt<DailyGoal>(goal);
  if (!v || (studyPlan_ && *v == DailyGoal::none)) return;
  OnboardingProfile::instance().update([v](OnboardingProfile& p) { p.setGoal(*v); });
}

void OnboardingFlowState::chooseFemale(bool female) { BodySexStore::instance().setFemale(female); }
void OnboardingFlowState::setSchoolMode(bool on) { SchoolModeStore::instance().setEnabled(on); }

void OnboardingFlowState::chooseCourse(int course) {
  if (!coursesAvailable()) return;
  const auto& courses = content::courseCatalog().courses();
  if (course < 0 || course >= int(courses.size())) return;
  chooseCourseId(courses[std::size_t(course)]->id);
}

void OnboardingFlowState::chooseCourseId(const QString& id) {
  if (!coursesAvailable() || id.isEmpty() || !content::courseCatalog().byId(id)) return;
  const auto& hooks = onboardingHooks();
  // Picking the current course again clears it.
  const auto current = hooks.currentCourse();
  hooks.setCourse(current == id ? std::nullopt : std::optional<QString>(id));
  emit changed();
}

void OnboardingFlowState::pickReminderTime() {
  if (reminderBusy_ || !reminderResult_.isEmpty()) return;
  ScreenLaunchers::pickReminderTimeOnboarding(this, catalogOf()->reminderRemindMeAt());
}

void OnboardingFlowState::enableReminder() {
  if (reminderBusy_ || !reminderResult_.isEmpty()) return;
  ScreenLaunchers::onReminderEnabledOnboarding(
      this,
      [this](bool busy) {
        reminderBusy_ = busy;
        emit changed();
      },
      [this](const QString& result) {
        reminderResult_ = result;
        reminderError_ = result == QLatin1String("failed") ? ReminderService::instance().lastError() : QString();
        emit changed();
      },
      [this] {
        if (currentStep() == OnboardingStep::reminder) next();
      });
}

}  // namespace veltrisa
