#include "app/shell/screen_launchers.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include "app/shell/root_navigator.h"
#include "app/shell/screen_registry.h"
#include "app/shell/screen_routes.h"
#include "platform/log/log.h"

namespace veltrisa {

namespace {

const QString kLog = QStringLiteral("ScreenLaunchers");

ScreenLaunchers::Hooks& hookStore() {
  static ScreenLaunchers::Hooks h;
  return h;
}

QString lastSender;

// Runs `fn` with the finished future on the UI thread.
template <typename T, typename F>
void whenDone(QFuture<T> future, F fn) {
  if (future.isFinished()) {
    fn(future);
    return;
  }
  auto* watcher = new QFutureWatcher<T>(&ScreenLaunchers::instance());
  QObject::connect(watcher, &QFutureWatcherBase::finished, &ScreenLaunchers::instance(), [watcher, future, fn]() {
    watcher->deleteLater();
    fn(future);
  });
  watcher->setFuture(future);
}

QFuture<void> afterDelay(std::chrono::milliseconds delay) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QTimer::singleShot(delay, &ScreenLaunchers::instance(), [promise] { promise->finish(); });
  return promise->future();
}

QFuture<void> nextFrame() {
  const auto& h = ScreenLaunchers::hooks();
  return h.nextFrame ? h.nextFrame() : afterDelay(std::chrono::milliseconds(16));
}

bool hasRoute(const QString& route) {
  const auto& h = ScreenLaunchers::hooks();
  return h.hasRoute ? h.hasRoute(route) : ScreenRoutes::instance().hasRoute(route);
}

QFuture<QVariant> pushRoute(const QString& route, const QVariantMap& args) {
  const auto& h = ScreenLaunchers::hooks();
  return h.push ? h.push(route, args) : RootNavigator::instance().push(route, args);
}

template <typename T>
QFuture<T> ready(T value) {
  return QtFuture::makeReadyFuture(std::move(value));
}

LaunchOutcome outcome(LaunchOutcome::Status s, QVariant result = {}) { return {s, std::move(result)}; }

void refuse(const QString& what) { log::line(kLog, QStringLiteral("cannot open ") + what + QStringLiteral(" here")); }

// Pushes a route when the table has it (else refuses with a log line) and completes with
// how it ended.
QFuture<LaunchOutcome> pushOrRefuse(const QString& route, const QVariantMap& args) {
  if (!hasRoute(route)) {
    refuse(route);
    return ready(outcome(LaunchOutcome::Status::refused));
  }
  return pushRoute(route, args).then([](const QVariant& v) { return outcome(LaunchOutcome::Status::closed, v); });
}

// A 3D page waits until the last 3D view was torn down 800 ms ago.
QFuture<void> viewerGap() {
  const auto remaining = ScreenRegistry::instance().minDisplayRemaining();
  return remaining.count() > 0 ? afterDelay(remaining) : QtFuture::makeReadyFuture();
}

// The heavy 3D pages: raise the busy counter, let the atlas see it for a frame, keep the
// gap after the last 3D view, push, and lower the counter when the page has closed, also
// when it could not open.
QFuture<LaunchOutcome> openHeavy(QObject* context, const QString& route, const QVariantMap& args) {
  auto promise = std::make_shared<QPromise<LaunchOutcome>>();
  promise->start();
  QFuture<LaunchOutcome> f = promise->future();
  QPointer<QObject> ctx(context);
  ScreenRegistry::instance().raiseBusy();
  auto finish = [promise](LaunchOutcome o) {
    ScreenRegistry::instance().lowerBusy();
    promise->addResult(std::move(o));
    promise->finish();
  };
  whenDone(nextFrame(), [=](QFuture<void>) {
    if (!ctx) return finish(outcome(LaunchOutcome::Status::gone));
    whenDone(viewerGap(), [=](QFuture<void>) {
      if (!ctx) return finish(outcome(LaunchOutcome::Status::gone));
      whenDone(pushOrRefuse(route, args), [=](QFuture<LaunchOutcome> pushed) {
        try {
          finish(pushed.result());
        } catch (...) {
          finish(outcome(LaunchOutcome::Status::refused));
        }
      });
    });
  });
  return f;
}

// A page with its own 3D view (the quizzes): pushed once the gap after the last 3D view has
// passed, when its caller is still there.
QFuture<LaunchOutcome> pushAfterGap(QObject* context, const QString& route, const QVariantMap& args) {
  auto promise = std::make_shared<QPromise<LaunchOutcome>>();
  promise->start();
  QFuture<LaunchOutcome> f = promise->future();
  QPointer<QObject> ctx(context);
  auto finish = [promise](LaunchOutcome o) {
    promise->addResult(std::move(o));
    promise->finish();
  };
  whenDone(viewerGap(), [=](QFuture<void>) {
    if (!ctx) return finish(outcome(LaunchOutcome::Status::gone));
    whenDone(pushOrRefuse(route, args), [=](QFuture<LaunchOutcome> pushed) { finish(pushed.result()); });
  });
  return f;
}

QVariantList keysOf(const std::vector<StudyItemRef>& items) {
  QVariantList keys;
  for (const StudyItemRef& i : items) keys << i.key;
  return keys;
}

}  // namespace

ScreenLaunchers& ScreenLaunchers::instance() {
  static ScreenLaunchers* l = new ScreenLaunchers();
  return *l;
}

void ScreenLaunchers::setHooks(Hooks hooks) { hookStore() = std::move(hooks); }
const ScreenLaunchers::Hooks& ScreenLaunchers::hooks() { return hookStore(); }

void ScreenLaunchers::resetForTesting() {
  hookStore() = {};
  lastSender.clear();
}

QFuture<LaunchOutcome> ScreenLaunchers::openAnimalAtlasBusy(QObject* context, const QString& species,
                                                            const std::optional<QString>& point) {
  QVariantMap args{{QStringLiteral("species"), species}};
  if (point) args.insert(QStringLiteral("pointId"), *point);
  return openHeavy(context, kAnimalAtlasRoute, args);
}

QFuture<LaunchOutcome> ScreenLaunchers::openDetailModel(QObject* context, const QString& modelId,
                                                        const std::optional<QString>& structureId) {
  QVariantMap args{{QStringLiteral("modelId"), modelId}};
  if (structureId) args.insert(QStringLiteral("structureId"), *structureId);
  return openHeavy(context, kDetailModelsRoute, args);
}

QFuture<LaunchOutcome> ScreenLaunchers::startQuizForItems(QObject* context, const QString& title,
                                                          const std::vector<StudyItemRef>& items, QuizMode mode) {
  std::vector<StudyItemRef> animals;
  for (const StudyItemRef& i : items)
    if (i.isAnimal()) animals.push_back(i);
  const QString modeName = nameOf(mode);
  if (animals.empty())
    return pushAfterGap(context, kHumanQuizRoute, {{QStringLiteral("title"), title},
                                                   {QStringLiteral("itemKeys"), keysOf(items)},
                                                   {QStringLiteral("mode"), modeName}});
  auto promise = std::make_shared<QPromise<LaunchOutcome>>();
  promise->start();
  QFuture<LaunchOutcome> f = promise->future();
  QPointer<QObject> ctx(context);
  auto finish = [promise](LaunchOutcome o) {
    promise->addResult(std::move(o));
    promise->finish();
  };
  auto openFor = [=](const QString& species) {
    std::vector<StudyItemRef> chosen;
    for (const StudyItemRef& i : animals)
      if (i.species == species) chosen.push_back(i);
    whenDone(pushAfterGap(ctx, kAnimalQuizRoute, {{QStringLiteral("title"), title},
                                             {QStringLiteral("species"), species},
                                             {QStringLiteral("itemKeys"), keysOf(chosen)},
                                             {QStringLiteral("mode"), modeName}}),
             [=](QFuture<LaunchOutcome> done) { finish(done.result()); });
  };
  const auto& h = hooks();
  QFuture<void> content = h.animalContent ? h.animalContent() : QtFuture::makeReadyFuture();
  whenDone(content, [=](QFuture<void>) {
    // Species in order of first appearance, with their item counts.
    QStringList order;
    QVariantList options;
    for (const StudyItemRef& i : animals) {
      if (order.contains(i.species)) continue;
      order << i.species;
      const auto n = std::count_if(animals.begin(), animals.end(), [&](const StudyItemRef& a) { return a.species == i.species; });
      const QString name = i.speciesName.isEmpty() ? i.species : i.speciesName;
      options << QVariantMap{{QStringLiteral("species"), i.species},
                             {QStringLiteral("label"), name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')')}};
    }
    if (order.size() == 1) return openFor(order.front());
    if (!ctx) return finish(outcome(LaunchOutcome::Status::gone));
    whenDone(pushOrRefuse(kSpeciesChoiceRoute, {{QStringLiteral("title"), title}, {QStringLiteral("options"), options}}),
             [=](QFuture<LaunchOutcome> chosen) {
               const LaunchOutcome o = chosen.result();
               if (!o.opened()) return finish(o);
               const QString species = o.result.typeId() == QMetaType::QString ? o.result.toString() : QString();
               if (!order.contains(species)) return finish(outcome(LaunchOutcome::Status::dropped));
               openFor(species);
             });
  });
  return f;
}

QFuture<std::optional<QVariant>> ScreenLaunchers::runAssignmentAttempt(const std::vector<StudyItemRef>& items,
                                                                       AttemptRun run,
                                                                       const std::optional<QString>& receivedId,
                                                                       const std::optional<QStringList>& activityPath) {
  using Result = std::optional<QVariant>;
  if (items.empty()) return ready(Result());
  const auto& h = hooks();
  std::shared_ptr<AttemptTracking> tracker = h.attemptTracker ? h.attemptTracker(items) : nullptr;
  if (!tracker || !run) {
    refuse(QStringLiteral("an assignment attempt"));
    return ready(Result());
  }
  const ActivityReports reports = activityPath ? h.activityReports : ActivityReports{};
  QSet<QString> distinct;
  for (const StudyItemRef& i : items) distinct.insert(i.key);
  const int maxScore = int(distinct.size());
  auto promise = std::make_shared<QPromise<Result>>();
  promise->start();
  QFuture<Result> f = promise->future();
  auto finishWith = [=](Result r) {
    QFuture<void> finished = reports.finish && activityPath ? reports.finish(*activityPath, maxScore, tracker->correctCount())
                                                            : QtFuture::makeReadyFuture();
    whenDone(finished, [=](QFuture<void>) {
      promise->addResult(r);
      promise->finish();
    });
  };
  QFuture<void> started = reports.start && activityPath ? reports.start(*activityPath) : QtFuture::makeReadyFuture();
  whenDone(started, [=](QFuture<void>) {
    if (reports.progress && activityPath) tracker->setOnProgress(reports.progress(*activityPath));
    tracker->attach();
    QFuture<void> running;
    try {
      running = run(tracker);
    } catch (...) {
      tracker->detach();
      promise->setException(std::current_exception());
      promise->finish();
      return;
    }
    whenDone(running, [=](QFuture<void> done) {
      tracker->detach();
      try {
        done.waitForFinished();  // passes the run's failure on
      } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return;
      }
      Result r;
      if (tracker->anyAnswer()) {
        if (receivedId) tracker->recordTo(*receivedId);
        r = tracker->result();
      }
      finishWith(r);
    });
  });
  return f;
}

void ScreenLaunchers::assignmentItemIndex() {
  const auto& h = hooks();
  if (!h.assignmentItemIndex) return refuse(QStringLiteral("the landmark item index"));
  try {
    h.assignmentItemIndex();
  } catch (...) {
    // the maps stay as they were
  }
}

void ScreenLaunchers::composerCreate(QObject* context, ComposerDraft& draft, std::function<void()> onDone) {
  const QString title = draft.title.trimmed();
  if (title.isEmpty() || draft.items.isEmpty()) return;
  const auto& h = hooks();
  if (!h.createAssignment) return refuse(QStringLiteral("the assignment composer"));
  lastSender = draft.sender.trimmed();
  ComposerDraft made = draft;
  made.title = title;
  made.message = draft.message.trimmed();
  made.sender = lastSender;
  QPointer<QObject> ctx(context);
  whenDone(h.createAssignment(made), [ctx, onDone](QFuture<void>) {
    if (ctx && onDone) onDone();
  });
}

void ScreenLaunchers::composerPickItems(QObject* context, ComposerDraft& draft, std::function<void()> onDone) {
  QPointer<QObject> ctx(context);
  ComposerDraft* d = &draft;
  whenDone(pushOrRefuse(kItemPickerRoute, {{QStringLiteral("itemKeys"), draft.items}}),
           [ctx, d, onDone](QFuture<LaunchOutcome> f) {
             const LaunchOutcome o = f.result();
             if (!ctx || !o.opened() || o.result.typeId() != QMetaType::QStringList) return;
             d->items = o.result.toStringList().mid(0, kComposerItemLimit);
             d->source.reset();  // a hand-picked list has no course source
             if (onDone) onDone();
           });
}

void ScreenLaunchers::composerPickChapter(QObject* context, ComposerDraft& draft, std::function<void()> onDone) {
  QPointer<QObject> ctx(context);
  ComposerDraft* d = &draft;
  whenDone(pushOrRefuse(kChapterPickerRoute, {}), [ctx, d, onDone](QFuture<LaunchOutcome> f) {
    const LaunchOutcome o = f.result();
    if (!ctx || !o.opened() || o.result.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap pick = o.result.toMap();
    const QString course = pick.value(QStringLiteral("courseId")).toString();
    const QString chapter = pick.value(QStringLiteral("chapterId")).toString();
    if (course.isEmpty() || chapter.isEmpty()) return;
    d->items = pick.value(QStringLiteral("itemKeys")).toStringList().mid(0, kComposerItemLimit);
    d->source = QStringLiteral("course:") + course + QLatin1Char('/') + chapter;
    if (d->title.trimmed().isEmpty()) d->title = pick.value(QStringLiteral("title")).toString();
    if (onDone) onDone();
  });
}

void ScreenLaunchers::composerPickDueDate(QObject* context, ComposerDraft& draft, std::function<void()> onDone) {
  const QDate today = QDate::currentDate();
  QPointer<QObject> ctx(context);
  ComposerDraft* d = &draft;
  whenDone(pushOrRefuse(kDatePickerRoute, {{QStringLiteral("first"), today},
                                           {QStringLiteral("initial"), draft.due.value_or(today.addDays(7))},
                                           {QStringLiteral("last"), today.addDays(365)}}),
           [ctx, d, onDone, today](QFuture<LaunchOutcome> f) {
             const LaunchOutcome o = f.result();
             if (!ctx || !o.opened() || o.result.typeId() != QMetaType::QDate) return;
             const QDate chosen = o.result.toDate();
             if (!chosen.isValid() || chosen < today || chosen > today.addDays(365)) return;
             d->due = chosen;
             if (onDone) onDone();
           });
}

const QString& ScreenLaunchers::lastSenderName() { return lastSender; }

namespace {
QFuture<LaunchOutcome> pickTime(QObject* context, const QString& helpText, bool reschedule) {
  const auto& h = ScreenLaunchers::hooks();
  if (!h.reminderTime || !h.storeReminderTime) {
    refuse(QStringLiteral("the reminder time"));
    return ready(outcome(LaunchOutcome::Status::refused));
  }
  auto promise = std::make_shared<QPromise<LaunchOutcome>>();
  promise->start();
  QFuture<LaunchOutcome> f = promise->future();
  QPointer<QObject> ctx(context);
  whenDone(pushOrRefuse(kReminderTimeRoute, {{QStringLiteral("initial"), h.reminderTime()},
                                             {QStringLiteral("help"), helpText}}),
           [=](QFuture<LaunchOutcome> picked) {
             LaunchOutcome o = picked.result();
             auto finish = [promise](LaunchOutcome r) {
               promise->addResult(std::move(r));
               promise->finish();
             };
             if (!o.opened()) return finish(o);
             // A page written in QML answers with a date-time: its time of day counts.
             const QTime t = o.result.typeId() == QMetaType::QDateTime ? o.result.toDateTime().time()
                             : o.result.typeId() == QMetaType::QTime   ? o.result.toTime()
                                                                       : QTime();
             if (!t.isValid()) return finish(outcome(LaunchOutcome::Status::dropped));
             const auto& hk = ScreenLaunchers::hooks();
             hk.storeReminderTime(t);
             if (reschedule && hk.reminderOn && hk.reminderOn() && hk.enableDailyReminder) {
               whenDone(hk.enableDailyReminder(t), [finish, o](QFuture<QString>) { finish(o); });
               return;
             }
             finish(o);
           });
  return f;
}
}  // namespace

QFuture<LaunchOutcome> ScreenLaunchers::pickReminderTime(QObject* context, const QString& helpText) {
  return pickTime(context, helpText, true);
}

QFuture<LaunchOutcome> ScreenLaunchers::pickReminderTimeOnboarding(QObject* context, const QString& helpText) {
  return pickTime(context, helpText, false);
}

void ScreenLaunchers::onReminderEnabledOnboarding(QObject* context, std::function<void(bool)> setBusy,
                                                  std::function<void(const QString&)> showResult,
                                                  std::function<void()> next) {
  const auto& h = hooks();
  if (!h.enableDailyReminder || !h.reminderTime) return refuse(QStringLiteral("the daily reminder"));
  QPointer<QObject> ctx(context);
  if (setBusy) setBusy(true);
  whenDone(h.enableDailyReminder(h.reminderTime()), [=](QFuture<QString> f) {
    if (!ctx) return;
    QString result;
    try {
      result = f.result();
    } catch (...) {
      result = QStringLiteral("failed");
    }
    if (setBusy) setBusy(false);
    if (showResult) showResult(result);
    if (result != QLatin1String("scheduled")) return;
    whenDone(afterDelay(kNextStepDelay), [=](QFuture<void>) {
      if (ctx && next) next();
    });
  });
}

QFuture<void> ScreenLaunchers::requestPacks(const QStringList& packIds) {
  const auto& h = hooks();
  if (!h.requestPacks) {
    refuse(QStringLiteral("model packs"));
    return QtFuture::makeReadyFuture();
  }
  return h.requestPacks(packIds);
}

}  // namespace veltrisa
