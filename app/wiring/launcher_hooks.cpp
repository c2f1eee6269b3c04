// What the screen launchers of the shell need of the rooms above it. Hooks whose owners are
// not built yet stay empty: their operations are refused with a log line.
#include "app/assignments/assignment_composer_state.h"
#include "app/assignments/assignment_pages_state.h"
#include "app/content/animal_content.h"
#include "app/onboarding/daily_reminder.h"
#include "app/packs/pack_store.h"
#include "app/shell/screen_launchers.h"
#include "app/userdata/onboarding_profile.h"

namespace veltrisa {

void installLauncherHooks() {
  ScreenLaunchers::Hooks hooks;
  hooks.animalContent = [] { return content::animalContent(); };
  hooks.reminderTime = [] { return OnboardingProfile::instance().reminderAt(); };
  hooks.reminderOn = [] { return OnboardingProfile::instance().reminder(); };
  hooks.storeReminderTime = [](QTime t) {
    OnboardingProfile::instance().update([t](OnboardingProfile& p) { p.setReminderAt(t); });
  };
  hooks.enableDailyReminder = [](QTime t) { return QtFuture::makeReadyFuture(enableDailyReminder(t).name()); };
  hooks.attemptTracker = &makeAttemptTracker;
  hooks.createAssignment = &createAssignmentFromDraft;
  hooks.requestPacks = [](const QStringList& ids) { return PackStore::instance().requestPacks(ids); };
  ScreenLaunchers::setHooks(std::move(hooks));
  installAssignmentHooks();
}

}  // namespace veltrisa
