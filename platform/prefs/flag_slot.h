#pragma once
// One on/off setting kept under one preference key: the rules the app's flag stores share
// (body sex, school mode, viewer background, classic rotation). Each store is a thin QObject
// over one of these that notifies when `set` says so.
#include <QString>

#include "platform/prefs/pref_slot.h"

namespace veltrisa::userdata {

class FlagSlot {
 public:
  struct Form {
    QString component;
    QString key;
    QString onWord, offWord;   // both empty: stored as a boolean
    bool rewriteSame = false;  // setting the value it already has writes and notifies again
  };

  FlagSlot(Form form, prefs::StoreRef preferences = nullptr, bool value = false);

  bool value() const { return value_; }
  // Sets the value and answers whether listeners are to hear of it. A new value is written
  // and heard; the same value again only with `rewriteSame`, else a failed earlier write is
  // retried quietly.
  bool set(bool value);
  // Reads the stored value: `absent` when nothing is stored (or a word is neither word); a
  // stored value of the wrong type is held (kept, never overwritten unseen) and gives
  // `unreadable`.
  void load(prefs::StoreRef preferences, bool absent, bool unreadable);
  PrefSlot& slot() { return slot_; }

 private:
  void write();
  Form form_;
  PrefSlot slot_;
  bool value_;
};

}  // namespace veltrisa::userdata
