#include "app/shell/startup.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>

#include "app/shell/async.h"
#include "app/shell/crash_reporting.h"
#include "platform/engine/ui_binding.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa::startup {
namespace {

QStringList& traceList() {
  static QStringList t;
  return t;
}

bool& rootFlag() {
  static bool attached = false;
  return attached;
}

QObject* context() { return QCoreApplication::instance(); }

// Runs a step that may throw; a thrown error becomes a failed future.
QFuture<void> guarded(const AsyncStep& step) {
  try {
    return step();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  } catch (...) {
    return async::failed(QStringLiteral("unknown error"));
  }
}

void guardedSync(const QString& name, const Step& step) {
  try {
    step();
  } catch (const std::exception& e) {
    log::line(QStringLiteral("Startup"), name + QStringLiteral(" failed (") + QString::fromUtf8(e.what()) + ')');
  }
}

// One run of the app body: stages called one after the other, each calling `next`.
struct Run : std::enable_shared_from_this<Run> {
  Plan plan;
  QPromise<void> promise;
  std::vector<std::function<void(std::function<void()>)>> stages;
  std::size_t at = 0;

  void next() {
    if (at == stages.size()) {
      promise.finish();
      return;
    }
    auto self = shared_from_this();
    auto stage = stages[at++];
    stage([self] { self->next(); });
  }

  // An awaited step: its failure is logged by `onError` and start-up carries on.
  void awaited(const QString& name, AsyncStep step, std::function<void(const QString&)> onError) {
    if (!step) return;
    stages.push_back([name, step, onError](std::function<void()> next) {
      traceList().append(name);
      async::whenFinished(guarded(step), context(), [next, onError](std::optional<QString> err) {
        if (err) onError(*err);
        next();
      });
    });
  }

  void sync(const QString& name, Step step) {
    if (!step) return;
    stages.push_back([name, step](std::function<void()> next) {
      traceList().append(name);
      guardedSync(name, step);
      next();
    });
  }

  // Started, not awaited; its errors are ignored where it runs.
  void detached(const QString& name, AsyncStep step) {
    if (!step) return;
    stages.push_back([name, step](std::function<void()> next) {
      traceList().append(name);
      QFuture<void> f = guarded(step);
      async::whenFinished(f, context(), [](std::optional<QString>) {});
      next();
    });
  }
};

void openPreferencesOrFallBack() {
  const std::optional<QString> err = async::errorOf(prefs::instance());
  if (!err) return;
  // The stored file stays untouched; this run keeps its changes in memory only.
  log::line(QStringLiteral("Startup"),
            QStringLiteral("preferences not available (") + *err + QStringLiteral("); using defaults for this run"));
  prefs::install(std::make_shared<prefs::MemoryPreferenceStore>());
}

}  // namespace

const QStringList& trace() { return traceList(); }
void clearTrace() {
  traceList().clear();
  rootFlag() = false;
}
bool rootAttached() { return rootFlag(); }
QString rootScreenSource() { return QStringLiteral("qrc:/Veltrisa/App/AppRoot.qml"); }

QFuture<void> startApp(const Plan& plan) {
  auto run = std::make_shared<Run>();
  run->plan = plan;
  run->promise.start();
  QFuture<void> result = run->promise.future();

  run->sync(QStringLiteral("initBinding"), [] { engine::UiBinding::ensureInitialized(); });
  run->awaited(QStringLiteral("restoreLanguage"), plan.restoreLanguage, [](const QString& e) {
    log::line(QStringLiteral("Language"), QStringLiteral("restore failed (") + e + QStringLiteral("); following the device"));
  });
  run->awaited(QStringLiteral("startAccount"), plan.startAccount, [](const QString& e) {
    log::raw(QStringLiteral("Account: not available (") + e + QLatin1Char(')'));
  });

  // All loaders at once, then one joint wait.
  run->stages.push_back([plan](std::function<void()> next) {
    traceList().append(QStringLiteral("loaders"));
    openPreferencesOrFallBack();
    struct Joint {
      int pending = 0;
      bool started = false;
      std::function<void()> next;
      void settle() {
        if (started && pending == 0 && next) std::exchange(next, nullptr)();
      }
    };
    auto joint = std::make_shared<Joint>();
    joint->next = std::move(next);
    for (const Loader& loader : plan.loaders) {
      traceList().append(QStringLiteral("loader:") + loader.name);
      ++joint->pending;
      async::whenFinished(guarded(loader.run), context(), [joint, name = loader.name](std::optional<QString> err) {
        if (err)
          log::line(QStringLiteral("Startup"),
                    name + QStringLiteral(" failed (") + *err + QStringLiteral("); starting with defaults"));
        --joint->pending;
        joint->settle();
      });
    }
    joint->started = true;
    joint->settle();
  });

  run->sync(QStringLiteral("applyStartIntent"), plan.applyStartIntent);
  run->awaited(QStringLiteral("animalPreload"), plan.animalPreload, [](const QString& e) {
    log::line(QStringLiteral("Startup"), QStringLiteral("animal content failed (") + e + QLatin1Char(')'));
  });
  run->sync(QStringLiteral("registerRenderIdleObserver"), plan.registerRenderIdleObserver);
  run->sync(QStringLiteral("registerAppEventObserver"), plan.registerAppEventObserver);
  run->sync(QStringLiteral("runRootApp"), plan.runRootApp ? Step([step = plan.runRootApp] {
    step();
    rootFlag() = true;
  }) : Step());
  run->sync(QStringLiteral("watchWantedPacks"), plan.watchWantedPacks);
  run->detached(QStringLiteral("setupLinkIntake"), plan.setupLinkIntake);
  run->sync(QStringLiteral("installICloudSignedInProbe"), plan.installICloudSignedInProbe);
  run->detached(QStringLiteral("setupICloudKvSync"), plan.setupICloudKvSync);
  run->awaited(QStringLiteral("setupCloudSync"), plan.setupCloudSync, [](const QString& e) {
    log::line(QStringLiteral("AccountSync"), QStringLiteral("set-up failed (") + e + QLatin1Char(')'));
  });
  run->detached(QStringLiteral("restoreDailyReminder"), plan.restoreDailyReminder);

  run->next();
  return result;
}

QFuture<void> bootstrapApp(std::function<QFuture<void>()> body) {
  engine::UiBinding::ensureInitialized();
  auto* holder = new CrashReporting(true, makeCrashReportFacade());
  CrashReporting::publish(holder);

  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();

  // Diagnostics settings: any failure is swallowed; reports then stay enabled, no user.
  async::whenFinished(guarded([holder] { return holder->loadDiagnosticsSettings(); }), context(),
                      [holder, body, promise](std::optional<QString>) {
    QFuture<void> ran;
    if (!holder->enabled()) {
      ran = guarded(body);
    } else {
      ran = holder->facade().init(holder->enabledProbe(), body);
      if (holder->supportId()) holder->facade().setUser(*holder->supportId());
      emit holder->changed();  // the client may be running now
    }
    async::whenFinished(ran, context(), [promise](std::optional<QString> err) {
      if (err) log::line(QStringLiteral("Startup"), QStringLiteral("app body failed (") + *err + QLatin1Char(')'));
      promise->finish();
    });
  });
  return result;
}

QFuture<void> main() {
  return bootstrapApp([] { return startApp(defaultPlan()); });
}

}  // namespace veltrisa::startup
