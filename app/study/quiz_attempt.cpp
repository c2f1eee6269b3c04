#include "app/study/quiz_attempt.h"

#include <QCoreApplication>
#include <QPromise>
#include <algorithm>
#include <memory>

#include "app/shell/async.h"
#include "app/shell/screen_launchers.h"

namespace veltrisa {

namespace {
std::vector<StudyItemRef> refsOf(const std::vector<StudyItem>& items) {
  std::vector<StudyItemRef> out;
  for (const StudyItem& i : items)
    out.push_back({i.key(), i.animalRecord() ? i.animalRecord()->species : QString(), QString()});
  return out;
}
// The human quiz page as a route of the root navigator; finishes when it closes.
QFuture<void> pushHumanQuizRoute(const QString& title, const std::vector<StudyItem>& items, QuizMode mode) {
  return ScreenLaunchers::startQuizForItems(QCoreApplication::instance(), title, refsOf(items), mode)
      .then([](const LaunchOutcome&) {});
}
// The animal quiz page of one species (the items are that species'); finishes when it closes.
QFuture<void> pushAnimalQuizRoute(const QString& title, const QString&, const std::vector<StudyItem>& items, QuizMode mode) {
  return pushHumanQuizRoute(title, items, mode);
}
}  // namespace

QuizAttemptPages& QuizAttemptPages::instance() {
  static QuizAttemptPages pages{&pushHumanQuizRoute, &pushAnimalQuizRoute, [] { return content::animalContent(); }};
  return pages;
}


namespace {

struct AttemptRun {
  AnsweredKeys answered;
  QString title;
  QuizMode mode = QuizMode::name;
  QuizAttemptPages pages;
  std::vector<StudyItem> human, animals;
  std::vector<QString> species;  // the content's species in order, filled after loading
  std::size_t next = 0;
  std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();

  void finish() { promise->finish(); }
};

// The waits of a run belong to the application, which outlives every page.
QObject* waitContext() { return QCoreApplication::instance(); }

void runSpecies(const std::shared_ptr<AttemptRun>& run);

void startAnimals(const std::shared_ptr<AttemptRun>& run) {
  // Answers are counted by distinct key: a list naming an item twice holds it once.
  QSet<QString> humanKeys;
  for (const StudyItem& i : run->human) humanKeys.insert(i.key());
  const QSet<QString> answered = run->answered ? run->answered() : QSet<QString>();
  const bool humanDone = std::all_of(humanKeys.begin(), humanKeys.end(), [&](const QString& k) { return answered.contains(k); });
  if (run->animals.empty() || !humanDone || !run->pages.pushAnimal) {
    run->finish();
    return;
  }
  QFuture<void> loaded = run->pages.animalContent ? run->pages.animalContent() : async::ready();
  async::whenFinished(loaded, waitContext(), [run](std::optional<QString> error) {
    const content::AnimalContent* content = content::AnimalContent::loaded();
    if (error || !content) {
      run->finish();
      return;
    }
    for (const auto& s : content->species()) run->species.push_back(s.id);
    runSpecies(run);
  });
}

void runSpecies(const std::shared_ptr<AttemptRun>& run) {
  while (run->next < run->species.size()) {
    const QString species = run->species[run->next++];
    std::vector<StudyItem> items;
    for (const StudyItem& i : run->animals)
      if (i.animalRecord()->species == species) items.push_back(i);
    if (items.empty()) continue;
    const QuizMode mode = run->mode == QuizMode::type ? QuizMode::name : run->mode;
    async::whenFinished(run->pages.pushAnimal(run->title, species, items, mode), waitContext(),
                        [run, items](std::optional<QString>) {
                          const QSet<QString> answered = run->answered ? run->answered() : QSet<QString>();
                          for (const StudyItem& i : items)
                            if (!answered.contains(i.key())) {
                              run->finish();  // the learner left this species early
                              return;
                            }
                          runSpecies(run);
                        });
    return;
  }
  run->finish();
}

}  // namespace

QFuture<void> runQuizAttemptPages(AnsweredKeys answered, std::vector<StudyItem> items, QString title, QuizMode mode,
                                  const QuizAttemptPages& pages) {
  auto run = std::make_shared<AttemptRun>();
  run->answered = std::move(answered);
  run->title = std::move(title);
  run->mode = mode;
  run->pages = pages;
  for (StudyItem& i : items) (i.kind() == StudyKind::animal ? run->animals : run->human).push_back(std::move(i));
  run->promise->start();
  QFuture<void> f = run->promise->future();
  if (!run->human.empty() && run->pages.pushHuman) {
    async::whenFinished(run->pages.pushHuman(run->title, run->human, run->mode), waitContext(),
                        [run](std::optional<QString>) { startAnimals(run); });
  } else {
    startAnimals(run);
  }
  return f;
}

QFuture<QVariant> startQuizAttempt(const std::optional<QStringList>& activityPath, const std::vector<StudyItem>& items,
                                   const QString& title, const std::optional<QString>& assignmentId, QuizMode mode) {
  if (items.empty()) return QtFuture::makeReadyFuture(QVariant());
  // The pages learn which items have answers from the answers themselves, as the tracker does.
  auto keys = std::make_shared<QSet<QString>>();
  const int listener = ReviewStore::addAnswerListener([keys](const QString& key, bool) { keys->insert(key); });
  const auto body = [items, title, mode, keys] { return runQuizAttemptPages([keys] { return *keys; }, items, title, mode); };
  if (ScreenLaunchers::hooks().attemptTracker) {
    return ScreenLaunchers::runAssignmentAttempt(refsOf(items), [body](std::shared_ptr<AttemptTracking>) { return body(); },
                                                 assignmentId, activityPath)
        .then([listener](const std::optional<QVariant>& result) {
          ReviewStore::removeAnswerListener(listener);
          return result.value_or(QVariant());
        });
  }
  return body().then([listener] {
    ReviewStore::removeAnswerListener(listener);
    return QVariant();
  });
}

}  // namespace veltrisa
