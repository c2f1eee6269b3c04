#pragma once
// The assignments a learner received (with the attempts taken) and a teacher sent, stored
// as "share.assignments.v1" {"r": [received entries], "s": [assignments]}, and the results
// learners sent back, stored as "share.results.v1" [results]. Newest first; capped.
#include <QFuture>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

#include "app/assignments/assignment_records.h"
#include "platform/prefs/pref_slot.h"

namespace veltrisa {

inline const QString kAssignmentStoreKey = QStringLiteral("share.assignments.v1");
inline const QString kResultsStoreKey = QStringLiteral("share.results.v1");

class AssignmentStore : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxReceived = 100;
  static constexpr int kMaxSent = 100;
  static constexpr int kMaxAttempts = 20;

  explicit AssignmentStore(prefs::StoreRef preferences = nullptr);
  // The app-wide store (one without preferences until start-up installs the stored one).
  static AssignmentStore& instance();
  static void install(AssignmentStore* store);

  const QList<ReceivedAssignment>& received() const { return received_; }
  const QList<Assignment>& sent() const { return sent_; }

  // Stores the assignment as received (an entry of the same id keeps its place, its
  // received time and its attempts); answers the stored entry.
  ReceivedAssignment receive(const Assignment& a);
  void addSent(const Assignment& a);
  // Appends the attempt to the received entry of that id; nothing when there is none.
  void recordAttempt(const QString& assignmentId, const AttemptResult& attempt);
  void removeReceived(const QString& assignmentId);
  void removeSent(const QString& assignmentId);
  const ReceivedAssignment* receivedById(const QString& assignmentId) const;
  const Assignment* sentById(const QString& assignmentId) const;

  // Reads a stored document; what cannot be read is skipped. Answers what went wrong with
  // the document as a whole, if anything.
  std::optional<QString> restore(const QString& text);
  QString storedText() const;
  void save();
  userdata::PrefSlot& slot() { return slot_; }

 signals:
  void changed();

 private:
  userdata::PrefSlot slot_;
  QList<ReceivedAssignment> received_;
  QList<Assignment> sent_;
};

// A stored result. `serial` names the record for the pages of this run.
struct StoredResult {
  AssignmentResult result;
  int serial = 0;
};
using StoredResultRef = std::shared_ptr<const StoredResult>;

class ResultsStore : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxResults = 300;

  explicit ResultsStore(prefs::StoreRef preferences = nullptr);
  static ResultsStore& instance();
  static void install(ResultsStore* store);

  const QList<StoredResultRef>& results() const { return results_; }
  // The stored record equal to the result (by its JSON text), or the result newly stored.
  StoredResultRef add(const AssignmentResult& r);
  void remove(const StoredResultRef& record);
  StoredResultRef bySerial(int serial) const;
  QList<StoredResultRef> forAssignment(const QString& assignmentId) const;

  std::optional<QString> restore(const QString& text);
  QString storedText() const;
  void save();
  userdata::PrefSlot& slot() { return slot_; }

 signals:
  void changed();

 private:
  StoredResultRef make(AssignmentResult r);
  userdata::PrefSlot slot_;
  QList<StoredResultRef> results_;
};

// Start-up loaders: restore the stores from the preferences and install them; never fail.
QFuture<void> loadAssignmentStore();
QFuture<void> loadResultsStore();

}  // namespace veltrisa
