#pragma once
// One preference value written by one store, with the rules that keep the user's data:
// a write that fails is logged and the next change writes again; a stored value the store
// could not read is held (not overwritten) until the user changes something, and is then
// first copied to a side key ("unread." + key) so that nothing of it is lost.
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

#include "platform/prefs/preference_store.h"

namespace veltrisa::userdata {

class PrefSlot {
 public:
  PrefSlot(QString component, QString key) : component_(std::move(component)), key_(std::move(key)) {}

  const QString& key() const { return key_; }
  const prefs::StoreRef& store() const { return store_; }
  void attach(prefs::StoreRef store) { store_ = std::move(store); }

  // The stored value holds something the store could not read (`what` says what, for the log).
  void hold(const QString& what);
  bool held() const { return held_; }
  // True while the last write failed; the next write is its retry.
  bool writePending() const { return pending_; }

  // Write the new value. Without a preference store nothing is written (the value lives in
  // memory for this run). While held, the stored original is first copied to its side key;
  // when that copy fails, nothing is written. Answers whether the value was written.
  bool writeString(const QString& text);
  bool writeBool(bool value);

  // The side key the held original goes to (the first free one, or the one already holding
  // exactly that value).
  static QString sideKeyBase(const QString& key) { return QStringLiteral("unread.") + key; }

 private:
  bool keepOriginal();
  bool finish(const prefs::WriteResult& r);

  QString component_;
  QString key_;
  prefs::StoreRef store_;
  bool held_ = false;
  bool kept_ = false;
  bool pending_ = false;
};

// Runs `body` with the app-wide preference store once it is open, or with none when it
// cannot be opened (the store then keeps its values in memory for this run).
QFuture<void> withPreferences(std::function<void(prefs::StoreRef)> body);

}  // namespace veltrisa::userdata
