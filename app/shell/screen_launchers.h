#pragma once
// The small asynchronous operations that open a heavy page, start a quiz or a tracked
// attempt, act on the assignment composer, pick a reminder time or ask for model packs.
//
// Each fixes an order of steps and a guard against a calling screen that went away in a
// wait (the caller passes an object that lives as long as its screen: a state object). The
// pages they open are routes of the screen table, pushed by name, so the shell needs none of
// the rooms above it; a route that is not in the table is refused with a log line. What the
// operations need of the higher rooms (the animal content, the attempt tracker, the stores
// of assignments, packs and reminders) is handed in as hooks at start-up; an operation whose
// hook is missing is refused the same way.
//
// Two rules keep one 3D screen at a time: the busy counter of the screen registry is raised
// before a heavy 3D page (animal atlas, close-up models) is pushed and lowered when it has
// closed again, so the atlas lets its own view rest meanwhile; and no 3D page is pushed
// sooner than 800 ms after the last 3D view was torn down.
#include <QDate>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/enums.h"

namespace veltrisa {

inline const QString kAnimalAtlasRoute = QStringLiteral("animal-atlas");
inline const QString kDetailModelsRoute = QStringLiteral("detail-models");
inline const QString kHumanQuizRoute = QStringLiteral("human-quiz");
inline const QString kAnimalQuizRoute = QStringLiteral("animal-quiz");
inline const QString kSpeciesChoiceRoute = QStringLiteral("species-choice");
inline const QString kItemPickerRoute = QStringLiteral("item-picker");
inline const QString kChapterPickerRoute = QStringLiteral("chapter-picker");
inline const QString kDatePickerRoute = QStringLiteral("date-picker");
inline const QString kReminderTimeRoute = QStringLiteral("reminder-time");

// How a launch ended.
struct LaunchOutcome {
  enum class Status {
    closed,   // the page opened and has closed again; `result` is what it closed with
    refused,  // the page (or what the operation needs) does not exist here
    gone,     // the calling screen went away during a wait; nothing was opened
    dropped,  // the user chose nothing (a dialog closed without a choice)
  };
  Status status = Status::closed;
  QVariant result;
  bool opened() const { return status == Status::closed; }
};

// One study item as the launchers see it: its item key ("muscle:deltoid", "animal:dog.x")
// and, for an animal item, its species key and the species' name in the current language.
struct StudyItemRef {
  QString key;
  QString species;
  QString speciesName;
  bool isAnimal() const { return key.startsWith(QLatin1String("animal:")); }
};

// The tracker of one assignment attempt (the courses room implements it).
class AttemptTracking {
 public:
  virtual ~AttemptTracking() = default;
  virtual void attach() = 0;
  virtual void detach() = 0;
  // At least one answer was recorded.
  virtual bool anyAnswer() const = 0;
  // The attempt's result record.
  virtual QVariant result() const = 0;
  // Adds the result to a received assignment.
  virtual void recordTo(const QString& assignmentId) = 0;
  // Called after each new answer with the items answered and the item count.
  virtual void setOnProgress(std::function<void(int answered, int itemCount)>) {}
  // The attempt's correct answers so far.
  virtual int correctCount() const { return 0; }
};

// The reports of a tracked run that has an activity path (the platform's classroom
// activities): its start, its progress and its finish with the score.
struct ActivityReports {
  std::function<QFuture<void>(const QStringList& path)> start;
  std::function<std::function<void(int answered, int itemCount)>(const QStringList& path)> progress;
  std::function<QFuture<void>(const QStringList& path, int maxScore, int score)> finish;
};

// What the assignment composer holds while it is open.
struct ComposerDraft {
  QString title;
  QString sender;
  QString message;
  QStringList items;
  std::optional<QString> source;  // "course:<course>/<chapter>" when picked from a course
  std::optional<QDate> due;
  QuizMode mode = QuizMode::name;
};

inline constexpr int kComposerItemLimit = 200;

class ScreenLaunchers : public QObject {
  Q_OBJECT
 public:
  struct Hooks {
    // Completes once the next frame has been drawn (default: one frame interval).
    std::function<QFuture<void>()> nextFrame;
    // Pushes a route of the screen table (default: the root navigator).
    std::function<QFuture<QVariant>(const QString& route, const QVariantMap& arguments)> push;
    // Whether the screen table has the route (default: the screen table).
    std::function<bool(const QString& route)> hasRoute;
    // Completes when the animal content is loaded (default: at once).
    std::function<QFuture<void>()> animalContent;
    // The tracker of an attempt over the items.
    std::function<std::shared_ptr<AttemptTracking>(const std::vector<StudyItemRef>&)> attemptTracker;
    // Where runs with an activity path are reported (none: not reported).
    ActivityReports activityReports;
    // Rebuilds the landmark item maps when the landmark catalog changed.
    std::function<void()> assignmentItemIndex;
    // Stores a new sent assignment from the draft, then completes when its share sheet closed.
    std::function<QFuture<void>(const ComposerDraft&)> createAssignment;
    // The profile's reminder: its time, whether it is on, and storing a new time.
    std::function<QTime()> reminderTime;
    std::function<bool()> reminderOn;
    std::function<void(QTime)> storeReminderTime;
    // Schedules the daily reminder at the time; completes with the result's name
    // ("scheduled", "denied", …).
    std::function<QFuture<QString>(QTime)> enableDailyReminder;
    // Adds the packs to the wanted set and completes when the background run has finished.
    std::function<QFuture<void>(const QStringList& packIds)> requestPacks;
  };

  static ScreenLaunchers& instance();
  // Replaces the hooks; missing ones fall back to their defaults (or to refusal).
  static void setHooks(Hooks hooks);
  static const Hooks& hooks();

  // Opens the animal atlas for a species (and a point to focus) behind the busy counter.
  static QFuture<LaunchOutcome> openAnimalAtlasBusy(QObject* context, const QString& species = QStringLiteral("dog"),
                                                    const std::optional<QString>& point = std::nullopt);
  // Opens the close-up models screen for a model (and a structure to select) behind the busy
  // counter.
  static QFuture<LaunchOutcome> openDetailModel(QObject* context, const QString& modelId,
                                                const std::optional<QString>& structureId = std::nullopt);
  // Opens the human quiz over the items, or the animal quiz over the animal items of one
  // species (asking which when they are of several).
  static QFuture<LaunchOutcome> startQuizForItems(QObject* context, const QString& title,
                                                  const std::vector<StudyItemRef>& items,
                                                  QuizMode mode = QuizMode::name);
  // Runs a tracked attempt over the items; none when nothing was answered (or the list is
  // empty, or no tracker exists here). The run takes the tracker and completes when the
  // quiz pages have closed. With an activity path the run is reported: its start before,
  // its progress after each answer, its finish (score of distinct items) after.
  using AttemptRun = std::function<QFuture<void>(std::shared_ptr<AttemptTracking>)>;
  static QFuture<std::optional<QVariant>> runAssignmentAttempt(const std::vector<StudyItemRef>& items, AttemptRun run,
                                                               const std::optional<QString>& receivedId = std::nullopt,
                                                               const std::optional<QStringList>& activityPath = std::nullopt);
  static void assignmentItemIndex();

  // The assignment composer's operations; `draft` lives with the composer's state, which is
  // the context. `onDone` runs when the operation changed the draft (or, for create, when
  // the composer should close).
  static void composerCreate(QObject* context, ComposerDraft& draft, std::function<void()> onDone = {});
  static void composerPickItems(QObject* context, ComposerDraft& draft, std::function<void()> onDone = {});
  static void composerPickChapter(QObject* context, ComposerDraft& draft, std::function<void()> onDone = {});
  static void composerPickDueDate(QObject* context, ComposerDraft& draft, std::function<void()> onDone = {});
  // The sender name of the last created assignment (empty at start; not saved).
  static const QString& lastSenderName();

  // The settings card's reminder time: stored, and the reminder rescheduled when it is on.
  static QFuture<LaunchOutcome> pickReminderTime(QObject* context, const QString& helpText = {});
  // The first-start questions' reminder time: only stored.
  static QFuture<LaunchOutcome> pickReminderTimeOnboarding(QObject* context, const QString& helpText = {});
  // The first-start step's switch-on: `setBusy(true)`, schedule, `setBusy(false)` and
  // `showResult(name)` when still mounted, and `next()` 900 ms after a scheduled reminder.
  static void onReminderEnabledOnboarding(QObject* context, std::function<void(bool)> setBusy,
                                          std::function<void(const QString&)> showResult, std::function<void()> next);
  static QFuture<void> requestPacks(const QStringList& packIds);

  // The wait between a scheduled reminder and the next first-start step.
  static constexpr std::chrono::milliseconds kNextStepDelay{900};

  void resetForTesting();

 private:
  ScreenLaunchers() = default;
};

}  // namespace veltrisa
