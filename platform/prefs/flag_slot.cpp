/*
 * Keeps one on/off value in memory and writes it through a PrefSlot, as a boolean or as one of two
 * words. load sets the value from the store without writing; set changes it and answers whether
 * listeners should be told.
 */
#include "platform/prefs/flag_slot.h"

namespace veltrisa::userdata {

FlagSlot::FlagSlot(Form form, prefs::StoreRef preferences, bool value)
    : form_(std::move(form)), slot_(form_.component, form_.key), value_(value) {
  slot_.attach(std::move(preferences));
}

bool FlagSlot::set(bool value) {
  if (value == value_ && !form_.rewriteSame) {
    // The retry returns false because the value in memory has not changed, only its way to the
    // store.
    if (slot_.writePending()) write();
    return false;
  }
  value_ = value;
  write();
  return true;
}

void FlagSlot::write() {
  if (form_.onWord.isEmpty())
    slot_.writeBool(value_);
  else
    slot_.writeString(value_ ? form_.onWord : form_.offWord);
}

void FlagSlot::load(prefs::StoreRef preferences, bool absent, bool unreadable) {
  // A fresh slot drops the held and pending marks that belonged to an earlier load.
  slot_ = PrefSlot(form_.component, form_.key);
  slot_.attach(preferences);
  // This stays the answer when there is no store, no such key, or a text that is neither word.
  value_ = absent;
  if (!preferences || !preferences->contains(form_.key)) return;
  if (form_.onWord.isEmpty()) {
    if (const std::optional<bool> v = preferences->getBool(form_.key)) {
      value_ = *v;
      return;
    }
    slot_.hold(QStringLiteral("not a boolean"));
  } else {
    if (const std::optional<QString> text = preferences->getString(form_.key)) {
      if (*text == form_.onWord) value_ = true;
      else if (*text == form_.offWord) value_ = false;
      return;
    }
    slot_.hold(QStringLiteral("not a text"));
  }
  value_ = unreadable;
}

}  // namespace veltrisa::userdata
