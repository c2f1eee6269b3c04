#include "app/wiring/app_wiring.h"

#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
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
  installScreenTable();
  installLauncherHooks();
  installLinkOpeners();
}

}  // namespace veltrisa
