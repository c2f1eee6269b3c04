#pragma once
// Time-stamped values and their last-writer-wins merge. The synced documents hold maps of
// stamped values so that two copies (this device and the backend or the mirror) merge entry
// by entry, and every device picks the same winner.
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace veltrisa {

using ojson = nlohmann::ordered_json;

template <typename T>
struct Stamped {
  std::optional<T> v;  // none marks a deletion (a tombstone)
  std::int64_t t = 0;  // ms since the epoch of the last local change; 0 when carried over
  bool isTombstone() const { return !v.has_value(); }
};

// An insertion-ordered map from key to stamped value. Entries are never removed: a
// deletion is a tombstone with a fresh time.
template <typename T>
class StampedMap {
 public:
  using Entry = std::pair<QString, Stamped<T>>;
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  const Stamped<T>* find(const QString& key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  // The live value under the key (tombstones read as absent).
  const T* value(const QString& key) const {
    const Stamped<T>* s = find(key);
    return s && s->v ? &*s->v : nullptr;
  }
  void put(const QString& key, Stamped<T> s) {
    for (auto& e : entries_)
      if (e.first == key) {
        e.second = std::move(s);
        return;
      }
    entries_.emplace_back(key, std::move(s));
  }
  void set(const QString& key, T value, std::int64_t t) { put(key, Stamped<T>{std::move(value), t}); }
  void erase(const QString& key, std::int64_t t) { put(key, Stamped<T>{std::nullopt, t}); }
  // Live keys in map order.
  std::vector<QString> liveKeys() const {
    std::vector<QString> out;
    for (const auto& e : entries_)
      if (e.second.v) out.push_back(e.first);
    return out;
  }

 private:
  std::vector<Entry> entries_;
};

// The wall clock stores stamp with: ms since the epoch (floor of µs / 1000).
std::int64_t systemStampClock();
using StampClock = std::function<std::int64_t()>;

template <typename T>
ojson stampedMapToJson(const StampedMap<T>& map, const std::function<ojson(const T&)>& encode) {
  ojson out = ojson::object();
  for (const auto& [key, s] : map.entries()) {
    ojson entry = ojson::object();
    entry["v"] = s.v ? encode(*s.v) : ojson(nullptr);
    entry["t"] = s.t;
    out[key.toStdString()] = std::move(entry);
  }
  return out;
}

// A stamp's "t" as whole milliseconds, truncated towards zero. A number outside the 64-bit
// range (a damaged or hostile document) reads as 0, the same on every device.
std::int64_t stampTimeOf(const ojson& t);

// Reads a stamped map; malformed entries are skipped one by one. `decode` answers none when
// the value is of the wrong shape.
template <typename T>
StampedMap<T> stampedMapFromJson(const ojson& json, const std::function<std::optional<T>(const ojson&)>& decode) {
  StampedMap<T> map;
  if (!json.is_object()) return map;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const ojson& e = it.value();
    if (!e.is_object()) continue;
    std::int64_t t = 0;
    if (auto ti = e.find("t"); ti != e.end() && !ti->is_null()) {
      if (!ti->is_number()) continue;
      t = stampTimeOf(*ti);
    }
    auto vi = e.find("v");
    if (vi == e.end() || vi->is_null()) {
      map.put(QString::fromStdString(it.key()), Stamped<T>{std::nullopt, t});
      continue;
    }
    std::optional<T> v;
    try {
      v = decode(*vi);
    } catch (...) {
      v.reset();
    }
    if (!v) continue;
    map.put(QString::fromStdString(it.key()), Stamped<T>{std::move(v), t});
  }
  return map;
}

// The entry's time; 0 for a non-object or an absent/null "t". Throws a type failure for a
// present "t" that is not a number.
std::int64_t stampTime(const ojson& entry);
// True when entry a beats entry b (later time; on equal times the greater compact text).
bool stampedEntryWins(const ojson& a, const ojson& b);
// The merge of two stamped maps in JSON form; neither argument changes.
ojson mergeStampedMaps(const ojson& local, const ojson& remote);

// Equal canonical texts (object keys sorted at every level).
bool sameJson(const ojson& a, const ojson& b);
std::string canonicalJson(const ojson& v);

}  // namespace veltrisa
