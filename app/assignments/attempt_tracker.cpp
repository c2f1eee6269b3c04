#include "app/assignments/attempt_tracker.h"

#include "app/assignments/assignment_store.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

AttemptTracker::AttemptTracker(const QStringList& itemKeys)
    : keys_(withoutRepeats(itemKeys)), startedAt_(QDateTime::currentDateTime()) {}

AttemptTracker::~AttemptTracker() { detach(); }

void AttemptTracker::onAnswer(const QString& key, bool right) {
  if (!keys_.contains(key)) return;
  for (const auto& a : answers_)
    if (a.first == key) return;  // a repeat keeps the first answer
  answers_.append({key, right});
  if (onProgress) onProgress(int(answers_.size()), int(keys_.size()));
}

void AttemptTracker::attach() {
  if (listener_) return;
  listener_ = ReviewStore::addAnswerListener([this](const QString& key, bool right) { onAnswer(key, right); });
}

void AttemptTracker::detach() {
  if (!listener_) return;
  ReviewStore::removeAnswerListener(*listener_);
  listener_.reset();
}

AttemptResult AttemptTracker::attemptResult() const {
  AttemptResult r;
  const QDateTime now = QDateTime::currentDateTime();
  r.answers = answers_;
  r.seconds = std::max<qint64>(0, startedAt_.msecsTo(now) / 1000);
  r.finishedAt = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch());
  r.complete = answers_.size() >= keys_.size();
  return r;
}

int AttemptTracker::correctCount() const {
  int n = 0;
  for (const auto& a : answers_) n += a.second ? 1 : 0;
  return n;
}

QVariant AttemptTracker::result() const { return QVariant::fromValue(recorded_ ? *recorded_ : attemptResult()); }

void AttemptTracker::recordTo(const QString& assignmentId) {
  recorded_ = attemptResult();
  AssignmentStore::instance().recordAttempt(assignmentId, *recorded_);
}

}  // namespace veltrisa
