#include "app/userdata/review_store.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "app/userdata/json_fields.h"
#include "platform/log/log.h"

namespace veltrisa {

using userdata::intMember;
using userdata::JsonTypeError;
using userdata::member;
using userdata::truncatedOrZero;

namespace {

const QString kComponent = QStringLiteral("ReviewStore");

ReviewStore*& current() {
  static ReviewStore* store = nullptr;
  return store;
}

std::optional<QDate> dayOf(const ojson& last) {
  if (!last.is_string()) return std::nullopt;
  const auto t = parseIsoLocal(userdata::qstr(last));
  if (!t) return std::nullopt;
  return t->date();
}

// A side's counts of today: its "newTodayBy" when that is a non-empty object, else
// {"muscle": newToday} when that is not 0.
ojson countsOf(const ojson& doc) {
  ojson out = ojson::object();
  const ojson& by = member(doc, "newTodayBy");
  if (by.is_object() && !by.empty()) {
    for (auto it = by.begin(); it != by.end(); ++it) out[it.key()] = truncatedOrZero(it.value());
    return out;
  }
  const std::int64_t n = truncatedOrZero(member(doc, "newToday"));
  if (n != 0) out["muscle"] = n;
  return out;
}

bool nonEmptyObject(const ojson& v) { return v.is_object() && !v.empty(); }

}  // namespace

StampClock ReviewStore::clock = systemStampClock;
std::function<int()> ReviewStore::dailyNewBudget = [] { return 5; };

namespace {
struct ListenerEntry {
  int id;
  ReviewStore::AnswerListener fn;
};
std::vector<ListenerEntry>& listeners() {
  static std::vector<ListenerEntry> l;
  return l;
}
int& nextListenerId() {
  static int n = 0;
  return n;
}
}  // namespace

QString reviewGroupOf(const QString& itemKey) {
  const qsizetype colon = itemKey.indexOf(QLatin1Char(':'));
  if (colon < 0) return QStringLiteral("muscle");
  const QString kind = itemKey.left(colon);
  if (kind == QLatin1String("animal")) {
    const QString id = itemKey.mid(colon + 1);
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    return QStringLiteral("animal:") + (dot < 0 ? id : id.left(dot));
  }
  return kind;
}

// --- cards ---

ojson ReviewCard::toJson() const {
  ojson j = ojson::object();
  j["b"] = box;
  j["d"] = due ? ojson(isoLocalText(*due).toStdString()) : ojson(nullptr);
  j["s"] = seen;
  j["m"] = misses;
  j["u"] = updatedAt;
  return j;
}

ReviewCard reviewCardFromJson(const ojson& card) {
  if (!card.is_object()) throw JsonTypeError("card");
  ReviewCard c;
  c.box = intMember(card, "b");
  if (const auto d = userdata::textMember(card, "d")) c.due = parseIsoLocal(*d);
  c.seen = intMember(card, "s");
  c.misses = intMember(card, "m");
  c.updatedAt = intMember(card, "u");
  return c;
}

void mergeReviewCard(ojson& cards, const std::string& key, const ojson& incoming, bool merge) {
  auto held = cards.find(key);
  if (held == cards.end() || held->is_null()) {
    cards[key] = incoming;
    return;
  }
  const auto num = [](const ojson& card, const char* k) { return truncatedOrZero(member(card, k)); };
  if (merge) {
    const std::int64_t hb = num(*held, "b"), ib = num(incoming, "b");
    if (hb != ib) {
      if (ib > hb) *held = incoming;
      return;
    }
    const std::int64_t hs = num(*held, "s"), is = num(incoming, "s");
    if (hs != is) {
      if (is > hs) *held = incoming;
      return;
    }
  }
  const std::int64_t hu = num(*held, "u"), iu = num(incoming, "u");
  if (iu != hu) {
    if (iu > hu) *held = incoming;
    return;
  }
  if (QString::fromStdString(incoming.dump()) > QString::fromStdString(held->dump())) *held = incoming;
}

ojson normalizeReviewCards(const ojson& cards) {
  ojson out = ojson::object();
  if (!cards.is_object()) return out;
  for (auto it = cards.begin(); it != cards.end(); ++it) {
    const std::string& k = it.key();
    mergeReviewCard(out, k.find(':') == std::string::npos ? "muscle:" + k : k, it.value(), false);
  }
  return out;
}

QString isoLocalText(const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

std::optional<QDateTime> parseIsoLocal(const QString& text) {
  QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  if (!t.isValid()) {
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    t = d.startOfDay();
  }
  return t.toLocalTime();
}

// --- the store ---

ReviewStore::ReviewStore(prefs::StoreRef preferences) : slot_(kComponent, kReviewKey) {
  slot_.attach(std::move(preferences));
}

ReviewStore& ReviewStore::instance() {
  if (!current()) current() = new ReviewStore();
  return *current();
}

void ReviewStore::install(ReviewStore* store) { current() = store; }

QDate ReviewStore::today() const { return QDateTime::fromMSecsSinceEpoch(clock()).toLocalTime().date(); }

const ReviewCard* ReviewStore::card(const QString& itemKey) const {
  for (const auto& [k, c] : data_.cards)
    if (k == itemKey) return &c;
  return nullptr;
}

ReviewCard ReviewStore::cardForKey(const QString& itemKey) const {
  const ReviewCard* c = card(itemKey);
  return c ? *c : ReviewCard{};
}

std::int64_t ReviewStore::newTodayIn(const QString& group) const {
  if (!data_.last || data_.last->date() != today()) return 0;
  for (const auto& [g, n] : data_.newTodayBy)
    if (g == group) return n;
  return 0;
}

void ReviewStore::setLastOpened(const QString& id) {
  data_.lastOpened = id;
  data_.lastOpenedAt = clock();
  save();
}

// --- the schedule ---

int ReviewStore::addAnswerListener(AnswerListener listener) {
  const int id = ++nextListenerId();
  listeners().push_back({id, std::move(listener)});
  return id;
}

void ReviewStore::removeAnswerListener(int id) {
  auto& l = listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [id](const ListenerEntry& e) { return e.id == id; }), l.end());
}

std::size_t ReviewStore::answerListenerCount() { return listeners().size(); }

int ReviewStore::newBudgetOf(const QString& group) {
  if (group == QLatin1String("muscle") || group.startsWith(QLatin1String("course:")))
    return dailyNewBudget ? dailyNewBudget() : 5;
  return 3;
}

void ReviewStore::recordAnswer(const QString& itemKey, bool right) {
  const QDate day = today();
  // The day roll. Days are calendar dates in the local zone, so a day of 23 or 25 hours
  // (a daylight-saving change) is still one day.
  if (!data_.last || data_.last->date() != day) {
    data_.streak = data_.last && data_.last->date() == day.addDays(-1) ? data_.streak + 1 : 1;
    data_.last = day.startOfDay();
    data_.newTodayBy.clear();
  }
  ReviewCard* c = nullptr;
  for (auto& [k, card] : data_.cards)
    if (k == itemKey) c = &card;
  if (!c) {
    data_.cards.emplace_back(itemKey, ReviewCard{});
    c = &data_.cards.back().second;
  }
  if (!c->due) {
    const QString group = newCardGroup.value_or(reviewGroupOf(itemKey));
    bool counted = false;
    for (auto& [g, n] : data_.newTodayBy)
      if (g == group) {
        ++n;
        counted = true;
      }
    if (!counted) data_.newTodayBy.emplace_back(group, 1);
  }
  c->seen += 1;
  if (right) {
    c->box = std::clamp<std::int64_t>(c->box + 1, 0, 5);
  } else {
    c->box = 0;
    c->misses += 1;
  }
  // Midnight of the due day itself, whatever the length of the days in between.
  c->due = day.addDays(kReviewIntervalDays[std::clamp<std::int64_t>(c->box, 0, 5)]).startOfDay();
  c->updatedAt = clock();
  save();
  const std::vector<ListenerEntry> copy = listeners();
  for (const auto& l : copy) l.fn(itemKey, right);
}

int ReviewStore::daysUntilDue(const QString& itemKey) const {
  const ReviewCard* c = card(itemKey);
  if (!c || !c->due) return 0;
  return int(today().daysTo(c->due->date()));
}

int ReviewStore::knownAmong(const QStringList& itemKeys) const {
  int n = 0;
  for (const QString& k : itemKeys)
    if (const ReviewCard* c = card(k); c && c->box >= kKnownBox) ++n;
  return n;
}

int ReviewStore::knownCount() const {
  return int(std::count_if(data_.cards.begin(), data_.cards.end(),
                           [](const auto& entry) { return entry.second.box >= kKnownBox; }));
}

int ReviewStore::countDueOn(const QDateTime& moment) const {
  const QDate day = moment.toLocalTime().date();
  return int(std::count_if(data_.cards.begin(), data_.cards.end(), [&](const auto& entry) {
    return entry.second.due && entry.second.due->toLocalTime().date() == day;
  }));
}

std::int64_t ReviewStore::currentStreak() const {
  if (!data_.last) return 0;
  // Calendar dates, not elapsed time: 24 hours after a late answer on the day before a
  // change to summer time is already two days on.
  return data_.last->toLocalTime().date().daysTo(today()) <= 1 ? data_.streak : 0;
}

std::vector<std::size_t> ReviewStore::sessionPositions(const QStringList& itemKeys,
                                                       const std::optional<QString>& groupOverride) const {
  const QDate day = today();
  QHash<QString, const ReviewCard*> byKey;
  byKey.reserve(qsizetype(data_.cards.size()));
  for (const auto& [k, c] : data_.cards) byKey.insert(k, &c);
  std::vector<std::size_t> due, fresh;
  QHash<QString, std::int64_t> remaining;
  for (qsizetype i = 0; i < itemKeys.size(); ++i) {
    const ReviewCard* c = byKey.value(itemKeys[i], nullptr);
    if (c && c->due) {
      if (c->due->date() <= day) due.push_back(std::size_t(i));
      continue;
    }
    const QString group = groupOverride.value_or(reviewGroupOf(itemKeys[i]));
    auto it = remaining.find(group);
    if (it == remaining.end())
      it = remaining.insert(group, std::max<std::int64_t>(newBudgetOf(group) - newTodayIn(group), 0));
    if (*it > 0) {
      fresh.push_back(std::size_t(i));
      --*it;
    }
  }
  due.insert(due.end(), fresh.begin(), fresh.end());
  return due;
}

void ReviewStore::clearStaleDayCounts() {
  if (!data_.last || data_.last->date() != today()) data_.newTodayBy.clear();
}

std::optional<QString> ReviewStore::restore(const ojson& doc) {
  try {
    data_.cards.clear();
    const ojson cards = normalizeReviewCards(member(doc, "cards"));
    for (auto it = cards.begin(); it != cards.end(); ++it) {
      ReviewCard c;
      try {
        c = reviewCardFromJson(it.value());
      } catch (const JsonTypeError& e) {
        throw std::runtime_error("card " + it.key() + ": " + e.what());
      }
      data_.cards.emplace_back(QString::fromStdString(it.key()), c);
    }
    data_.streak = intMember(doc, "streak");
    const std::optional<QString> last = userdata::textMember(doc, "last");
    data_.last = last ? parseIsoLocal(*last) : std::nullopt;
    data_.newTodayBy.clear();
    const ojson& by = member(doc, "newTodayBy");
    if (by.is_object()) {
      for (auto it = by.begin(); it != by.end(); ++it) {
        if (!it.value().is_number()) throw JsonTypeError("newTodayBy." + it.key());
        data_.newTodayBy.emplace_back(QString::fromStdString(it.key()), truncatedOrZero(it.value()));
      }
    } else if (member(doc, "newToday").is_number()) {
      data_.newTodayBy.emplace_back(QStringLiteral("muscle"), truncatedOrZero(member(doc, "newToday")));
    }
    data_.lastOpened = userdata::textMember(doc, "lastOpened");
    data_.lastOpenedAt = intMember(doc, "lastOpenedAt");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

ojson ReviewStore::migrateV1(const ojson& v1) {
  ojson out = v1;
  out["cards"] = normalizeReviewCards(member(v1, "cards"));
  out["newTodayBy"] = ojson{{"muscle", truncatedOrZero(member(v1, "newToday"))}};
  out.erase("newToday");
  return out;
}

ojson ReviewStore::storedDoc() const {
  ojson doc = ojson::object();
  ojson cards = ojson::object();
  for (const auto& [k, c] : data_.cards) cards[k.toStdString()] = c.toJson();
  doc["cards"] = std::move(cards);
  doc["streak"] = data_.streak;
  doc["last"] = data_.last ? userdata::jstr(isoLocalText(*data_.last)) : ojson(nullptr);
  ojson by = ojson::object();
  for (const auto& [g, n] : data_.newTodayBy) by[g.toStdString()] = n;
  doc["newTodayBy"] = std::move(by);
  doc["lastOpened"] = data_.lastOpened ? userdata::jstr(*data_.lastOpened) : ojson(nullptr);
  doc["lastOpenedAt"] = data_.lastOpenedAt;
  return doc;
}

ojson ReviewStore::exportDoc() const {
  ojson doc = storedDoc();
  ojson out = ojson::object();
  out["cards"] = doc["cards"];
  out["streak"] = doc["streak"];
  out["last"] = doc["last"];
  out["newToday"] = newTodayIn(QStringLiteral("muscle"));
  out["newTodayBy"] = doc["newTodayBy"];
  out["lastOpened"] =
      data_.lastOpened ? ojson{{"v", data_.lastOpened->toStdString()}, {"t", data_.lastOpenedAt}} : ojson(nullptr);
  return out;
}

ojson ReviewStore::mergeDocs(const ojson& local, const ojson& remote, bool merge) {
  // Cards.
  const ojson& lc = member(local, "cards");
  ojson cards = lc.is_object() ? lc : ojson::object();
  const ojson& rc = member(remote, "cards");
  if (rc.is_object())
    for (auto it = rc.begin(); it != rc.end(); ++it) mergeReviewCard(cards, it.key(), it.value(), merge);

  // Day counters.
  const std::optional<QDate> dayL = dayOf(member(local, "last")), dayR = dayOf(member(remote, "last"));
  ojson streak, newToday, newTodayBy, last;
  const auto take = [&](const ojson& side) {
    streak = truncatedOrZero(member(side, "streak"));
    newToday = truncatedOrZero(member(side, "newToday"));
    newTodayBy = countsOf(side);
    last = member(side, "last");
  };
  if (!dayL && !dayR) {
    streak = 0;
    newToday = 0;
    newTodayBy = ojson::object();
    last = nullptr;
  } else if (!dayR || (dayL && *dayL > *dayR)) {
    take(local);
  } else if (dayL && *dayL == *dayR) {
    streak = std::max(truncatedOrZero(member(local, "streak")), truncatedOrZero(member(remote, "streak")));
    newToday = std::max(truncatedOrZero(member(local, "newToday")), truncatedOrZero(member(remote, "newToday")));
    const ojson l = countsOf(local), r = countsOf(remote);
    newTodayBy = l;
    for (auto it = r.begin(); it != r.end(); ++it) {
      const std::int64_t held = newTodayBy.contains(it.key()) ? newTodayBy[it.key()].get<std::int64_t>() : 0;
      newTodayBy[it.key()] = std::max(held, it.value().get<std::int64_t>());
    }
    last = member(local, "last");
  } else {
    take(remote);
  }

  // The last-opened marker, a stamped entry on each side.
  const ojson& lo = member(local, "lastOpened");
  const ojson& ro = member(remote, "lastOpened");
  ojson opened;
  if (!nonEmptyObject(lo))
    opened = ro;
  else if (!nonEmptyObject(ro))
    opened = lo;
  else
    opened = stampedEntryWins(ro, lo) ? ro : lo;
  if (!nonEmptyObject(opened)) opened = nullptr;

  ojson out = ojson::object();
  out["cards"] = std::move(cards);
  out["streak"] = std::move(streak);
  out["last"] = std::move(last);
  out["newToday"] = std::move(newToday);
  out["newTodayBy"] = std::move(newTodayBy);
  out["lastOpened"] = std::move(opened);
  return out;
}

namespace {
// The merged sync document in the stored shape.
ojson storedShapeOf(const ojson& merged) {
  ojson doc = ojson::object();
  doc["cards"] = merged["cards"];
  doc["streak"] = merged["streak"];
  doc["last"] = merged["last"];
  doc["newTodayBy"] = merged["newTodayBy"];
  const ojson& opened = merged["lastOpened"];
  doc["lastOpened"] = opened.is_object() ? member(opened, "v") : ojson(nullptr);
  doc["lastOpenedAt"] = opened.is_object() ? ojson(stampTime(opened)) : ojson(nullptr);
  return doc;
}

// A stored-shape document as a sync document, so that the merge can read it.
ojson syncShapeOf(const ojson& stored) {
  ojson doc = ojson::object();
  doc["cards"] = normalizeReviewCards(member(stored, "cards"));
  doc["streak"] = member(stored, "streak");
  doc["last"] = member(stored, "last");
  doc["newToday"] = member(stored, "newToday");
  doc["newTodayBy"] = member(stored, "newTodayBy");
  const ojson& opened = member(stored, "lastOpened");
  doc["lastOpened"] = opened.is_string() ? ojson{{"v", opened}, {"t", truncatedOrZero(member(stored, "lastOpenedAt"))}}
                                         : ojson(nullptr);
  return doc;
}
}  // namespace

bool ReviewStore::importDoc(const ojson& remoteDoc, bool merge) {
  if (!remoteDoc.is_object()) throw JsonTypeError("review document");
  const ojson local = exportDoc();
  ojson remote = remoteDoc;
  remote["cards"] = normalizeReviewCards(member(remoteDoc, "cards"));
  const ojson merged = mergeDocs(local, remote, merge);
  if (sameJson(merged, local)) return false;
  const ojson stored = storedShapeOf(merged);
  // Staged: the store changes only when the whole merged document reads.
  ReviewStore staged;
  if (const auto err = staged.restore(stored))
    throw std::runtime_error("received review document: " + err->toStdString());
  data_ = staged.data_;
  clearStaleDayCounts();
  save();
  return true;
}

void ReviewStore::holdOriginal(std::optional<ojson> original, const QString& what, bool inPlace) {
  if (original && original->is_object()) heldOriginal_ = syncShapeOf(*original);
  if (inPlace)
    slot_.hold(what);
  else
    log::line(kComponent, QStringLiteral("could not read all of ") + kReviewV1Key + QStringLiteral(" (") + what +
                              QStringLiteral("); it stays stored and its readable parts are merged in"));
}

void ReviewStore::save() {
  ojson doc = storedDoc();
  if (heldOriginal_) {
    // What could not be read at start is merged back in: later changes of this run win.
    try {
      // Cards held in memory are this run's; the held document only fills in the others.
      ojson unread = *heldOriginal_;
      for (const auto& [k, c] : data_.cards) unread["cards"].erase(k.toStdString());
      doc = storedShapeOf(mergeDocs(exportDoc(), unread, false));
    } catch (const std::exception& e) {
      log::line(kComponent, QStringLiteral("could not merge the unread review data (") + QString::fromUtf8(e.what()) +
                                QStringLiteral("); it stays kept aside"));
    }
  }
  slot_.writeString(QString::fromStdString(doc.dump()));
  emit changed();
}

QFuture<void> loadReviewStore() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new ReviewStore(prefs);
    try {
      if (prefs) {
        const std::optional<QString> v2 = prefs->getString(kReviewKey);
        if (v2) {
          const ojson doc = ojson::parse(v2->toStdString(), nullptr, false);
          if (!doc.is_object())
            store->holdOriginal(std::nullopt, QStringLiteral("not a JSON object"), true);
          else if (const auto err = store->restore(doc))
            store->holdOriginal(doc, *err, true);
        } else {
          // A value of another type is no document: it is moved aside before the first write.
          if (prefs->contains(kReviewKey)) store->holdOriginal(std::nullopt, QStringLiteral("not a text"), true);
          if (const std::optional<QString> v1 = prefs->getString(kReviewV1Key)) {
            const ojson doc = ojson::parse(v1->toStdString(), nullptr, false);
            if (doc.is_object()) {
              const ojson migrated = ReviewStore::migrateV1(doc);
              if (const auto err = store->restore(migrated)) store->holdOriginal(migrated, *err, false);
              store->save();
            } else {
              log::line(kComponent, kReviewV1Key + QStringLiteral(" is not a JSON object; it stays as stored"));
            }
          }
        }
      }
    } catch (const std::exception& e) {
      log::line(kComponent, QStringLiteral("reading stopped (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
    // Counts of an earlier day mean nothing today.
    ReviewData& d = store->edit();
    if (!d.last || d.last->date() != QDateTime::fromMSecsSinceEpoch(ReviewStore::clock()).toLocalTime().date())
      d.newTodayBy.clear();
    ReviewStore::install(store);
  });
}

}  // namespace veltrisa
