#pragma once
// The synced settings document ("sync.settings.v1", sync domain "settings"): seven values
// that live in other stores (onboarding profile, body sex, classic rotation, course store)
// and the course store's opened items, each stamped when it changes, so that the document
// merges entry by entry with the account's copy. Received values are applied back to their
// owning stores without being stamped again.
//
// The document reaches the stores only through the callbacks it is given, so it does not
// depend on how those stores are built.
//
// Also here: the two sync documents of this folder's stores in the form the account sync
// drives them ("settings" and "views").
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/shell/enums.h"
#include "platform/prefs/pref_slot.h"
#include "app/userdata/stamped.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

// One synced setting: its current value in synced form (null when unset), and how a
// received value (null for a deletion) is applied to the owning store.
struct SettingsField {
  std::function<ojson()> get;
  std::function<void(const ojson&)> set;
};
using SettingsFields = std::vector<std::pair<QString, SettingsField>>;

// Typed access to the values behind the seven synced settings.
struct SyncedSettingsAccess {
  std::function<std::optional<AppIntent>()> intent;
  std::function<void(std::optional<AppIntent>)> setIntent;
  std::function<std::optional<LearnerRole>()> role;
  std::function<void(std::optional<LearnerRole>)> setRole;
  std::function<std::optional<LearnFocus>()> focus;
  std::function<void(std::optional<LearnFocus>)> setFocus;
  std::function<DailyGoal()> goal;
  std::function<void(DailyGoal)> setGoal;
  std::function<bool()> bodyChosen;  // "body.v1" exists
  std::function<bool()> female;
  std::function<void(bool)> setFemale;
  std::function<bool()> classicRotate;
  std::function<void(bool)> setClassicRotate;
  std::function<std::optional<QString>()> course;
  std::function<void(std::optional<QString>)> setCourse;
};

// The fields "intent", "role", "focus", "goal", "body", "classicRotate", "course", in
// this order, with their rules for unknown and deleted values.
SettingsFields syncedSettingFields(const SyncedSettingsAccess& access);

// Everything the document reads from and writes to.
struct SettingsSources {
  SettingsFields fields;
  std::function<std::vector<QString>()> openedItems;  // in the course store's order
  std::function<void(const QString&)> markOpened;
  // Each entry hooks a callback to one store's change notification (kept for good).
  std::vector<std::function<void(std::function<void()>)>> listeners;
};

class SettingsSyncDoc : public QObject {
  Q_OBJECT
 public:
  static inline const QString prefKey = QStringLiteral("sync.settings.v1");
  static inline const QString openedPrefix = QStringLiteral("opened:");

  SettingsSyncDoc(prefs::StoreRef prefs, SettingsSources sources, StampClock clock = systemStampClock);

  // The app-wide document; null until start-up has created it.
  static SettingsSyncDoc* instance();

  // Adds the entries of the stored document to the stamps. What cannot be read is left
  // out, and the stored value is kept aside (under "unread.sync.settings.v1") before it is
  // first overwritten.
  void restore();
  // Stamps the values that changed since they were last recorded (time 0 on the first
  // collect after the document is built); saves and notifies when anything was recorded.
  void collect();
  // Writes "sync.settings.v1" (a failing write is logged).
  void save();
  // {"settings": the stamps in JSON form}, after a collect.
  ojson exportDoc();
  // Merges a received document and applies the values that won to their stores; true when
  // anything changed. A failure leaves the stamps and the stored document as they were and
  // reaches the caller.
  bool importDoc(const ojson& received);

  const StampedMap<ojson>& stamps() const { return stamps_; }
  bool applying() const { return applying_; }
  void setClock(StampClock clock) { clock_ = std::move(clock); }

 signals:
  void changed();

 private:
  friend SettingsSyncDoc* createSettingsSyncDoc(prefs::StoreRef, SettingsSources);
  const SettingsField* field(const QString& name) const;

  prefs::StoreRef prefs_;
  userdata::PrefSlot slot_;
  SettingsSources sources_;
  StampClock clock_;
  StampedMap<ojson> stamps_;
  bool applying_ = false;
  bool collectedOnce_ = false;
};

// Builds the document over the sources, restores it, hooks its collect to every listener,
// collects once and makes it the app-wide document. Called once by the start-up after the
// loaders.
SettingsSyncDoc* createSettingsSyncDoc(prefs::StoreRef prefs, SettingsSources sources);

// A document as the account sync drives it.
struct SyncDocument {
  QString domain;
  std::function<ojson()> exportDoc;
  std::function<bool(const ojson&)> importDoc;
};
SyncDocument settingsSyncDocument(SettingsSyncDoc& doc);

}  // namespace veltrisa
