/*
 * Guards the writes of one preference key. Both write methods first let keepOriginal copy a held
 * value to a side key, then store the new value and let finish note the outcome. A failure on
 * either step sets pending_, which callers such as FlagSlot::set use to try again.
 */
#include "platform/prefs/pref_slot.h"

#include "platform/log/log.h"

namespace veltrisa::userdata {

void PrefSlot::hold(const QString& what) {
  held_ = true;
  // A new hold means a new original, so an earlier copy no longer counts.
  kept_ = false;
  log::line(component_, QStringLiteral("could not read all of ") + key_ + QStringLiteral(" (") + what +
                            QStringLiteral("); it stays as stored until the next change"));
}

// True means that the key may be overwritten: nothing is held, the original is already copied, or
// there is none. It uses store_ without a test, so the callers check for a store first.
bool PrefSlot::keepOriginal() {
  if (!held_ || kept_) return true;
  std::optional<QString> text = store_->getString(key_);
  const std::optional<bool> flag = store_->getBool(key_);  // a text never reads as a boolean
  if (!text && !flag) {
    // A value of another type (a number, an object) is kept aside as its JSON text.
    text = store_->getJsonText(key_);
    if (!text) {
      kept_ = true;  // absent: there is nothing to move aside
      return true;
    }
  }
  // For the key "theme" the names tried are "unread.theme", "unread.2.theme", "unread.3.theme" and
  // so on. A taken name is passed over unless it holds exactly this value; then it serves as the
  // copy and nothing is written twice.
  for (int n = 1;; ++n) {
    const QString side = n == 1 ? sideKeyBase(key_) : QStringLiteral("unread.%1.").arg(n) + key_;
    if (!store_->contains(side)) {
      const prefs::WriteResult r = text ? store_->setString(side, *text) : store_->setBool(side, flag.value_or(false));
      if (!r) {
        log::line(component_, QStringLiteral("could not keep the unread ") + key_ + QStringLiteral(" (") + r.error +
                                  QStringLiteral("); not writing it, retrying at the next change"));
        return false;
      }
      log::line(component_, QStringLiteral("kept the unread ") + key_ + QStringLiteral(" as ") + side);
      kept_ = true;
      return true;
    }
    if ((text && store_->getString(side) == text) || (flag && store_->getBool(side) == flag)) {
      kept_ = true;
      return true;
    }
  }
}

bool PrefSlot::finish(const prefs::WriteResult& r) {
  if (r) {
    if (pending_) log::line(component_, QStringLiteral("wrote ") + key_ + QStringLiteral(" again"));
    pending_ = false;
    return true;
  }
  pending_ = true;
  log::line(component_, QStringLiteral("could not write ") + key_ + QStringLiteral(" (") + r.error +
                            QStringLiteral("); retrying at the next change"));
  return false;
}

bool PrefSlot::writeString(const QString& text) {
  if (!store_) return false;
  if (!keepOriginal()) {
    pending_ = true;
    return false;
  }
  return finish(store_->setString(key_, text));
}

bool PrefSlot::writeBool(bool value) {
  if (!store_) return false;
  if (!keepOriginal()) {
    pending_ = true;
    return false;
  }
  return finish(store_->setBool(key_, value));
}

// When the store is already open, body runs before this function returns.
QFuture<void> withPreferences(std::function<void(prefs::StoreRef)> body) {
  return prefs::instance().then([body](QFuture<prefs::StoreRef> opened) {
    prefs::StoreRef store;
    try {
      // result() throws when opening failed; current() is then usually null, and body has to cope
      // with that. The call of body stands outside the try, so its own exceptions are not taken
      // for a failed opening.
      store = opened.result();
    } catch (...) {
      store = prefs::current();
    }
    body(store);
  });
}

}  // namespace veltrisa::userdata
