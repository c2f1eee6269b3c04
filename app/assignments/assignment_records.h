#pragma once
// The records of the assignment exchange: an assignment a teacher sends, the received copy
// a learner keeps with the attempts taken, one attempt's answers, and the result a learner
// sends back. Their JSON forms travel inside links and live in the preference store, so
// every reader here treats its input as outside input: bounded, checked, never throwing
// anything but a PayloadException with the problem `malformed`.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace veltrisa {

using ojson = nlohmann::ordered_json;

inline constexpr int kAssignmentIdMax = 40;
inline constexpr int kAssignmentTitleMax = 80;
inline constexpr int kAssignmentMessageMax = 300;
inline constexpr int kAssignmentFromMax = 60;
inline constexpr int kResultNameMax = 60;
inline constexpr int kAssignmentItemMax = 200;
inline constexpr std::int64_t kResultSecondsMax = 604800;

struct Assignment {
  QString id;
  QString title;
  QStringList items;
  QString message;
  std::optional<QDate> due;
  QString mode = QStringLiteral("name");
  std::optional<QString> source;
  QString from;
};

struct AttemptResult {
  // The first answer per item key, in the order they were given.
  QList<QPair<QString, bool>> answers;
  qint64 seconds = 0;
  QDateTime finishedAt;
  bool complete = false;

  int correctCount() const;
  std::optional<bool> answerOf(const QString& key) const;
};

struct ReceivedAssignment {
  Assignment assignment;
  QDateTime receivedAt;
  QList<AttemptResult> attempts;  // oldest first
};

struct AssignmentResult {
  std::optional<QString> assignmentId;
  QString title;
  QStringList items;
  QList<bool> answers;  // parallel to items
  qint64 seconds = 0;
  QDate date;
  QString name;
  QStringList wrong;  // weak-area keys
};

// --- JSON ---
ojson assignmentToJson(const Assignment& a);
ojson attemptResultToJson(const AttemptResult& r);
ojson receivedAssignmentToJson(const ReceivedAssignment& r);
ojson assignmentResultToJson(const AssignmentResult& r);

// Throw PayloadException (malformed) for a payload that fails a required check.
Assignment readAssignmentPayload(const ojson& object);
AssignmentResult readResultsPayload(const ojson& object);
// None for anything that is not an object with text keys.
std::optional<AttemptResult> attemptResultFromJson(const ojson& value);
// None unless the value is an object whose "as" reads as an assignment and whose stored
// time the calendar can represent.
std::optional<ReceivedAssignment> readReceivedAssignment(const ojson& value);

// --- small helpers ---
// Year (4 digits), month and day, zero padded: 2025-03-07.
QString formatIsoDate(const QDate& date);
// A text "YYYY-MM-DD" with year 2000..2200, month 1..12, day 1..31; a day past the month's
// end runs into the next month.
std::optional<QDate> parsePayloadDate(const ojson& value);
// Ten characters of "abcdefghijkmnpqrstuvwxyz23456789" from the system's secure generator.
QString newAssignmentId();
// The item keys without repeats, in their first order.
QStringList withoutRepeats(const QStringList& keys);
// Whole milliseconds since the epoch of a local time, and back (none beyond the calendar).
qint64 epochMillis(const QDateTime& t);
std::optional<QDateTime> fromEpochMillis(std::int64_t ms);

}  // namespace veltrisa

Q_DECLARE_METATYPE(veltrisa::AttemptResult)
