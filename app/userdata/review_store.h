#pragma once
// The learner's spaced-review state: one card per study item, the daily streak, the day of
// the last answer, today's new cards per review group and the item last opened for study.
// Stored as "review.v2" (read from the older "review.v1" once), exported and imported as
// the synced review document.
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/prefs/pref_slot.h"
#include "app/userdata/stamped.h"

namespace veltrisa {

inline const QString kReviewKey = QStringLiteral("review.v2");
inline const QString kReviewV1Key = QStringLiteral("review.v1");

struct ReviewCard {
  std::int64_t box = 0;          // 0..5
  std::optional<QDateTime> due;  // local midnight of the due day; none until the first answer
  std::int64_t seen = 0;
  std::int64_t misses = 0;
  std::int64_t updatedAt = 0;  // ms since the epoch of the last answer
  // {"b","d","s","m","u"}; "d" is the local ISO-8601 text with milliseconds, or null.
  ojson toJson() const;
  friend bool operator==(const ReviewCard&, const ReviewCard&) = default;
};

// Throws userdata::JsonTypeError for a card that is not an object or has a member of the
// wrong type; an unparsable "d" gives no due day.
ReviewCard reviewCardFromJson(const ojson& card);
// The cards object with item keys ("deltoid" becomes "muscle:deltoid"); colliding keys
// are merged card by card without the merge flag. A non-object gives an empty object.
ojson normalizeReviewCards(const ojson& cards);
// Merges one incoming card into the cards object under the key.
void mergeReviewCard(ojson& cards, const std::string& key, const ojson& incoming, bool merge);

// Local date-times as the review documents write them: "2024-05-01T00:00:00.000".
QString isoLocalText(const QDateTime& t);
// Lenient: an unreadable text (or one that is not a date-time) gives none.
std::optional<QDateTime> parseIsoLocal(const QString& text);

// The review group of an item key: "muscle" for a key without ":", "animal:" and the
// species for an animal key, else the kind before the first ":".
QString reviewGroupOf(const QString& itemKey);

// Days to wait after an answer that leaves the card in box 0, 1, 2, 3, 4 and 5.
inline constexpr int kReviewIntervalDays[6] = {1, 2, 4, 8, 16, 32};
// A card is known from this box on (three right answers in a row).
inline constexpr int kKnownBox = 3;

// What the review store persists.
struct ReviewData {
  std::vector<std::pair<QString, ReviewCard>> cards;  // insertion order
  std::int64_t streak = 0;
  std::optional<QDateTime> last;  // local midnight of the last answer's day
  std::vector<std::pair<QString, std::int64_t>> newTodayBy;
  std::optional<QString> lastOpened;
  std::int64_t lastOpenedAt = 0;
};

class ReviewStore : public QObject {
  Q_OBJECT
 public:
  explicit ReviewStore(prefs::StoreRef preferences = nullptr);

  // The app-wide store (an empty one without a preference store before start-up loads it).
  static ReviewStore& instance();
  static void install(ReviewStore* store);
  // Ms since the epoch; the schedule stamps answers with it and "today" follows it.
  static StampClock clock;

  const ReviewData& data() const { return data_; }
  // The schedule changes the state through this, then calls save().
  ReviewData& edit() { return data_; }
  std::size_t cardCount() const { return data_.cards.size(); }
  const ReviewCard* card(const QString& itemKey) const;
  // The stored card, else a fresh card that is not stored.
  ReviewCard cardForKey(const QString& itemKey) const;
  // New cards introduced today in the group: 0 unless the last answer was today.
  std::int64_t newTodayIn(const QString& group) const;
  // The id of the item last opened for study, stamped now, then saved.
  void setLastOpened(const QString& id);

  // Replaces the state from a "review.v2"-shaped object. A member of the wrong type ends
  // the restore there (what was read stays); the failure is returned.
  std::optional<QString> restore(const ojson& doc);
  static ojson migrateV1(const ojson& v1);
  // The "review.v2" document of the current state.
  ojson storedDoc() const;
  // The synced document.
  ojson exportDoc() const;
  // Merges a received document; true when the store changed (then saved and notified). A
  // received document that cannot be read throws and leaves the store as it was.
  bool importDoc(const ojson& remote, bool merge = false);
  static ojson mergeDocs(const ojson& local, const ojson& remote, bool merge);

  // Writes "review.v2", then notifies.
  void save();

  // --- the schedule ---
  // Today's local calendar date by the store's clock.
  QDate todayDate() const { return today(); }
  // One answer: rolls the day (streak, today's new counts), moves the item's card (right: one
  // box up, at most 5; wrong: box 0 and a miss), sets its due day by calendar days in the
  // local zone, saves, notifies, then tells the answer listeners.
  void recordAnswer(const QString& itemKey, bool right);
  // Calendar days from today to the card's due day (negative when overdue); 0 without a
  // due day.
  int daysUntilDue(const QString& itemKey) const;
  // How many of the keys have a known card (box 3 or more).
  int knownAmong(const QStringList& itemKeys) const;
  // How many stored cards of every kind are known.
  int knownCount() const;
  // How many stored cards are due on the local calendar day of the moment.
  int countDueOn(const QDateTime& moment) const;
  // The stored streak while it is alive: the last answer's day is today or yesterday by
  // local calendar date (a day of 23 or 25 hours is one day); else 0.
  std::int64_t currentStreak() const;
  // The daily review list over candidate keys, as positions into them: every due one (due
  // today or earlier by calendar date), then the new ones the day's unspent budget of their
  // group admits, each group's order kept. `groupOverride` puts every new candidate in one
  // group.
  std::vector<std::size_t> sessionPositions(const QStringList& itemKeys,
                                            const std::optional<QString>& groupOverride = std::nullopt) const;
  // The daily new-item budget of a group: dailyNewBudget for "muscle" and "course:" groups,
  // 3 for every other.
  static int newBudgetOf(const QString& group);

  // While set, new cards count against this group instead of their own (course quizzes).
  std::optional<QString> newCardGroup;

  // New items a day from the learner's daily goal; wired at start-up (5 until then).
  static std::function<int()> dailyNewBudget;
  // Called after every recorded answer, in registration order, with the item key and
  // whether the answer was right; the store is already saved. A listener may remove itself
  // while it is called.
  using AnswerListener = std::function<void(const QString& itemKey, bool right)>;
  static int addAnswerListener(AnswerListener listener);
  static void removeAnswerListener(int id);
  static std::size_t answerListenerCount();

  // The stored document as read at start-up when it held more than the store could read:
  // every save merges it in, so that what could not be read is never dropped.
  // `original` is the object to merge in (none when the text was not an object); `inPlace`
  // says whether it is the "review.v2" text itself, which is then moved aside before the
  // first write over it.
  void holdOriginal(std::optional<ojson> original, const QString& what, bool inPlace);
  const userdata::PrefSlot& slot() const { return slot_; }

 signals:
  void changed();

 private:
  QDate today() const;
  void clearStaleDayCounts();
  userdata::PrefSlot slot_;
  ReviewData data_;
  std::optional<ojson> heldOriginal_;
};

// The start-up loader: "review.v2", or only when it is absent "review.v1" (migrated and
// written as "review.v2"). Never fails; installs the store.
QFuture<void> loadReviewStore();

}  // namespace veltrisa
