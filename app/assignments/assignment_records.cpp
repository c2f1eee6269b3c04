#include "app/assignments/assignment_records.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "app/shell/json_guards.h"
#include "app/shell/records.h"

namespace veltrisa {

namespace {

[[noreturn]] void malformed() { throw PayloadException(PayloadError{PayloadProblem::malformed}); }

std::string utf8(const QString& s) { return s.toStdString(); }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The largest time the calendar keeps (about 275,000 years either side of the epoch).
constexpr std::int64_t kMaxEpochMillis = 8640000000000000LL;

}  // namespace

int AttemptResult::correctCount() const {
  int n = 0;
  for (const auto& a : answers) n += a.second ? 1 : 0;
  return n;
}

std::optional<bool> AttemptResult::answerOf(const QString& key) const {
  for (const auto& a : answers)
    if (a.first == key) return a.second;
  return std::nullopt;
}

QString formatIsoDate(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parsePayloadDate(const ojson& value) {
  if (!value.is_string()) return std::nullopt;
  static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const auto m = pattern.match(jsonText(value));
  if (!m.hasMatch()) return std::nullopt;
  const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
  if (y < 2000 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  return QDate(y, mo, 1).addDays(d - 1);
}

QString newAssignmentId() {
  static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");
  QString id;
  for (int i = 0; i < 10; ++i) id += alphabet[int(QRandomGenerator::system()->bounded(32u))];
  return id;
}

QStringList withoutRepeats(const QStringList& keys) {
  QStringList out;
  QSet<QString> seen;
  for (const QString& k : keys) {
    if (seen.contains(k)) continue;
    seen.insert(k);
    out << k;
  }
  return out;
}

qint64 epochMillis(const QDateTime& t) { return t.isValid() ? t.toMSecsSinceEpoch() : 0; }

std::optional<QDateTime> fromEpochMillis(std::int64_t ms) {
  if (ms > kMaxEpochMillis || ms < -kMaxEpochMillis) return std::nullopt;
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
  if (!t.isValid()) return std::nullopt;
  return t;
}

// --- writing ---

ojson assignmentToJson(const Assignment& a) {
  ojson o = ojson::object();
  o["id"] = utf8(a.id);
  o["t"] = utf8(cleanText(a.title, kAssignmentTitleMax));
  if (!blank(a.message)) o["m"] = utf8(cleanText(a.message, kAssignmentMessageMax));
  if (a.due) o["due"] = utf8(formatIsoDate(*a.due));
  if (a.mode != QLatin1String("name")) o["q"] = utf8(a.mode);
  if (a.source) o["src"] = utf8(*a.source);
  if (!blank(a.from)) o["fr"] = utf8(cleanText(a.from, kAssignmentFromMax));
  ojson items = ojson::array();
  for (const QString& k : a.items.mid(0, kAssignmentItemMax)) items.push_back(utf8(k));
  o["i"] = std::move(items);
  return o;
}

ojson attemptResultToJson(const AttemptResult& r) {
  ojson o = ojson::object();
  ojson answers = ojson::object();
  for (const auto& a : r.answers) answers[utf8(a.first)] = a.second ? 1 : 0;
  o["a"] = std::move(answers);
  o["s"] = r.seconds;
  o["f"] = epochMillis(r.finishedAt);
  if (!r.complete) o["p"] = 1;
  return o;
}

ojson receivedAssignmentToJson(const ReceivedAssignment& r) {
  ojson o = ojson::object();
  o["as"] = assignmentToJson(r.assignment);
  o["r"] = epochMillis(r.receivedAt);
  ojson at = ojson::array();
  for (const AttemptResult& a : r.attempts) at.push_back(attemptResultToJson(a));
  o["at"] = std::move(at);
  return o;
}

ojson assignmentResultToJson(const AssignmentResult& r) {
  ojson o = ojson::object();
  if (r.assignmentId) o["a"] = utf8(*r.assignmentId);
  o["t"] = utf8(cleanText(r.title, kAssignmentTitleMax));
  if (!blank(r.name)) o["n"] = utf8(cleanText(r.name, kResultNameMax));
  o["d"] = utf8(formatIsoDate(r.date));
  o["s"] = r.seconds;
  ojson items = ojson::array();
  QString k;
  for (qsizetype j = 0; j < r.items.size(); ++j) {
    items.push_back(utf8(r.items[j]));
    k += (j < r.answers.size() && r.answers[j]) ? QLatin1Char('1') : QLatin1Char('0');
  }
  o["i"] = std::move(items);
  o["k"] = utf8(k);
  if (!r.wrong.isEmpty()) {
    ojson w = ojson::array();
    for (const QString& g : r.wrong) w.push_back(utf8(g));
    o["w"] = std::move(w);
  }
  return o;
}

// --- reading ---

Assignment readAssignmentPayload(const ojson& object) {
  if (!object.is_object()) malformed();
  Assignment a;
  const ojson* id = findMember(object, "id");
  const std::optional<QString> checked = id ? checkedId(*id, kAssignmentIdMax) : std::nullopt;
  a.title = jsonString(object, "t", kAssignmentTitleMax).value_or(QString());
  QSet<QString> seen;
  for (const ojson& v : jsonList(object, "i", kAssignmentItemMax)) {
    const std::optional<QString> key = parseItemKey(v);
    if (!key || seen.contains(*key)) continue;
    seen.insert(*key);
    a.items << *key;
  }
  if (!checked || a.title.isEmpty() || a.items.isEmpty()) malformed();
  a.id = *checked;
  if (const ojson* q = findMember(object, "q"); q && q->is_string()) {
    const QString mode = jsonText(*q);
    if (mode == QLatin1String("name") || mode == QLatin1String("find") || mode == QLatin1String("type")) a.mode = mode;
  }
  a.message = jsonString(object, "m", kAssignmentMessageMax).value_or(QString());
  if (const ojson* due = findMember(object, "due")) a.due = parsePayloadDate(*due);
  if (const ojson* src = findMember(object, "src")) a.source = checkedId(*src);
  a.from = jsonString(object, "fr", kAssignmentFromMax).value_or(QString());
  return a;
}

AssignmentResult readResultsPayload(const ojson& object) {
  if (!object.is_object()) malformed();
  AssignmentResult r;
  const ojson items = jsonList(object, "i", kAssignmentItemMax);
  const ojson* kv = findMember(object, "k");
  const QString k = kv && kv->is_string() ? jsonText(*kv) : QString();
  for (std::size_t j = 0; j < items.size() && qsizetype(j) < k.size(); ++j) {
    const std::optional<QString> key = parseItemKey(items[j]);
    const QChar c = k[qsizetype(j)];
    if (!key || (c != QLatin1Char('0') && c != QLatin1Char('1'))) continue;
    r.items << *key;
    r.answers << (c == QLatin1Char('1'));
  }
  r.title = jsonString(object, "t", kAssignmentTitleMax).value_or(QString());
  if (r.items.isEmpty()) malformed();
  if (const ojson* a = findMember(object, "a")) r.assignmentId = checkedId(*a, kAssignmentIdMax);
  r.seconds = jsonInt(object, "s", kResultSecondsMax).value_or(0);
  const ojson* d = findMember(object, "d");
  const std::optional<QDate> date = d ? parsePayloadDate(*d) : std::nullopt;
  r.date = date.value_or(QDateTime::fromMSecsSinceEpoch(0).date());
  r.name = jsonString(object, "n", kResultNameMax).value_or(QString());
  for (const ojson& w : jsonList(object, "w", 10))
    if (const auto g = checkedId(w, 120)) r.wrong << *g;
  return r;
}

std::optional<AttemptResult> attemptResultFromJson(const ojson& value) {
  if (!value.is_object()) return std::nullopt;
  AttemptResult r;
  if (const ojson* a = findMember(value, "a"); a && a->is_object())
    for (auto it = a->begin(); it != a->end(); ++it) {
      const std::optional<double> n = finiteNumber(it.value());
      r.answers.append({QString::fromStdString(it.key()), n && *n == 1.0});
    }
  r.seconds = jsonInt(value, "s").value_or(0);
  const std::int64_t f = jsonInt(value, "f").value_or(0);
  const std::optional<QDateTime> finished = fromEpochMillis(f);
  if (!finished) return std::nullopt;
  r.finishedAt = *finished;
  const ojson* p = findMember(value, "p");
  const std::optional<double> pn = p ? finiteNumber(*p) : std::nullopt;
  r.complete = !(pn && *pn == 1.0);
  return r;
}

std::optional<ReceivedAssignment> readReceivedAssignment(const ojson& value) {
  if (!value.is_object()) return std::nullopt;
  const ojson* as = findMember(value, "as");
  if (!as || !as->is_object()) return std::nullopt;
  ReceivedAssignment r;
  try {
    r.assignment = readAssignmentPayload(*as);
  } catch (const PayloadException&) {
    return std::nullopt;
  }
  const std::optional<QDateTime> received = fromEpochMillis(jsonInt(value, "r").value_or(0));
  if (!received) return std::nullopt;
  r.receivedAt = *received;
  for (const ojson& a : jsonList(value, "at", 1000))
    if (auto attempt = attemptResultFromJson(a)) r.attempts << *attempt;
  return r;
}

}  // namespace veltrisa
