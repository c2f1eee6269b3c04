#include "app/wiring/app_wiring.h"

#include "app/courses/classkit_bridge.h"
#include "app/courses/course_store.h"
#include "app/onboarding/pack_choice.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/study/quiz_attempt.h"
#include "app/study/study_item.h"
#include "app/shell/tab_shell_state.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"
#include "app/wiring/name_sources_setup.h"

namespace veltrisa {

void installScreenTable();    // screen_table.cpp
void installLauncherHooks();  // launcher_hooks.cpp
void installLinkOpeners();    // link_wiring.cpp

void installAppWiring() {
  installAppNameSources();
  // A language becomes current once its content tables have loaded.
  LanguageSettings::setContentLoader([](const QString& code) { return ContentI18n::instance().load(code); });
  // The tab layout follows the learner's intent in the onboarding profile.
  TabShellState::setIntentSource({[] { return OnboardingProfile::instance().intent(); },
                                  [](QObject* context, std::function<void()> cb) {
                                    QObject::connect(&OnboardingProfile::instance(), &OnboardingProfile::changed,
                                                     context, std::move(cb));
                                  }});
  // The daily review admits the learner's goal of new items a day.
  ReviewStore::dailyNewBudget = [] { return dailyGoalData(OnboardingProfile::instance().goal()).newMusclesPerDay; };
  // The first-start course step and the pack choice read and set the current course.
  onboardingHooks().currentCourse = [] { return CourseStore::instance().course(); };
  onboardingHooks().setCourse = [](const std::optional<QString>& id) { CourseStore::instance().setCourse(id); };
  // An activity the platform opens plays as a tracked quiz on the learn tab.
  setClassKitIntake({[] { return RootNavigator::instance().mounted(); },
                     [] { openLearnTab(); },
                     [](const QStringList& path, const std::vector<StudyItemRef>& refs, const QString& title) {
                       std::vector<StudyItem> items;
                       for (const StudyItemRef& r : refs)
                         if (auto item = studyItemForKey(r.key)) items.push_back(std::move(*item));
                       startQuizAttempt(path, items, title);
                     }});
  installScreenTable();
  installLauncherHooks();
  installLinkOpeners();
}

}  // namespace veltrisa
