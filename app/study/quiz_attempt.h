#pragma once
// A tracked quiz attempt over a mixed list of items: the human items on one human quiz
// page, then the animal items on one animal quiz page per species, while the attempt's
// tracker hears every answer.
#include <QFuture>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "app/study/study_item.h"

namespace veltrisa {

// The item keys the running attempt holds answers for.
using AnsweredKeys = std::function<QSet<QString>()>;
// The pages an attempt shows, each future finishing when its page closed.
struct QuizAttemptPages {
  std::function<QFuture<void>(const QString& title, const std::vector<StudyItem>& items, QuizMode mode)> pushHuman;
  std::function<QFuture<void>(const QString& title, const QString& speciesId, const std::vector<StudyItem>& items,
                              QuizMode mode)>
      pushAnimal;
  // Finishes when the animal content is loaded.
  std::function<QFuture<void>()> animalContent;
  static QuizAttemptPages& instance();
};

// The attempt's pages: the human page, then, when every distinct human item has an answer,
// one animal page per species in the content's order, stopping after a species the learner
// left early.
QFuture<void> runQuizAttemptPages(AnsweredKeys answered, std::vector<StudyItem> items, QString title, QuizMode mode,
                                  const QuizAttemptPages& pages = QuizAttemptPages::instance());

// Starts a tracked attempt: the app's attempt runner (the screen launchers' tracker of the
// assignments) over the items with the attempt's pages as its body; completes with the
// attempt's result, or an invalid value when nothing was answered. Without a tracker wired
// the pages run all the same and the result is an invalid value.
QFuture<QVariant> startQuizAttempt(const std::optional<QStringList>& activityPath, const std::vector<StudyItem>& items,
                                   const QString& title, const std::optional<QString>& assignmentId = std::nullopt,
                                   QuizMode mode = QuizMode::name);

}  // namespace veltrisa
