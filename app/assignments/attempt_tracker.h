#pragma once
// The tracker of one quiz attempt: while attached it hears every recorded answer and keeps
// the first answer to each of the attempt's item keys; its result is the attempt's record.
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/assignments/assignment_records.h"
#include "app/shell/screen_launchers.h"

namespace veltrisa {

class AttemptTracker : public AttemptTracking {
 public:
  explicit AttemptTracker(const QStringList& itemKeys);
  ~AttemptTracker() override;

  // The distinct item keys, in their first order.
  const QStringList& itemKeys() const { return keys_; }
  const QList<QPair<QString, bool>>& answers() const { return answers_; }
  // Called after each newly counted answer with (answered, item keys).
  std::function<void(int, int)> onProgress;

  void onAnswer(const QString& key, bool right);

  void attach() override;
  void detach() override;
  bool anyAnswer() const override { return !answers_.isEmpty(); }
  QVariant result() const override;
  void recordTo(const QString& assignmentId) override;
  void setOnProgress(std::function<void(int answered, int itemCount)> cb) override { onProgress = std::move(cb); }
  int correctCount() const override;

  AttemptResult attemptResult() const;
  // The clock of the attempt, for tests.
  void setStartedAt(const QDateTime& t) { startedAt_ = t; }

 private:
  QStringList keys_;
  QList<QPair<QString, bool>> answers_;
  QDateTime startedAt_;
  std::optional<int> listener_;
  std::optional<AttemptResult> recorded_;
};

}  // namespace veltrisa
