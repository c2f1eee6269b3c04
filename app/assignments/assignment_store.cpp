#include "app/assignments/assignment_store.h"

#include "app/shell/json_guards.h"
#include "app/shell/records.h"

namespace veltrisa {

namespace {

AssignmentStore*& assignmentSlot() {
  static AssignmentStore* store = nullptr;
  return store;
}
ResultsStore*& resultsSlot() {
  static ResultsStore* store = nullptr;
  return store;
}

int nextSerial() {
  static int serial = 0;
  return ++serial;
}

}  // namespace

// --- assignments ---

AssignmentStore::AssignmentStore(prefs::StoreRef preferences) : slot_(QStringLiteral("AssignmentStore"), kAssignmentStoreKey) {
  slot_.attach(std::move(preferences));
}

AssignmentStore& AssignmentStore::instance() {
  if (!assignmentSlot()) assignmentSlot() = new AssignmentStore();
  return *assignmentSlot();
}

void AssignmentStore::install(AssignmentStore* store) { assignmentSlot() = store; }

ReceivedAssignment AssignmentStore::receive(const Assignment& a) {
  ReceivedAssignment entry;
  entry.assignment = a;
  bool found = false;
  for (ReceivedAssignment& r : received_)
    if (r.assignment.id == a.id) {
      entry.receivedAt = r.receivedAt;
      entry.attempts = r.attempts;
      r = entry;
      found = true;
      break;
    }
  if (!found) {
    entry.receivedAt = QDateTime::currentDateTime();
    received_.prepend(entry);
  }
  while (received_.size() > kMaxReceived) received_.removeLast();
  save();
  return entry;
}

void AssignmentStore::addSent(const Assignment& a) {
  sent_.removeIf([&](const Assignment& s) { return s.id == a.id; });
  sent_.prepend(a);
  while (sent_.size() > kMaxSent) sent_.removeLast();
  save();
}

void AssignmentStore::recordAttempt(const QString& assignmentId, const AttemptResult& attempt) {
  for (ReceivedAssignment& r : received_)
    if (r.assignment.id == assignmentId) {
      r.attempts.append(attempt);
      while (r.attempts.size() > kMaxAttempts) r.attempts.removeFirst();
      save();
      return;
    }
}

void AssignmentStore::removeReceived(const QString& assignmentId) {
  received_.removeIf([&](const ReceivedAssignment& r) { return r.assignment.id == assignmentId; });
  save();
}

void AssignmentStore::removeSent(const QString& assignmentId) {
  sent_.removeIf([&](const Assignment& s) { return s.id == assignmentId; });
  save();
}

const ReceivedAssignment* AssignmentStore::receivedById(const QString& assignmentId) const {
  for (const ReceivedAssignment& r : received_)
    if (r.assignment.id == assignmentId) return &r;
  return nullptr;
}

const Assignment* AssignmentStore::sentById(const QString& assignmentId) const {
  for (const Assignment& s : sent_)
    if (s.id == assignmentId) return &s;
  return nullptr;
}

std::optional<QString> AssignmentStore::restore(const QString& text) {
  const ojson doc = ojson::parse(text.toStdString(), nullptr, false);
  if (!doc.is_object()) return QStringLiteral("not a JSON object");
  for (const ojson& v : jsonList(doc, "r", 1000))
    if (auto r = readReceivedAssignment(v)) received_ << *r;
  for (const ojson& v : jsonList(doc, "s", 1000)) {
    if (!v.is_object()) continue;
    try {
      sent_ << readAssignmentPayload(v);
    } catch (const PayloadException&) {
      // an unreadable entry is left out
    }
  }
  return std::nullopt;
}

QString AssignmentStore::storedText() const {
  ojson doc = ojson::object();
  ojson r = ojson::array();
  for (const ReceivedAssignment& e : received_) r.push_back(receivedAssignmentToJson(e));
  ojson s = ojson::array();
  for (const Assignment& a : sent_) s.push_back(assignmentToJson(a));
  doc["r"] = std::move(r);
  doc["s"] = std::move(s);
  return QString::fromStdString(doc.dump());
}

void AssignmentStore::save() {
  slot_.writeString(storedText());
  emit changed();
}

// --- results ---

ResultsStore::ResultsStore(prefs::StoreRef preferences) : slot_(QStringLiteral("ResultsStore"), kResultsStoreKey) {
  slot_.attach(std::move(preferences));
}

ResultsStore& ResultsStore::instance() {
  if (!resultsSlot()) resultsSlot() = new ResultsStore();
  return *resultsSlot();
}

void ResultsStore::install(ResultsStore* store) { resultsSlot() = store; }

StoredResultRef ResultsStore::make(AssignmentResult r) {
  auto s = std::make_shared<StoredResult>();
  s->result = std::move(r);
  s->serial = nextSerial();
  return s;
}

StoredResultRef ResultsStore::add(const AssignmentResult& r) {
  const std::string text = assignmentResultToJson(r).dump();
  for (const StoredResultRef& s : results_)
    if (assignmentResultToJson(s->result).dump() == text) return s;
  StoredResultRef stored = make(r);
  results_.prepend(stored);
  while (results_.size() > kMaxResults) results_.removeLast();
  save();
  return stored;
}

void ResultsStore::remove(const StoredResultRef& record) {
  const qsizetype i = results_.indexOf(record);
  if (i >= 0) results_.removeAt(i);
  save();
}

StoredResultRef ResultsStore::bySerial(int serial) const {
  for (const StoredResultRef& s : results_)
    if (s->serial == serial) return s;
  return nullptr;
}

QList<StoredResultRef> ResultsStore::forAssignment(const QString& assignmentId) const {
  QList<StoredResultRef> out;
  for (const StoredResultRef& s : results_)
    if (s->result.assignmentId == assignmentId) out << s;
  return out;
}

std::optional<QString> ResultsStore::restore(const QString& text) {
  const ojson doc = ojson::parse(text.toStdString(), nullptr, false);
  if (!doc.is_array()) return QStringLiteral("not a JSON array");
  for (const ojson& v : doc) {
    if (!v.is_object()) continue;
    try {
      results_ << make(readResultsPayload(v));
    } catch (const PayloadException&) {
      // an unreadable entry is left out
    }
  }
  return std::nullopt;
}

QString ResultsStore::storedText() const {
  ojson doc = ojson::array();
  for (const StoredResultRef& s : results_) doc.push_back(assignmentResultToJson(s->result));
  return QString::fromStdString(doc.dump());
}

void ResultsStore::save() {
  slot_.writeString(storedText());
  emit changed();
}

// --- loaders ---

namespace {
template <typename Store>
void restoreFrom(Store* store, const prefs::StoreRef& prefs, const QString& key) {
  if (!prefs) return;
  if (const std::optional<QString> text = prefs->getString(key)) {
    if (const auto err = store->restore(*text)) store->slot().hold(*err);
  } else if (prefs->contains(key)) {
    store->slot().hold(QStringLiteral("not a text"));
  }
}
}  // namespace

QFuture<void> loadAssignmentStore() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new AssignmentStore(prefs);
    restoreFrom(store, prefs, kAssignmentStoreKey);
    AssignmentStore::install(store);
  });
}

QFuture<void> loadResultsStore() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new ResultsStore(prefs);
    restoreFrom(store, prefs, kResultsStoreKey);
    ResultsStore::install(store);
  });
}

}  // namespace veltrisa
