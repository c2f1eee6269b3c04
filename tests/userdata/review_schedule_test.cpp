// The review schedule: boxes and due days, the streak, today's new cards per group, the
// daily review list with its budgets, and the answer listeners. Days are calendar days of
// the local zone, checked in a zone with daylight saving across both of its changes.
#include <gtest/gtest.h>

#include "l10n/qstring_print.h"

#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "app/userdata/review_store.h"
#include "userdata/prefs_fixture.h"

namespace veltrisa {
namespace {

// Runs the test in Berlin time (daylight saving from the last Sunday of March to the last
// Sunday of October), with the store's clock at a chosen local time.
class ReviewScheduleTest : public testing::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ReviewStore::clock = [this] { return now_; };
    budget_ = ReviewStore::dailyNewBudget;
    ReviewStore::dailyNewBudget = [] { return 5; };
    review = std::make_unique<ReviewStore>(store);
  }
  void TearDown() override {
    review.reset();
    ReviewStore::clock = systemStampClock;
    ReviewStore::dailyNewBudget = budget_;
    if (oldTz_)
      setenv("TZ", oldTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    PrefsTest::TearDown();
  }
  void at(QDate day, QTime time = QTime(12, 0)) { now_ = QDateTime(day, time).toMSecsSinceEpoch(); }
  QString due(const QString& key) const {
    const ReviewCard* c = review->card(key);
    return c && c->due ? isoLocalText(*c->due) : QStringLiteral("none");
  }
  void putCard(const QString& key, const QString& dueText, int box = 1) {
    ReviewCard c;
    c.box = box;
    c.due = parseIsoLocal(dueText);
    review->edit().cards.emplace_back(key, c);
  }

  std::unique_ptr<ReviewStore> review;
  std::int64_t now_ = 0;

 private:
  std::optional<std::string> oldTz_;
  std::function<int()> budget_;
};

TEST_F(ReviewScheduleTest, TheZoneHasDaylightSaving) {
  // The test means nothing unless Berlin's days around the changes have 23 and 25 hours.
  EXPECT_EQ(QDate(2024, 3, 31).startOfDay().secsTo(QDate(2024, 4, 1).startOfDay()), 23 * 3600);
  EXPECT_EQ(QDate(2024, 10, 27).startOfDay().secsTo(QDate(2024, 10, 28).startOfDay()), 25 * 3600);
}

TEST_F(ReviewScheduleTest, FirstAnswers) {
  struct Case {
    bool right;
    int box, misses;
    const char* due;
  } cases[] = {
      {true, 1, 0, "2024-05-12T00:00:00.000"},
      {false, 0, 1, "2024-05-11T00:00:00.000"},
  };
  for (const auto& c : cases) {
    review = std::make_unique<ReviewStore>(store);
    at(QDate(2024, 5, 10));
    review->recordAnswer(QStringLiteral("muscle:deltoid"), c.right);
    const ReviewCard* card = review->card(QStringLiteral("muscle:deltoid"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->box, c.box);
    EXPECT_EQ(card->misses, c.misses);
    EXPECT_EQ(card->seen, 1);
    EXPECT_EQ(card->updatedAt, now_);
    EXPECT_EQ(due(QStringLiteral("muscle:deltoid")), c.due);
    EXPECT_EQ(review->data().streak, 1);
    EXPECT_EQ(isoLocalText(*review->data().last), QStringLiteral("2024-05-10T00:00:00.000"));
    EXPECT_EQ(review->newTodayIn(QStringLiteral("muscle")), 1);
  }
  // The answer is stored at once.
  EXPECT_NE(text(kReviewKey).indexOf(QStringLiteral("\"muscle:deltoid\":{\"b\":0,\"d\":\"2024-05-11T00:00:00.000\"")), -1)
      << text(kReviewKey).toStdString();
}

TEST_F(ReviewScheduleTest, RightAnswersClimbTheBoxesAndAWrongOneStartsAgain) {
  // Answered right each time it is due: due on days 2, 6, 14, 30, 62, then every 32 days.
  const QDate day0(2024, 1, 10);
  struct Step {
    int day;
    bool right;
    int box;
    int dueDay;
  } steps[] = {
      {0, true, 1, 2},    {2, true, 2, 6},    {6, true, 3, 14},   {14, true, 4, 30},  {30, true, 5, 62},
      {62, true, 5, 94},  {94, false, 0, 95}, {95, true, 1, 97},
  };
  const QString key = QStringLiteral("bone:ulna");
  for (const auto& s : steps) {
    at(day0.addDays(s.day), QTime(8, 30));
    review->recordAnswer(key, s.right);
    EXPECT_EQ(review->card(key)->box, s.box) << "day " << s.day;
    EXPECT_EQ(due(key), isoLocalText(day0.addDays(s.dueDay).startOfDay())) << "day " << s.day;
  }
  EXPECT_EQ(review->card(key)->seen, 8);
  EXPECT_EQ(review->card(key)->misses, 1);
}

TEST_F(ReviewScheduleTest, DueDaysAreCalendarDaysAcrossDaylightSavingChanges) {
  struct Case {
    QDate answered;
    bool right;
    const char* due;
  } cases[] = {
      {QDate(2024, 3, 30), true, "2024-04-01T00:00:00.000"},   // across the 23-hour day
      {QDate(2024, 3, 31), false, "2024-04-01T00:00:00.000"},  // on it
      {QDate(2024, 10, 26), true, "2024-10-28T00:00:00.000"},  // across the 25-hour day
      {QDate(2024, 10, 27), false, "2024-10-28T00:00:00.000"},
  };
  for (const auto& c : cases) {
    review = std::make_unique<ReviewStore>(store);
    at(c.answered, QTime(23, 30));
    review->recordAnswer(QStringLiteral("muscle:soleus"), c.right);
    EXPECT_EQ(due(QStringLiteral("muscle:soleus")), c.due) << c.answered.toString(Qt::ISODate).toStdString();
  }
}

TEST_F(ReviewScheduleTest, StreakCountsCalendarDays) {
  struct Case {
    const char* name;
    std::vector<QDate> days;
    int streak;
  } cases[] = {
      {"two days running", {QDate(2024, 5, 10), QDate(2024, 5, 11)}, 2},
      {"twice on one day", {QDate(2024, 5, 10), QDate(2024, 5, 10)}, 1},
      {"a day left out", {QDate(2024, 5, 10), QDate(2024, 5, 12)}, 1},
      {"through the spring change", {QDate(2024, 3, 30), QDate(2024, 3, 31), QDate(2024, 4, 1)}, 3},
      {"through the autumn change", {QDate(2024, 10, 26), QDate(2024, 10, 27), QDate(2024, 10, 28)}, 3},
      {"over a new year", {QDate(2024, 12, 31), QDate(2025, 1, 1)}, 2},
  };
  for (const auto& c : cases) {
    review = std::make_unique<ReviewStore>(store);
    for (const QDate& d : c.days) {
      at(d, QTime(0, 30));
      review->recordAnswer(QStringLiteral("muscle:a"), true);
    }
    EXPECT_EQ(review->data().streak, c.streak) << c.name;
  }
}

TEST_F(ReviewScheduleTest, TheStreakShownIsAliveWhileTheLastAnswerWasTodayOrYesterday) {
  // Answered on `answered` (at 00:30, the day's first hour), looked at on `shown` at `time`.
  // Days are calendar days: a 23- or 25-hour day in between still counts as one.
  struct Case {
    const char* name;
    QDate answered, shown;
    QTime time;
    int streak;
  } cases[] = {
      {"the same day", QDate(2024, 5, 10), QDate(2024, 5, 10), QTime(23, 59), 1},
      {"the next day", QDate(2024, 5, 10), QDate(2024, 5, 11), QTime(23, 59), 1},
      {"two days on", QDate(2024, 5, 10), QDate(2024, 5, 12), QTime(0, 1), 0},
      {"a week on", QDate(2024, 5, 10), QDate(2024, 5, 17), QTime(12, 0), 0},
      // 47.5 hours, which is less than two times 24: still broken.
      {"two days on, across the spring change", QDate(2024, 3, 30), QDate(2024, 4, 1), QTime(0, 30), 0},
      {"the next day, across the spring change", QDate(2024, 3, 30), QDate(2024, 3, 31), QTime(23, 30), 1},
      // 48.5 hours, which is more than two times 24: still alive.
      {"the next day, across the autumn change", QDate(2024, 10, 26), QDate(2024, 10, 27), QTime(23, 30), 1},
      {"two days on, across the autumn change", QDate(2024, 10, 26), QDate(2024, 10, 28), QTime(0, 30), 0},
      {"over a new year", QDate(2024, 12, 31), QDate(2025, 1, 1), QTime(22, 0), 1},
  };
  for (const auto& c : cases) {
    review = std::make_unique<ReviewStore>(store);
    at(c.answered, QTime(0, 30));
    review->recordAnswer(QStringLiteral("muscle:a"), true);
    at(c.shown, c.time);
    EXPECT_EQ(review->currentStreak(), c.streak) << c.name;
    EXPECT_EQ(review->data().streak, 1) << c.name;  // what is stored is left as it was
  }
  // A longer streak reads whole; without a last day it reads 0 whatever is stored.
  review = std::make_unique<ReviewStore>(store);
  for (int d = 0; d < 5; ++d) {
    at(QDate(2024, 10, 24).addDays(d), QTime(21, 0));
    review->recordAnswer(QStringLiteral("muscle:a"), true);
  }
  at(QDate(2024, 10, 29), QTime(23, 0));
  EXPECT_EQ(review->currentStreak(), 5);
  review->edit().last.reset();
  EXPECT_EQ(review->currentStreak(), 0);
}

TEST_F(ReviewScheduleTest, KnownAndDueCountsOverEveryCard) {
  at(QDate(2024, 10, 26), QTime(10, 0));
  putCard(QStringLiteral("muscle:a"), QStringLiteral("2024-10-26T00:00:00.000"), 3);    // due today
  putCard(QStringLiteral("bone:b"), QStringLiteral("2024-10-27T00:00:00.000"), 2);      // tomorrow
  putCard(QStringLiteral("landmark:c/x"), QStringLiteral("2024-10-27T23:00:00.000"), 5);  // late tomorrow
  putCard(QStringLiteral("animal:dog.muscular.d"), QStringLiteral("2024-10-28T00:00:00.000"), 4);
  putCard(QStringLiteral("movement:elbow:flexion"), QStringLiteral("2024-10-20T00:00:00.000"), 3);
  review->edit().cards.emplace_back(QStringLiteral("muscle:fresh"), ReviewCard{});  // no due day
  // Every kind counts, animal and course cards too.
  EXPECT_EQ(review->knownCount(), 4);
  struct Case {
    QDateTime moment;
    int due;
  } cases[] = {
      {QDateTime(QDate(2024, 10, 26), QTime(0, 0)), 1},
      {QDateTime(QDate(2024, 10, 26), QTime(23, 59, 59)), 1},
      {QDateTime(QDate(2024, 10, 27), QTime(0, 0)), 2},  // the 25-hour day
      {QDateTime(QDate(2024, 10, 27), QTime(23, 30)), 2},
      {QDateTime(QDate(2024, 10, 28), QTime(12, 0)), 1},
      {QDateTime(QDate(2024, 10, 29), QTime(12, 0)), 0},
      {QDateTime(QDate(2024, 10, 20), QTime(8, 0)), 1},  // overdue cards count only on their own day
  };
  for (const auto& c : cases) EXPECT_EQ(review->countDueOn(c.moment), c.due) << c.moment.toString(Qt::ISODate).toStdString();
  // A moment given in another zone is taken on the local calendar.
  EXPECT_EQ(review->countDueOn(QDateTime(QDate(2024, 10, 26), QTime(23, 30), QTimeZone::utc())), 2);
}

TEST_F(ReviewScheduleTest, DaysUntilDue) {
  at(QDate(2024, 5, 10), QTime(9, 0));
  putCard(QStringLiteral("muscle:tomorrow"), QStringLiteral("2024-05-11T00:00:00.000"));
  putCard(QStringLiteral("muscle:today"), QStringLiteral("2024-05-10T00:00:00.000"));
  putCard(QStringLiteral("muscle:overdue"), QStringLiteral("2024-05-07T00:00:00.000"));
  putCard(QStringLiteral("muscle:late"), QStringLiteral("2024-05-11T23:00:00.000"));
  review->edit().cards.emplace_back(QStringLiteral("muscle:fresh"), ReviewCard{});
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:tomorrow")), 1);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:today")), 0);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:overdue")), -3);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:late")), 1);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:fresh")), 0);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("muscle:never")), 0);

  // The day before each change: due the next midnight is one day away, not 0 (23 hours) or
  // more (25 hours).
  at(QDate(2024, 3, 31), QTime(12, 0));
  putCard(QStringLiteral("bone:spring"), QStringLiteral("2024-04-01T00:00:00.000"));
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("bone:spring")), 1);
  at(QDate(2024, 10, 27), QTime(12, 0));
  putCard(QStringLiteral("bone:autumn"), QStringLiteral("2024-10-28T00:00:00.000"));
  putCard(QStringLiteral("bone:written-late"), QStringLiteral("2024-10-28T23:00:00.000"));
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("bone:autumn")), 1);
  EXPECT_EQ(review->daysUntilDue(QStringLiteral("bone:written-late")), 1);
}

TEST_F(ReviewScheduleTest, ASecondAnswerToANewItemIsNotNewAgain) {
  at(QDate(2024, 5, 10));
  review->recordAnswer(QStringLiteral("landmark:ulna/olecranon"), false);
  review->recordAnswer(QStringLiteral("landmark:ulna/olecranon"), true);
  review->recordAnswer(QStringLiteral("animal:dog.muscular.biceps"), true);
  EXPECT_EQ(review->newTodayIn(QStringLiteral("landmark")), 1);
  EXPECT_EQ(review->newTodayIn(QStringLiteral("animal:dog")), 1);
  // A course quiz counts its new cards against the course.
  review->newCardGroup = QStringLiteral("course:anatomy1");
  review->recordAnswer(QStringLiteral("muscle:x"), true);
  EXPECT_EQ(review->newTodayIn(QStringLiteral("course:anatomy1")), 1);
  EXPECT_EQ(review->newTodayIn(QStringLiteral("muscle")), 0);
  // A new day starts the counts again.
  at(QDate(2024, 5, 11));
  EXPECT_EQ(review->newTodayIn(QStringLiteral("landmark")), 0);
  review->recordAnswer(QStringLiteral("muscle:y"), true);
  EXPECT_EQ(review->newTodayIn(QStringLiteral("course:anatomy1")), 1);
  EXPECT_EQ(review->data().newTodayBy.size(), 1u);
}

TEST_F(ReviewScheduleTest, ReviewGroups) {
  struct Case {
    const char* key;
    const char* group;
  } cases[] = {
      {"deltoid", "muscle"},          {"muscle:deltoid", "muscle"},   {"bone:ulna", "bone"},
      {"landmark:ulna/olecranon", "landmark"},                        {"landmark:femur/head", "landmark"},
      {"animal:dog.muscular.x", "animal:dog"},                        {"animal:cat", "animal:cat"},
      {"movement:elbow:flexion", "movement"},
  };
  for (const auto& c : cases) EXPECT_EQ(reviewGroupOf(QString::fromUtf8(c.key)), QString::fromUtf8(c.group)) << c.key;
}

TEST_F(ReviewScheduleTest, TheDailyListHoldsWhatIsDueThenTheDaysBudgetOfNewItems) {
  at(QDate(2024, 5, 10));
  // Two muscles introduced today already.
  review->recordAnswer(QStringLiteral("muscle:seen1"), true);
  review->recordAnswer(QStringLiteral("muscle:seen2"), false);
  putCard(QStringLiteral("muscle:due"), QStringLiteral("2024-05-09T23:00:00.000"));  // due on its calendar date
  putCard(QStringLiteral("bone:due"), QStringLiteral("2024-05-10T00:00:00.000"));
  putCard(QStringLiteral("bone:later"), QStringLiteral("2024-05-11T00:00:00.000"));
  QStringList keys;
  for (int i = 0; i < 10; ++i) keys << QStringLiteral("muscle:new%1").arg(i);
  for (int i = 0; i < 4; ++i) keys << QStringLiteral("bone:new%1").arg(i);
  keys << QStringLiteral("bone:later") << QStringLiteral("muscle:due") << QStringLiteral("bone:due");
  QStringList out;
  for (std::size_t i : review->sessionPositions(keys)) out << keys[qsizetype(i)];
  EXPECT_EQ(out, (QStringList{"muscle:due", "bone:due", "muscle:new0", "muscle:new1", "muscle:new2", "bone:new0",
                              "bone:new1", "bone:new2"}));

  // The goal's budget, and one group for every new item when asked.
  ReviewStore::dailyNewBudget = [] { return 8; };
  EXPECT_EQ(review->sessionPositions(keys).size(), 2u + 6u + 3u);
  EXPECT_EQ(review->sessionPositions(keys, QStringLiteral("course:c1")).size(), 2u + 8u);
  EXPECT_EQ(review->sessionPositions(keys, QStringLiteral("animal:dog")).size(), 2u + 3u);
  EXPECT_EQ(ReviewStore::newBudgetOf(QStringLiteral("landmark")), 3);
  EXPECT_EQ(ReviewStore::newBudgetOf(QStringLiteral("course:x")), 8);
}

TEST_F(ReviewScheduleTest, KnownFromTheThirdBox) {
  putCard(QStringLiteral("muscle:a"), QStringLiteral("2024-05-11T00:00:00.000"), 2);
  putCard(QStringLiteral("muscle:b"), QStringLiteral("2024-05-11T00:00:00.000"), 3);
  putCard(QStringLiteral("muscle:c"), QStringLiteral("2024-05-11T00:00:00.000"), 5);
  EXPECT_EQ(review->knownAmong({"muscle:a", "muscle:b", "muscle:c", "muscle:d"}), 2);
}

TEST_F(ReviewScheduleTest, ListenersHearEveryAnswerAfterTheStoreChanged) {
  at(QDate(2024, 5, 10));
  QStringList heard;
  int changes = 0;
  QObject::connect(review.get(), &ReviewStore::changed, [&] { ++changes; });
  int second = 0;
  const int first = ReviewStore::addAnswerListener([&](const QString& key, bool right) {
    heard << QStringLiteral("1:%1:%2:%3").arg(key).arg(right).arg(review->card(key) ? review->card(key)->seen : -1);
    EXPECT_EQ(changes, 1 + heard.size() / 2);
  });
  second = ReviewStore::addAnswerListener([&](const QString& key, bool) {
    heard << QStringLiteral("2:%1").arg(key);
    ReviewStore::removeAnswerListener(second);  // removes itself while called
  });
  review->recordAnswer(QStringLiteral("muscle:a"), true);
  review->recordAnswer(QStringLiteral("muscle:a"), false);
  ReviewStore::removeAnswerListener(first);
  review->recordAnswer(QStringLiteral("muscle:a"), false);
  EXPECT_EQ(heard, (QStringList{"1:muscle:a:1:1", "2:muscle:a", "1:muscle:a:0:2"}));
  EXPECT_EQ(ReviewStore::answerListenerCount(), 0u);
}

}  // namespace
}  // namespace veltrisa
