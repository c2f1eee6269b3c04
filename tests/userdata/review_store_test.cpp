/*
 * Checks how the review store loads, migrates, merges, saves and recovers its document. Each store
 * test puts text under a preference key, loads the store from it, changes it, and compares the
 * text written back. The clock is fixed at kNow, because loading compares the stored day with
 * today and changes are stamped with the time. The merge tests need no store: they pass two JSON
 * documents to mergeDocs and compare the dumped result, so the order of members counts as well as
 * their values. Tests that count writes include the one that planted the text.
 */
#include "app/userdata/review_store.h"

#include <gtest/gtest.h>

#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

// Noon of 10 May 2024, local time.
const std::int64_t kNow = QDateTime(QDate(2024, 5, 10), QTime(12, 0)).toMSecsSinceEpoch();

// The members stand in exactly the order and form in which the store writes them, because the
// round-trip test compares bytes. Its last day is the day of kNow, so loading keeps newTodayBy; an
// earlier day would have it cleared and the text would no longer match.
const char* kStored = R"({"cards":{"muscle:z":{"b":2,"d":"2024-05-12T00:00:00.000","s":3,"m":1,"u":1715335200000},)"
                      R"("bone:a":{"b":0,"d":null,"s":1,"m":1,"u":5}},"streak":4,"last":"2024-05-10T00:00:00.000",)"
                      R"("newTodayBy":{"muscle":2,"bone":1},"lastOpened":"deltoid","lastOpenedAt":1715000000000})";

// Fixes the store's clock for the length of a test and puts the system clock back afterwards. The
// clock is a static member, so without TearDown later tests in the same process would still see
// kNow.
class ReviewStoreTest : public testing::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    ReviewStore::clock = [] { return kNow; };
  }
  void TearDown() override {
    ReviewStore::clock = systemStampClock;
    PrefsTest::TearDown();
  }
  // Loading reads what the preferences hold at that moment, so a test must plant its text before
  // calling this. The reference is to the shared instance.
  ReviewStore& loaded() {
    load(&loadReviewStore);
    return ReviewStore::instance();
  }
};

TEST_F(ReviewStoreTest, StoredDocumentRoundTripsByteForByte) {
  store->setString(kReviewKey, kStored);
  ReviewStore& s = loaded();
  // The one write is the setString above.
  EXPECT_EQ(store->writeCount(), 1) << "loading writes nothing";
  EXPECT_EQ(s.cardCount(), 2u);
  EXPECT_EQ(s.newTodayIn("bone"), 1);
  s.save();
  EXPECT_EQ(text(kReviewKey), kStored);
}

// Card names of the first version carry no group, so "deltoid" becomes "muscle:deltoid" and the
// single newToday of 3 becomes {"muscle":3}. The result is saved under the new key during loading,
// without waiting for a change.
TEST_F(ReviewStoreTest, MigratesTheFirstVersionOnce) {
  store->setString(kReviewV1Key,
                   R"({"cards":{"deltoid":{"b":1,"d":null,"s":1,"m":0,"u":7}},"streak":2,)"
                   R"("last":"2024-05-10T00:00:00.000","newToday":3,"lastOpened":null,"lastOpenedAt":0})");
  ReviewStore& s = loaded();
  ASSERT_NE(s.card("muscle:deltoid"), nullptr);
  EXPECT_EQ(s.card("muscle:deltoid")->box, 1);
  EXPECT_EQ(s.newTodayIn("muscle"), 3);
  EXPECT_EQ(text(kReviewKey),
            R"({"cards":{"muscle:deltoid":{"b":1,"d":null,"s":1,"m":0,"u":7}},"streak":2,)"
            R"("last":"2024-05-10T00:00:00.000","newTodayBy":{"muscle":3},"lastOpened":null,"lastOpenedAt":0})");
  EXPECT_TRUE(store->contains(kReviewV1Key)) << "the old document stays";
}

// The mere presence of the second document decides, even with no cards in it. Otherwise a user who
// had emptied the newer document would get the old cards back.
TEST_F(ReviewStoreTest, TheFirstVersionIsNotReadBesideTheSecond) {
  store->setString(kReviewKey, R"({"cards":{}})");
  store->setString(kReviewV1Key, R"({"cards":{"deltoid":{"b":1}}})");
  EXPECT_EQ(loaded().cardCount(), 0u);
}

// The stored day is 9 May and the clock says 10 May, so the four new cards counted for "muscle"
// belong to yesterday and must not use up today's count.
TEST_F(ReviewStoreTest, CountsOfAnEarlierDayAreClearedAtStart) {
  store->setString(kReviewKey, R"({"cards":{},"streak":1,"last":"2024-05-09T00:00:00.000","newTodayBy":{"muscle":4}})");
  ReviewStore& s = loaded();
  EXPECT_TRUE(s.data().newTodayBy.empty());
  EXPECT_EQ(s.exportDoc()["newToday"], 0);
}

// Both names normalize to "muscle:deltoid". The stamps decide, 9 against 3, so box 1 survives
// although the other card is in box 5. The survivor stands where the first of the two stood.
TEST_F(ReviewStoreTest, NormalizingKeepsTheLaterOfTwoCollidingCards) {
  const ojson cards = normalizeReviewCards(
      ojson::parse(R"({"deltoid":{"b":1,"u":9},"muscle:deltoid":{"b":5,"u":3},"bone:x":{"u":1}})"));
  EXPECT_EQ(cards.dump(), R"({"muscle:deltoid":{"b":1,"u":9},"bone:x":{"u":1}})");
}

struct MergeCase {
  const char* name;
  const char* local;
  const char* remote;
  // Chooses the rule for a card held on both sides: true compares progress first, false compares
  // the stamps.
  bool merge;
  const char* expected;
};

class ReviewMerge : public ::testing::TestWithParam<MergeCase> {};

// The comparison is on dumped text, so each expected string must spell out the defaults for
// members absent on both sides, such as "streak":0 and "last":null.
TEST_P(ReviewMerge, MergesTwoDocuments) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(ReviewStore::mergeDocs(ojson::parse(c.local), ojson::parse(c.remote), c.merge).dump(), c.expected)
      << c.name;
}

// With merge on, box 4 stamped 1 beats box 2 stamped 9, and between equal boxes 6 answers beat 5.
// With merge off, stamp 9 wins. On equal days each counter takes its own maximum: newToday is
// max(1, 2) = 2, not the sum of the groups, and "bone" stays 4 although only one side has it. On
// different days the later side replaces the counters even where they are smaller, streak 1 over
// 9, and its newToday of 2 without groups is read as {"muscle":2}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewMerge,
    ::testing::Values(
        MergeCase{
            "merge on: the further card wins over a newer one", R"({"cards":{"k":{"b":4,"s":4,"u":1}}})",
            R"({"cards":{"k":{"b":2,"s":9,"u":9}}})", true,
            R"({"cards":{"k":{"b":4,"s":4,"u":1}},"streak":0,"last":null,"newToday":0,"newTodayBy":{},"lastOpened":null})"},
        MergeCase{
            "merge off: the newer card wins", R"({"cards":{"k":{"b":4,"s":4,"u":1}}})",
            R"({"cards":{"k":{"b":2,"s":9,"u":9}}})", false,
            R"({"cards":{"k":{"b":2,"s":9,"u":9}},"streak":0,"last":null,"newToday":0,"newTodayBy":{},"lastOpened":null})"},
        MergeCase{
            "merge on, equal boxes: more answers win", R"({"cards":{"k":{"b":2,"s":5,"u":9}}})",
            R"({"cards":{"k":{"b":2,"s":6,"u":1}}})", true,
            R"({"cards":{"k":{"b":2,"s":6,"u":1}},"streak":0,"last":null,"newToday":0,"newTodayBy":{},"lastOpened":null})"},
        MergeCase{
            "equal days: the larger counts group by group",
            R"({"streak":3,"last":"2024-05-10T00:00:00.000","newToday":1,"newTodayBy":{"muscle":1,"bone":4}})",
            R"({"streak":5,"last":"2024-05-10T00:00:00.000","newToday":2,"newTodayBy":{"muscle":2,"landmark":1}})",
            false,
            R"({"cards":{},"streak":5,"last":"2024-05-10T00:00:00.000","newToday":2,"newTodayBy":{"muscle":2,"bone":4,"landmark":1},"lastOpened":null})"},
        MergeCase{
            "the later day takes all four counters",
            R"({"streak":9,"last":"2024-05-08T00:00:00.000","newToday":3,"newTodayBy":{}})",
            R"({"streak":1,"last":"2024-05-10T00:00:00.000","newToday":2})", false,
            R"({"cards":{},"streak":1,"last":"2024-05-10T00:00:00.000","newToday":2,"newTodayBy":{"muscle":2},"lastOpened":null})"},
        MergeCase{"the later stamp of the last-opened item wins", R"({"lastOpened":{"v":"a","t":5}})",
                  R"({"lastOpened":{"v":"b","t":4}})", false,
                  R"({"cards":{},"streak":0,"last":null,"newToday":0,"newTodayBy":{},"lastOpened":{"v":"a","t":5}})"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Two devices that already agree must not trigger a write on each exchange, so an import without
// effect returns false and leaves the preferences untouched.
TEST_F(ReviewStoreTest, ImportingTheOwnExportChangesNothing) {
  store->setString(kReviewKey, kStored);
  ReviewStore& s = loaded();
  const int writes = store->writeCount();
  EXPECT_FALSE(s.importDoc(s.exportDoc()));
  EXPECT_EQ(store->writeCount(), writes);
}

TEST_F(ReviewStoreTest, AnImportThatCannotBeReadLeavesTheStoreAsItWas) {
  store->setString(kReviewKey, kStored);
  ReviewStore& s = loaded();
  const int writes = store->writeCount();
  const ojson before = s.storedDoc();
  // The number 7 is no card, so the import throws. The muscle:z entry beside it is readable and
  // newer than the stored one, so applying even part of the document would show in the comparison
  // below.
  EXPECT_ANY_THROW(s.importDoc(ojson::parse(R"({"cards":{"muscle:new":7,"muscle:z":{"b":5,"u":99999999999999}}})")));
  EXPECT_EQ(s.storedDoc(), before);
  EXPECT_EQ(store->writeCount(), writes);
}

// The received name has no group and is normalized on the way in. The received last-opened stamp
// is one millisecond later than the stored 1715000000000, which is enough to win. The whole import
// gives a single notification.
TEST_F(ReviewStoreTest, ImportTakesNewerCardsAndSaves) {
  store->setString(kReviewKey, kStored);
  ReviewStore& s = loaded();
  int notified = 0;
  QObject::connect(&s, &ReviewStore::changed, [&] { ++notified; });
  EXPECT_TRUE(s.importDoc(ojson::parse(
      R"({"cards":{"biceps":{"b":1,"d":null,"s":1,"m":0,"u":8}},"lastOpened":{"v":"x","t":1715000000001}})")));
  EXPECT_EQ(notified, 1);
  EXPECT_NE(s.card("muscle:biceps"), nullptr);
  EXPECT_EQ(s.data().lastOpened, QStringLiteral("x"));
  EXPECT_EQ(s.data().streak, 4) << "the remote side has no day: local counters stay";
  EXPECT_TRUE(text(kReviewKey).contains("muscle:biceps"));
}

// A stored card with a fractional count stops the reading there; the store starts from
// what it read and writes nothing over the stored text until a change, which keeps the
// unread cards and counters in the document and the original text beside it.
TEST_F(ReviewStoreTest, ADamagedDocumentLosesNothing) {
  const QString damaged =
      R"({"cards":{"muscle:a":{"b":1,"u":5},"muscle:bad":{"b":2,"s":2.5,"u":6},"muscle:c":{"b":3,"u":7}},)"
      R"("streak":6,"last":"2024-05-09T00:00:00.000","newTodayBy":{},"lastOpened":"old","lastOpenedAt":10})";
  store->setString(kReviewKey, damaged);
  ReviewStore& s = loaded();
  // Only muscle:a is in memory: muscle:c is well formed but stands after the card that stopped the
  // reading.
  EXPECT_EQ(s.cardCount(), 1u);
  EXPECT_EQ(store->writeCount(), 1);
  EXPECT_TRUE(loggedContaining("ReviewStore: could not read all of review.v2"));

  s.setLastOpened("new");
  EXPECT_EQ(text("unread.review.v2"), damaged);
  const ojson written = ojson::parse(text(kReviewKey).toStdString());
  // muscle:a was read, so it is written in full with its defaults, while the two unread cards come
  // back as they were, including the 2.5.
  EXPECT_EQ(
      written["cards"].dump(),
      R"({"muscle:a":{"b":1,"d":null,"s":0,"m":0,"u":5},"muscle:bad":{"b":2,"s":2.5,"u":6},"muscle:c":{"b":3,"u":7}})");
  EXPECT_EQ(written["streak"], 6);
  EXPECT_EQ(written["last"], "2024-05-09T00:00:00.000");
  EXPECT_EQ(written["lastOpened"], "new");
  EXPECT_EQ(written["lastOpenedAt"], kNow);

  // A second change keeps merging and leaves the side copy alone.
  s.setLastOpened("newer");
  EXPECT_TRUE(text(kReviewKey).contains("muscle:c"));
  // A further side copy would get a numbered name; none is made, because the original text is
  // already kept.
  EXPECT_FALSE(store->contains("unread.2.review.v2"));
}

// Unlike a partly readable document, this text offers nothing to merge, so the side copy is the
// only place where it survives the first save.
TEST_F(ReviewStoreTest, TextThatIsNotJsonIsMovedAsideAtTheFirstChange) {
  store->setString(kReviewKey, "{oops");
  ReviewStore& s = loaded();
  EXPECT_EQ(s.cardCount(), 0u);
  EXPECT_EQ(text(kReviewKey), "{oops") << "not overwritten at start";
  s.setLastOpened("x");
  EXPECT_EQ(text("unread.review.v2"), "{oops");
  EXPECT_TRUE(text(kReviewKey).contains(R"("lastOpened":"x")"));
}

// A refused write does not throw out of setLastOpened: the value stays in memory and the slot
// remembers that a write is due. The next save writes the whole document, so "a" reaches the
// preferences together with the later streak.
TEST_F(ReviewStoreTest, AFailedWriteIsLoggedAndRetriedAtTheNextChange) {
  ReviewStore& s = loaded();
  store->setFailWrites(true);
  s.setLastOpened("a");
  EXPECT_TRUE(loggedContaining("ReviewStore: could not write review.v2 (write refused)"));
  EXPECT_TRUE(s.slot().writePending());
  store->setFailWrites(false);
  s.edit().streak = 3;
  s.save();
  EXPECT_TRUE(text(kReviewKey).contains(R"("streak":3,)"));
  EXPECT_TRUE(text(kReviewKey).contains(R"("lastOpened":"a")"));
  EXPECT_FALSE(s.slot().writePending());
}

// A date that is text but cannot be parsed counts as no date, giving a default card. A count may
// be written as 3.0 but not as 1.5, and a date of another type or a card that is no object throws.
// These throws are what stop a load or refuse an import.
TEST(ReviewCardJson, ReadsLenientDatesAndStrictCounts) {
  EXPECT_EQ(reviewCardFromJson(ojson::parse(R"({"d":"not a date"})")), ReviewCard{});
  EXPECT_EQ(reviewCardFromJson(ojson::parse(R"({"b":3.0})")).box, 3);
  EXPECT_ANY_THROW(reviewCardFromJson(ojson::parse(R"({"s":1.5})")));
  EXPECT_ANY_THROW(reviewCardFromJson(ojson::parse(R"({"d":5})")));
  EXPECT_ANY_THROW(reviewCardFromJson(ojson(3)));
}

}  // namespace
}  // namespace veltrisa
