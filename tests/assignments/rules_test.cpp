// The shared rules of the assignment pages: labels, formatting, progress of a received
// assignment, results with their weak areas and text, and the attempt tracker.
#include <gtest/gtest.h>

#include "app/assignments/assignment_rules.h"
#include "app/assignments/attempt_tracker.h"
#include "app/content/body_catalog.h"
#include "app/userdata/review_store.h"
#include "support/qt_wait.h"

namespace veltrisa {
namespace {

AttemptResult attempt(std::initializer_list<std::pair<const char*, bool>> answers, bool complete = true) {
  AttemptResult t;
  for (const auto& [k, v] : answers) t.answers.append({QString::fromLatin1(k), v});
  t.finishedAt = QDateTime::currentDateTime();
  t.complete = complete;
  return t;
}

AssignmentResult result(int right, int total) {
  AssignmentResult r;
  for (int n = 0; n < total; ++n) {
    r.items << QStringLiteral("muscle:m%1").arg(n);
    r.answers << (n < right);
  }
  return r;
}

StoredResultRef stored(const AssignmentResult& r) {
  auto s = std::make_shared<StoredResult>();
  s->result = r;
  return s;
}

TEST(AssignmentLabels, FallbackLabelsAndTimes) {
  const std::pair<const char*, const char*> cases[] = {
      {"detail:heart.left_atrium", "Left atrium"},
      {"landmark:femur/greater_trochanter", "Femur/greater trochanter"},
      {"structure:__", "structure:__"},
      {"animal:dog.m-biceps@x", "M biceps x"},
      {"plain", "Plain"},
  };
  for (const auto& [key, label] : cases) EXPECT_EQ(fallbackItemLabel(QString::fromLatin1(key)), QString::fromLatin1(label)) << key;
  EXPECT_EQ(formatMinSec(75), QStringLiteral("1:15"));
  EXPECT_EQ(formatMinSec(5), QStringLiteral("0:05"));
  EXPECT_EQ(formatMinSec(0), QStringLiteral("0:00"));
  EXPECT_EQ(formatMinSec(3600), QStringLiteral("60:00"));
}

TEST(ResultFigures, PercentAverageAndMostMissed) {
  EXPECT_EQ(resultPercent(result(3, 7)), 43);
  EXPECT_EQ(resultPercent(result(1, 8)), 13);
  EXPECT_EQ(resultPercent(result(0, 0)), 0);
  EXPECT_EQ(averagePercent({stored(result(1, 2)), stored(result(2, 3)), stored(result(4, 4))}), 72);
  EXPECT_EQ(averagePercent({}), 0);

  AssignmentResult a, b;
  a.items = {QStringLiteral("muscle:x"), QStringLiteral("muscle:y"), QStringLiteral("muscle:z")};
  a.answers = {false, false, true};
  b.items = {QStringLiteral("muscle:z"), QStringLiteral("muscle:y")};
  b.answers = {false, false};
  const auto missed = mostMissedResultItems({stored(a), stored(b)});
  ASSERT_EQ(missed.size(), 3);
  EXPECT_EQ(missed[0], (QPair<QString, int>{QStringLiteral("muscle:y"), 2}));
  EXPECT_EQ(missed[1], (QPair<QString, int>{QStringLiteral("muscle:x"), 1}));  // first appearance wins the tie
  EXPECT_EQ(missed[2], (QPair<QString, int>{QStringLiteral("muscle:z"), 1}));
}

TEST(ResultFigures, WeakAreas) {
  const auto groupOf = [](const QString& key) -> std::optional<QString> {
    if (key.startsWith(QLatin1String("muscle:a"))) return QStringLiteral("region:A");
    if (key.startsWith(QLatin1String("muscle:b"))) return QStringLiteral("region:B");
    if (key.startsWith(QLatin1String("bone:"))) return QStringLiteral("limb:") + key.mid(5);
    return std::nullopt;
  };
  // Region A: 2 of 2 wrong; region B: 1 of 3 wrong.
  EXPECT_EQ(weakAreas({"muscle:a1", "muscle:a2", "muscle:b1", "muscle:b2", "muscle:b3"}, {false, false, true, false, true}, groupOf),
            QStringList{QStringLiteral("region:A")});
  // A single wrong bone is the only group.
  EXPECT_EQ(weakAreas({"bone:upper"}, {false}, groupOf), QStringList{QStringLiteral("limb:upper")});
  // Two groups of one wrong item each: neither counts.
  EXPECT_TRUE(weakAreas({"bone:upper", "bone:lower"}, {false, false}, groupOf).isEmpty());
  // Items without a group are left out.
  EXPECT_EQ(weakAreas({"landmark:x/y", "bone:upper"}, {false, false}, groupOf), QStringList{QStringLiteral("limb:upper")});
  // More than five weak groups keep the five with the highest share of wrong answers.
  QStringList keys;
  QList<bool> answers;
  for (int g = 0; g < 7; ++g) {
    keys << QStringLiteral("bone:g%1").arg(g) << QStringLiteral("bone:g%1").arg(g);
    answers << false << (g % 2 == 0);  // even groups half wrong, odd groups all wrong
  }
  const QStringList weak = weakAreas(keys, answers, groupOf);
  EXPECT_EQ(weak, (QStringList{"limb:g1", "limb:g3", "limb:g5", "limb:g0", "limb:g2"}));
}

TEST(ResultFigures, BuiltFromTheAnsweredItemsOnly) {
  Assignment a;
  a.id = QStringLiteral("id1");
  a.title = QStringLiteral("Title");
  a.items = {QStringLiteral("muscle:p"), QStringLiteral("muscle:q"), QStringLiteral("muscle:r"), QStringLiteral("muscle:s"),
             QStringLiteral("muscle:t")};
  const AssignmentResult r = buildAssignmentResult(a, attempt({{"muscle:r", true}, {"muscle:p", false}, {"muscle:t", true}}), QStringLiteral("Kim"));
  EXPECT_EQ(r.items, (QStringList{QStringLiteral("muscle:p"), QStringLiteral("muscle:r"), QStringLiteral("muscle:t")}));
  EXPECT_EQ(r.answers, (QList<bool>{false, true, true}));
  EXPECT_EQ(r.assignmentId, QStringLiteral("id1"));
  EXPECT_EQ(r.name, QStringLiteral("Kim"));

  AssignmentResult plain = result(2, 2);
  plain.title = QStringLiteral("T");
  plain.date = QDate(2026, 2, 1);
  EXPECT_EQ(resultsText(plain).split(QLatin1Char('\n')).size(), 3);
  const QStringList lines = resultsText(result(0, 20)).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[3].count(QStringLiteral(", ")), 14);  // the first 15 missed items
}

TEST(ReceivedFigures, ProgressStatesAndPaths) {
  ReceivedAssignment r;
  r.assignment.items = {QStringLiteral("muscle:1"), QStringLiteral("muscle:2"), QStringLiteral("muscle:3"), QStringLiteral("muscle:4")};
  r.attempts << attempt({{"muscle:1", true}, {"muscle:2", true}, {"muscle:4", false}});
  r.attempts << attempt({{"muscle:3", true}}, false);
  EXPECT_DOUBLE_EQ(assignmentProgress(r), 0.75);
  EXPECT_TRUE(hasCompleteAttempt(r));
  // The latest attempt is the last complete one, even with a partial one after it.
  ASSERT_TRUE(latestAttempt(r));
  EXPECT_EQ(latestAttempt(r)->answers.size(), 3);

  r.assignment.due = QDate::currentDate().addDays(-1);
  const QDateTime due(*r.assignment.due, QTime(0, 0));
  EXPECT_FALSE(isOverdue(r, due.addSecs(25 * 3600)));  // taken in full
  r.attempts.clear();
  EXPECT_FALSE(isOverdue(r, due.addSecs(23 * 3600)));
  EXPECT_TRUE(isOverdue(r, due.addSecs(25 * 3600)));
  EXPECT_FALSE(latestAttempt(r));

  Assignment a;
  a.source = QStringLiteral("course:c1/u1");
  EXPECT_EQ(courseActivityPath(a), (QStringList{QStringLiteral("courses"), QStringLiteral("c1"), QStringLiteral("u1")}));
  a.source = QStringLiteral("course:c1");
  EXPECT_FALSE(courseActivityPath(a));
  a.source = QStringLiteral("course:c1/u1/x");
  EXPECT_FALSE(courseActivityPath(a));
  EXPECT_EQ(quizModeNamed(QStringLiteral("find")), QuizMode::find);
  EXPECT_EQ(quizModeNamed(QStringLiteral("Find")), QuizMode::name);
}

TEST(AttemptTracking, FirstAnswersOfItsOwnItems) {
  ReviewStore::install(new ReviewStore());
  AttemptTracker tracker({QStringLiteral("muscle:a"), QStringLiteral("muscle:a"), QStringLiteral("bone:b")});
  EXPECT_EQ(tracker.itemKeys().size(), 2);
  int progressCalls = 0;
  tracker.onProgress = [&](int answered, int total) {
    ++progressCalls;
    EXPECT_EQ(total, 2);
    EXPECT_LE(answered, 2);
  };
  tracker.attach();
  ReviewStore::instance().recordAnswer(QStringLiteral("muscle:a"), false);
  ReviewStore::instance().recordAnswer(QStringLiteral("muscle:a"), true);
  ReviewStore::instance().recordAnswer(QStringLiteral("muscle:other"), true);
  EXPECT_FALSE(tracker.attemptResult().complete);
  ReviewStore::instance().recordAnswer(QStringLiteral("bone:b"), true);
  tracker.detach();
  ReviewStore::instance().recordAnswer(QStringLiteral("bone:b"), false);  // after the attempt

  const AttemptResult r = tracker.attemptResult();
  EXPECT_EQ(r.answers, (QList<QPair<QString, bool>>{{QStringLiteral("muscle:a"), false}, {QStringLiteral("bone:b"), true}}));
  EXPECT_EQ(r.correctCount(), 1);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(progressCalls, 2);

  // Whole seconds, the fraction dropped.
  tracker.setStartedAt(QDateTime::currentDateTime().addMSecs(-59900));
  EXPECT_EQ(tracker.attemptResult().seconds, 59);
}

TEST(AttemptTracking, RunRecordsWithTheReceivedAssignment) {
  ReviewStore::install(new ReviewStore());
  AssignmentStore::install(new AssignmentStore());
  Assignment a;
  a.id = QStringLiteral("run1");
  a.title = QStringLiteral("T");
  a.items = {QStringLiteral("muscle:a"), QStringLiteral("muscle:b")};
  AssignmentStore::instance().receive(a);
  std::vector<StudyItemRef> items{{QStringLiteral("muscle:a"), {}, {}}, {QStringLiteral("muscle:b"), {}, {}}};

  // Left before the first answer: nothing recorded.
  auto none = ScreenLaunchers::runAssignmentAttempt(items, [](auto) { return QtFuture::makeReadyFuture(); }, a.id);
  ASSERT_TRUE(testing::waitFor(none));
  EXPECT_FALSE(none.result());
  EXPECT_TRUE(AssignmentStore::instance().receivedById(a.id)->attempts.isEmpty());

  // One answer of two: recorded, not complete.
  auto partial = ScreenLaunchers::runAssignmentAttempt(items, [](auto) {
    ReviewStore::instance().recordAnswer(QStringLiteral("muscle:b"), true);
    return QtFuture::makeReadyFuture();
  }, a.id);
  ASSERT_TRUE(testing::waitFor(partial));
  ASSERT_TRUE(partial.result());
  EXPECT_FALSE(partial.result()->value<AttemptResult>().complete);
  ASSERT_EQ(AssignmentStore::instance().receivedById(a.id)->attempts.size(), 1);
  EXPECT_FALSE(AssignmentStore::instance().receivedById(a.id)->attempts.first().complete);
}

}  // namespace
}  // namespace veltrisa
