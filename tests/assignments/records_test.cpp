// The assignment and results records: their JSON forms, every check of the two payload
// readers, and the stores with their caps, their documents and their start-up loaders.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/assignments/assignment_records.h"
#include "app/assignments/assignment_store.h"
#include "app/shell/records.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

ojson j(const char* text) { return ojson::parse(text); }

Assignment sample(const QString& id = QStringLiteral("abc234defg")) {
  Assignment a;
  a.id = id;
  a.title = QStringLiteral("Rotator cuff, week 3");
  a.items = {QStringLiteral("muscle:supraspinatus"), QStringLiteral("bone:humerus")};
  a.message = QStringLiteral("Before Thursday");
  a.due = QDate(2026, 3, 7);
  a.mode = QStringLiteral("find");
  a.source = QStringLiteral("course:upper-limb/shoulder");
  a.from = QStringLiteral("Ms Ode");
  return a;
}

AssignmentResult sampleResult() {
  AssignmentResult r;
  r.assignmentId = QStringLiteral("abc234defg");
  r.title = QStringLiteral("Rotator cuff");
  r.items = {QStringLiteral("muscle:a"), QStringLiteral("muscle:b"), QStringLiteral("bone:c")};
  r.answers = {true, false, true};
  r.seconds = 75;
  r.date = QDate(2026, 1, 2);
  r.name = QStringLiteral("Sam");
  r.wrong = {QStringLiteral("region:shoulder")};
  return r;
}

bool refused(const ojson& payload, bool results) {
  try {
    if (results) readResultsPayload(payload);
    else readAssignmentPayload(payload);
  } catch (const PayloadException& e) {
    return e.record().problem == PayloadProblem::malformed;
  }
  return false;
}

TEST(AssignmentPayload, WritesKeysInOrderAndReadsBack) {
  const Assignment a = sample();
  const ojson o = assignmentToJson(a);
  EXPECT_EQ(o.dump(),
            R"({"id":"abc234defg","t":"Rotator cuff, week 3","m":"Before Thursday","due":"2026-03-07","q":"find",)"
            R"("src":"course:upper-limb/shoulder","fr":"Ms Ode","i":["muscle:supraspinatus","bone:humerus"]})");
  const Assignment b = readAssignmentPayload(o);
  EXPECT_EQ(b.id, a.id);
  EXPECT_EQ(b.title, a.title);
  EXPECT_EQ(b.items, a.items);
  EXPECT_EQ(b.message, a.message);
  EXPECT_EQ(b.due, a.due);
  EXPECT_EQ(b.mode, a.mode);
  EXPECT_EQ(b.source, a.source);
  EXPECT_EQ(b.from, a.from);

  // The defaults write nothing: mode name, a blank message and sender, no due date or source.
  Assignment plain = a;
  plain.mode = QStringLiteral("name");
  plain.message = QStringLiteral("   ");
  plain.from = QStringLiteral(" ");
  plain.due.reset();
  plain.source.reset();
  EXPECT_EQ(assignmentToJson(plain).dump(), R"({"id":"abc234defg","t":"Rotator cuff, week 3","i":["muscle:supraspinatus","bone:humerus"]})");
}

TEST(AssignmentPayload, EveryRequiredCheckRefuses) {
  const char* bad[] = {
      R"([])",
      R"("text")",
      R"({"t":"T","i":["muscle:a"]})",                                              // no id
      R"({"id":"","t":"T","i":["muscle:a"]})",                                      // empty id
      R"({"id":"abcdefghijabcdefghijabcdefghijabcdefghijk","t":"T","i":["muscle:a"]})",  // 41 characters
      R"({"id":"a b","t":"T","i":["muscle:a"]})",                                   // not the id alphabet
      R"({"id":7,"t":"T","i":["muscle:a"]})",
      R"({"id":"x","i":["muscle:a"]})",                                             // no title
      R"({"id":"x","t":"   ","i":["muscle:a"]})",                                   // blank title
      R"({"id":"x","t":"\u202e\u0007","i":["muscle:a"]})",                          // only guarded characters
      R"({"id":"x","t":"T"})",                                                      // no items
      R"({"id":"x","t":"T","i":"muscle:a"})",
      R"({"id":"x","t":"T","i":[]})",
      R"({"id":"x","t":"T","i":["bone:","x:y",":a","muscle",5,null,"muscle:a b"]})",  // none valid
  };
  for (const char* text : bad) EXPECT_TRUE(refused(j(text), false)) << text;
}

TEST(AssignmentPayload, OddValuesReadAsTheirDefaults) {
  const Assignment a = readAssignmentPayload(
      j(R"({"id":"x","t":"T","i":["muscle:biceps","muscle:biceps","bone:","x:y"],"q":"Find","due":"1999-12-31","src":"a b"})"));
  EXPECT_EQ(a.items, QStringList{QStringLiteral("muscle:biceps")});
  EXPECT_EQ(a.mode, QStringLiteral("name"));
  EXPECT_FALSE(a.due);
  EXPECT_FALSE(a.source);
  EXPECT_EQ(readAssignmentPayload(j(R"({"id":"x","t":"T","i":["muscle:a"],"due":"2025-13-01"})")).due, std::nullopt);
  EXPECT_EQ(readAssignmentPayload(j(R"({"id":"x","t":"T","i":["muscle:a"],"due":"2024-02-30"})")).due, QDate(2024, 3, 1));
  EXPECT_EQ(readAssignmentPayload(j(R"({"id":"x","t":"T","i":["muscle:a"],"q":"type"})")).mode, QStringLiteral("type"));

  ojson many = j(R"({"id":"x","t":"T"})");
  many["i"] = ojson::array();
  for (int n = 0; n < 250; ++n) many["i"].push_back("muscle:m" + std::to_string(n));
  const Assignment cut = readAssignmentPayload(many);
  EXPECT_EQ(cut.items.size(), 200);
  EXPECT_EQ(cut.items.last(), QStringLiteral("muscle:m199"));
}

TEST(AssignmentPayload, TextsPassTheGuards) {
  // Control and direction-override characters never reach the store or the screen.
  const Assignment a = readAssignmentPayload(
      j(R"({"id":"x","t":"  Evil\u202e title\u0000 ","m":"line\u2066 one","fr":"Ms\u202d Ode","i":["muscle:a"]})"));
  EXPECT_EQ(a.title, QStringLiteral("Evil title"));
  EXPECT_EQ(a.message, QStringLiteral("line one"));
  EXPECT_EQ(a.from, QStringLiteral("Ms Ode"));

  // Long texts are cut on a whole character.
  Assignment b = sample();
  b.message = QString(299, QLatin1Char('m')) + QString::fromUcs4(U"\U0001F600");
  const QString written = QString::fromStdString(assignmentToJson(b)["m"].get<std::string>());
  EXPECT_EQ(written.size(), 299);
  b.message = QString(400, QLatin1Char('m'));
  EXPECT_EQ(QString::fromStdString(assignmentToJson(b)["m"].get<std::string>()).size(), 300);
}

TEST(ResultsPayload, WritesAndReadsBack) {
  const AssignmentResult r = sampleResult();
  const ojson o = assignmentResultToJson(r);
  EXPECT_EQ(o.dump(), R"({"a":"abc234defg","t":"Rotator cuff","n":"Sam","d":"2026-01-02","s":75,)"
                      R"("i":["muscle:a","muscle:b","bone:c"],"k":"101","w":["region:shoulder"]})");
  const AssignmentResult back = readResultsPayload(o);
  EXPECT_EQ(back.assignmentId, r.assignmentId);
  EXPECT_EQ(back.items, r.items);
  EXPECT_EQ(back.answers, r.answers);
  EXPECT_EQ(back.seconds, 75);
  EXPECT_EQ(back.date, r.date);
  EXPECT_EQ(back.name, r.name);
  EXPECT_EQ(back.wrong, r.wrong);
}

TEST(ResultsPayload, ChecksAndDefaults) {
  const char* bad[] = {
      R"([1])",
      R"({"t":"T","i":["muscle:a"]})",             // no "k"
      R"({"t":"T","i":["muscle:a"],"k":1})",       // "k" not a text
      R"({"t":"T","i":["muscle:a"],"k":"x"})",     // no valid answer
      R"({"t":"T","i":["bone:"],"k":"1"})",        // no valid key
      R"({"t":"T","i":"muscle:a","k":"1"})",
  };
  for (const char* text : bad) EXPECT_TRUE(refused(j(text), true)) << text;

  const AssignmentResult r = readResultsPayload(j(R"({"i":["muscle:a","muscle:b","bone:c"],"k":"1x0","s":5000000,"a":"a b"})"));
  EXPECT_EQ(r.items, (QStringList{QStringLiteral("muscle:a"), QStringLiteral("bone:c")}));
  EXPECT_EQ(r.answers, (QList<bool>{true, false}));
  EXPECT_EQ(r.seconds, 604800);
  EXPECT_FALSE(r.assignmentId);
  EXPECT_EQ(r.title, QString());
  EXPECT_EQ(r.date, QDateTime::fromMSecsSinceEpoch(0).date());

  EXPECT_EQ(readResultsPayload(j(R"({"i":["muscle:a"],"k":"1","s":-3})")).seconds, 0);
  ojson w = j(R"({"i":["muscle:a"],"k":"1"})");
  w["w"] = ojson::array();
  for (int n = 0; n < 12; ++n) w["w"].push_back("region:r" + std::to_string(n));
  w["w"].insert(w["w"].begin(), "bad key");
  const AssignmentResult weak = readResultsPayload(w);
  EXPECT_EQ(weak.wrong.size(), 9);  // ten looked at, the bad one dropped
  EXPECT_EQ(weak.wrong.first(), QStringLiteral("region:r0"));
}

TEST(AttemptRecord, ReadsBackAndTolerates) {
  AttemptResult t;
  t.answers = {{QStringLiteral("muscle:a"), true}, {QStringLiteral("bone:b"), false}};
  t.seconds = 42;
  t.finishedAt = QDateTime::fromMSecsSinceEpoch(1767225600000);
  t.complete = false;
  const ojson o = attemptResultToJson(t);
  EXPECT_EQ(o.dump(), R"({"a":{"muscle:a":1,"bone:b":0},"s":42,"f":1767225600000,"p":1})");
  const auto back = attemptResultFromJson(o);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->answers, t.answers);
  EXPECT_EQ(back->finishedAt, t.finishedAt);
  EXPECT_FALSE(back->complete);
  EXPECT_EQ(back->correctCount(), 1);

  const auto odd = attemptResultFromJson(j(R"({"a":[1],"s":"x"})"));
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->answers.isEmpty());
  EXPECT_EQ(odd->seconds, 0);
  EXPECT_TRUE(odd->complete);
  EXPECT_FALSE(attemptResultFromJson(j("[]")));
}

TEST(AssignmentIds, TenCharactersOfTheClearAlphabet) {
  QSet<QString> seen;
  for (int n = 0; n < 200; ++n) {
    const QString id = newAssignmentId();
    EXPECT_EQ(id.size(), 10);
    for (QChar c : id) EXPECT_TRUE(QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789").contains(c)) << id.toStdString();
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 195);
  EXPECT_EQ(formatIsoDate(QDate(25, 3, 7)), QStringLiteral("0025-03-07"));
}

class AssignmentStores : public testing::PrefsTest {};

TEST_F(AssignmentStores, ReceivedKeepsPlaceTimeAndAttemptsAndCapsAt100) {
  AssignmentStore store;
  const ReceivedAssignment first = store.receive(sample(QStringLiteral("first")));
  AttemptResult t;
  t.answers = {{QStringLiteral("muscle:supraspinatus"), true}};
  t.finishedAt = QDateTime::currentDateTime();
  store.recordAttempt(QStringLiteral("first"), t);
  store.receive(sample(QStringLiteral("second")));
  Assignment again = sample(QStringLiteral("first"));
  again.title = QStringLiteral("Renamed");
  const ReceivedAssignment renewed = store.receive(again);
  EXPECT_EQ(renewed.receivedAt, first.receivedAt);
  EXPECT_EQ(renewed.attempts.size(), 1);
  ASSERT_EQ(store.received().size(), 2);
  EXPECT_EQ(store.received()[1].assignment.title, QStringLiteral("Renamed"));

  for (int n = 0; n < 100; ++n) store.receive(sample(QStringLiteral("n%1").arg(n)));
  EXPECT_EQ(store.received().size(), 100);
  EXPECT_FALSE(store.receivedById(QStringLiteral("first")));  // the oldest went
  EXPECT_EQ(store.received().first().assignment.id, QStringLiteral("n99"));
}

TEST_F(AssignmentStores, AttemptsCapAt20AndUnknownIdsChangeNothing) {
  AssignmentStore store;
  store.receive(sample(QStringLiteral("a")));
  for (int n = 0; n < 21; ++n) {
    AttemptResult t;
    t.seconds = n;
    t.finishedAt = QDateTime::currentDateTime();
    store.recordAttempt(QStringLiteral("a"), t);
  }
  ASSERT_EQ(store.receivedById(QStringLiteral("a"))->attempts.size(), 20);
  EXPECT_EQ(store.receivedById(QStringLiteral("a"))->attempts.first().seconds, 1);

  QSignalSpy spy(&store, &AssignmentStore::changed);
  store.recordAttempt(QStringLiteral("nope"), AttemptResult{});
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(AssignmentStores, SentReplacesTheSameIdAndCapsAt100) {
  AssignmentStore store;
  for (int n = 0; n < 101; ++n) store.addSent(sample(QStringLiteral("s%1").arg(n)));
  EXPECT_EQ(store.sent().size(), 100);
  EXPECT_FALSE(store.sentById(QStringLiteral("s0")));
  store.addSent(sample(QStringLiteral("s50")));
  EXPECT_EQ(store.sent().size(), 100);
  EXPECT_EQ(store.sent().first().id, QStringLiteral("s50"));
  store.removeSent(QStringLiteral("s50"));
  EXPECT_FALSE(store.sentById(QStringLiteral("s50")));
}

TEST_F(AssignmentStores, ResultsDedupeByTextAndCapAt300) {
  ResultsStore store;
  const StoredResultRef a = store.add(sampleResult());
  QSignalSpy spy(&store, &ResultsStore::changed);
  const StoredResultRef b = store.add(sampleResult());
  EXPECT_EQ(a, b);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(store.results().size(), 1);
  for (int n = 0; n < 300; ++n) {
    AssignmentResult r = sampleResult();
    r.seconds = 1000 + n;
    store.add(r);
  }
  EXPECT_EQ(store.results().size(), 300);
  EXPECT_FALSE(store.bySerial(a->serial));  // the oldest went
  store.remove(store.results().first());
  EXPECT_EQ(store.results().size(), 299);
}

TEST_F(AssignmentStores, DocumentsSurviveARestartAndDamagedEntriesAreSkipped) {
  load(&loadAssignmentStore);
  load(&loadResultsStore);
  AssignmentStore::instance().receive(sample(QStringLiteral("kept")));
  AssignmentStore::instance().addSent(sample(QStringLiteral("mine")));
  ResultsStore::instance().add(sampleResult());
  const QString doc = text(kAssignmentStoreKey);
  EXPECT_TRUE(doc.startsWith(QStringLiteral(R"({"r":[{"as":{"id":"kept")"))) << doc.toStdString();

  // A damaged entry among good ones: the others stay.
  ojson stored = ojson::parse(doc.toStdString());
  stored["r"].push_back(j(R"({"r":5})"));
  stored["r"].push_back(j(R"({"as":{"id":"x"}})"));
  stored["r"].push_back(j(R"({"as":{"id":"far","t":"T","i":["muscle:a"]},"r":9e18})"));
  stored["s"].push_back(7);
  store->setString(kAssignmentStoreKey, QString::fromStdString(stored.dump()));
  ojson results = ojson::parse(text(kResultsStoreKey).toStdString());
  results.push_back(j(R"({"i":[],"k":""})"));
  results.push_back("x");
  store->setString(kResultsStoreKey, QString::fromStdString(results.dump()));

  load(&loadAssignmentStore);
  load(&loadResultsStore);
  ASSERT_EQ(AssignmentStore::instance().received().size(), 1);
  EXPECT_EQ(AssignmentStore::instance().received().first().assignment.id, QStringLiteral("kept"));
  EXPECT_EQ(AssignmentStore::instance().sent().size(), 1);
  EXPECT_EQ(ResultsStore::instance().results().size(), 1);

  // A document that is not JSON starts the store empty and is kept aside, not overwritten.
  store->setString(kAssignmentStoreKey, QStringLiteral("{oops"));
  load(&loadAssignmentStore);
  EXPECT_TRUE(AssignmentStore::instance().received().isEmpty());
  EXPECT_TRUE(AssignmentStore::instance().slot().held());
}

}  // namespace
}  // namespace veltrisa
