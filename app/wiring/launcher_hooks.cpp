// What the screen launchers of the shell need of the rooms above it. Hooks whose owners are
// not built yet stay empty: their operations are refused with a log line.
#include "app/assignments/assignment_composer_state.h"
#include "app/assignments/assignment_pages_state.h"
#include "app/content/animal_content.h"
#include "app/courses/classkit_bridge.h"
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
  // Runs with an activity path report to the platform's classroom activities (which stay
  // silent where the platform has none).
  hooks.activityReports.start = [](const QStringList& path) { return ClassKitBridge::instance().start(path); };
  hooks.activityReports.progress = [](const QStringList& path) { return ClassKitBridge::instance().reportProgress(path); };
  hooks.activityReports.finish = [](const QStringList& path, int maxScore, int score) {
    return ClassKitBridge::instance().finish(path, maxScore, score);
  };
  hooks.attemptTracker = &makeAttemptTracker;
  hooks.createAssignment = &createAssignmentFromDraft;
  hooks.requestPacks = [](const QStringList& ids) { return PackStore::instance().requestPacks(ids); };
  ScreenLaunchers::setHooks(std::move(hooks));
  installAssignmentHooks();
}

}  // namespace veltrisa
