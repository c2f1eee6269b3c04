/*
 * Lets the sync tests run without real time or real stores. ManualClock keeps callbacks with their
 * due times and runs them inside advance(), on the caller's stack. In FakeStore, put() overwrites
 * an entry and emits changed(), while incoming documents are merged by apply(), which emits just
 * when the items differ afterwards. The domains it hands out hold a raw pointer to the store, so
 * it must outlive them.
 */
#pragma once
// Test doubles of the sync tests: a clock advanced by hand, and a store of one stamped
// map that behaves like a synced store (export, merging import, change notification).
#include <QObject>
#include <functional>
#include <map>

#include "app/userdata/account_sync.h"
#include "app/userdata/icloud_kv_sync.h"
#include "app/userdata/stamped.h"

namespace veltrisa::testing {

class ManualClock : public SyncClock {
 public:
  qint64 now = 1'000'000;
  qint64 nowMs() const override { return now; }
  // A negative delay counts as zero, and even then the callback waits for advance().
  int schedule(qint64 ms, std::function<void()> fn) override {
    const int id = next_++;
    timers_[id] = {now + std::max<qint64>(ms, 0), std::move(fn)};
    return id;
  }
  void cancel(int handle) override { timers_.erase(handle); }
  bool pending(int handle) const override { return timers_.count(handle) != 0; }
  // Moves time forward, firing every timer that falls due on the way, in time order.
  void advance(qint64 ms) {
    const qint64 target = now + ms;
    for (;;) {
      auto next = timers_.end();
      // Ids ascend and the comparison is strict, so timers due at the same moment fire in the
      // order they were scheduled.
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.first <= target && (next == timers_.end() || it->second.first < next->second.first)) next = it;
      if (next == timers_.end()) break;
      now = next->second.first;
      auto fn = std::move(next->second.second);
      // Removed before the call, so the callback may schedule or cancel freely; the next pass also
      // finds a new timer that is due before the target.
      timers_.erase(next);
      fn();
    }
    now = target;
  }

 private:
  std::map<int, std::pair<qint64, std::function<void()>>> timers_;
  int next_ = 1;
};

// One stamped map {"items": {key: {"v", "t"}}} with a last-writer-wins import.
class FakeStore : public QObject {
  Q_OBJECT
 public:
  ojson items = ojson::object();
  int imports = 0, merges = 0;

  void put(const std::string& key, const ojson& value, std::int64_t t) {
    items[key] = ojson{{"v", value}, {"t", t}};
    emit changed();
  }
  ojson exportDoc() const { return ojson{{"items", items}}; }
  bool importDoc(const ojson& doc) {
    ++imports;
    return apply(doc);
  }
  bool mergeDoc(const ojson& doc) {
    ++merges;
    return apply(doc);
  }
  SyncDomain domain(const QString& name, std::optional<std::chrono::milliseconds> debounce = std::nullopt,
                    bool withMerge = false) {
    SyncDomain d;
    d.name = name;
    d.debounce = debounce;
    d.subscribe = SyncDomain::changedOf(this);
    d.exportDoc = [this] { return exportDoc(); };
    d.importDoc = [this](const ojson& j) { return importDoc(j); };
    if (withMerge) d.merge = [this](const ojson& j) { return mergeDoc(j); };
    return d;
  }
  ICloudKvDomain kvDomain(const QString& name) {
    ICloudKvDomain d;
    d.name = name;
    d.subscribe = SyncDomain::changedOf(this);
    d.exportDoc = [this] { return exportDoc(); };
    d.importDoc = [this](const ojson& j) {
      // Unlike importDoc(), which takes a missing map as empty, this refuses the document and
      // leaves the store untouched.
      if (!j.contains("items") || !j["items"].is_object()) throw std::runtime_error("no items");
      importDoc(j);
    };
    return d;
  }

 signals:
  void changed();

 private:
  bool apply(const ojson& doc) {
    const ojson remote = doc.contains("items") && doc["items"].is_object() ? doc["items"] : ojson::object();
    const ojson merged = mergeStampedMaps(items, remote);
    if (sameJson(merged, items)) return false;
    items = merged;
    emit changed();
    return true;
  }
};

}  // namespace veltrisa::testing
