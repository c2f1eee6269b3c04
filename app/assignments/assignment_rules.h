#pragma once
// The rules the assignment and results pages share: item labels, the study items an
// assignment can quiz, progress of a received assignment, results built from an attempt
// with their weak areas, their text summary and links, and the two link openers.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/assignments/assignment_records.h"
#include "app/assignments/assignment_store.h"
#include "app/shell/enums.h"
#include "app/study/study_item.h"

namespace veltrisa {

inline const QString kAssignmentsRoute = QStringLiteral("assignments");
inline const QString kReceivedAssignmentRoute = QStringLiteral("received-assignment");
inline const QString kResultsRoute = QStringLiteral("results");
inline const QString kAssignmentResultsRoute = QStringLiteral("assignment-results");

// --- labels ---
QString itemLabel(const QString& key);
QString fallbackItemLabel(const QString& key);
// The localized date of the app's language.
QString formatDisplayDate(const QDate& date);
// "m:ss".
QString formatMinSec(qint64 seconds);

// --- received assignments ---
// The study item a received assignment can quiz for the key, or none.
std::optional<StudyItem> assignmentStudyItem(const QString& key);
QSet<QString> rightKeysOf(const ReceivedAssignment& r);
double assignmentProgress(const ReceivedAssignment& r);
bool hasCompleteAttempt(const ReceivedAssignment& r);
// The last complete attempt, else the last attempt; none without attempts.
std::optional<AttemptResult> latestAttempt(const ReceivedAssignment& r);
bool isOverdue(const ReceivedAssignment& r, const QDateTime& now);
QuizMode quizModeNamed(const QString& name);
// "courses", course id, unit id for a source "course:<course>/<unit>"; else none.
std::optional<QStringList> courseActivityPath(const Assignment& a);

// --- results ---
AssignmentResult buildAssignmentResult(const Assignment& a, const AttemptResult& t, const QString& name);
std::optional<QString> weakAreaOf(const QString& key);
QStringList weakAreas(const QStringList& keys, const QList<bool>& answers,
                      const std::function<std::optional<QString>(const QString&)>& groupOf);
QString groupLabel(const QString& key);
int rightCount(const AssignmentResult& r);
int resultPercent(const AssignmentResult& r);
QStringList missedKeysOf(const AssignmentResult& r);
QString resultsText(const AssignmentResult& r);
// (key, count) sorted by count, largest first; ties in order of first appearance.
QList<QPair<QString, int>> mostMissedResultItems(const QList<StoredResultRef>& results);
// The rounded mean of the percentages; 0 for none.
int averagePercent(const QList<StoredResultRef>& results);

// --- links ---
QString assignmentPayload(const Assignment& a);
QString assignmentLink(const Assignment& a);
QString resultsPayload(const AssignmentResult& r);
QString resultsLink(const AssignmentResult& r);
// "Assignment in Veltrisa: <title> (Due <date>)\n<link>".
QString assignmentShareText(const Assignment& a);
// A mailto: address with the subject and body filled in.
QString mailtoLink(const QString& subject, const QString& body);

// --- link openers (one per link kind) ---
// Reads the assignment payload, stores it as received, shows the learn tab and pushes the
// received assignment's page; answers "assignment <id>". Throws PayloadException for a
// payload the reader refuses (nothing is stored then).
QString openAssignmentLinkObject(const ojson& object);
// Reads the results payload, stores it, shows the learn tab and pushes its page; answers
// "results". Throws PayloadException for a payload the reader refuses.
QString openResultsLinkObject(const ojson& object);

// The learner name the next send of results starts with (not stored).
QString& lastLearnerName();

}  // namespace veltrisa
