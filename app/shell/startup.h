#pragma once
// The app's entry and its ordered start-up: crash-report bootstrap, language, account,
// the loaders of every catalog and store (all at once, then a joint wait), first-start
// fix-up, observers, the root screen, and the services that start after it.
#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace veltrisa::startup {

using AsyncStep = std::function<QFuture<void>()>;
using Step = std::function<void()>;

struct Loader {
  QString name;
  AsyncStep run;
};

// What start-up runs, step by step. A step that no subsystem provides is skipped.
struct Plan {
  AsyncStep restoreLanguage;            // 2
  AsyncStep startAccount;               // 3
  std::vector<Loader> loaders;          // 4, started at once in this order, then awaited together
  Step applyStartIntent;                // 5
  AsyncStep animalPreload;              // 6 (decides itself whether anything is needed)
  Step registerRenderIdleObserver;      // 7
  Step registerAppEventObserver;        // 7
  Step runRootApp;                      // 8
  Step watchWantedPacks;                // 9
  AsyncStep setupLinkIntake;            // 10, not awaited
  Step installICloudSignedInProbe;      // 11
  AsyncStep setupICloudKvSync;          // 12, not awaited
  AsyncStep setupCloudSync;             // 13, awaited
  AsyncStep restoreDailyReminder;       // 14, not awaited
};

// The plan of the shipped app: every step and loader that exists.
Plan defaultPlan();

// The entry the host calls once: the bootstrap with `startApp` as the app body.
QFuture<void> main();
// The crash-report bootstrap around an app body.
QFuture<void> bootstrapApp(std::function<QFuture<void>()> body);
// The app body over a plan.
QFuture<void> startApp(const Plan& plan);

// The names of the steps and loaders in the order start-up began them, for logs and tests.
const QStringList& trace();
void clearTrace();
// True once start-up has attached the root screen.
bool rootAttached();

// Where the root screen lives.
QString rootScreenSource();

}  // namespace veltrisa::startup
