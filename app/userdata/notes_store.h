#pragma once
// The learner's own annotations: a note per content item, bookmarks, and pins placed on
// the 3D model; plus the flag that the first-start onboarding was completed. Stored as
// "notes.v1"; the three maps are stamped so that copies from other devices merge.
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/prefs/pref_slot.h"
#include "app/userdata/stamped.h"

namespace veltrisa {

inline const QString kNotesKey = QStringLiteral("notes.v1");

struct Pin {
  QString id;    // the key in the pins map; not part of the pin's JSON
  QString limb;  // key of the region model the pin was placed on
  QString part;  // name of the model part it is attached to
  double x = 0, y = 0, z = 0;
  QString label;
  QString note;
  std::int64_t createdMs = 0;  // ms since the epoch
  bool surface = true;         // false: placed at the middle of the part

  QDateTime created() const { return QDateTime::fromMSecsSinceEpoch(createdMs).toLocalTime(); }
  // A copy with a new label and note.
  Pin withText(QString newLabel, QString newNote) const;
  // {"limb","part","p":[x,y,z],"label","note","created"} and "surface": false only when off.
  ojson toJson() const;
  friend bool operator==(const Pin&, const Pin&) = default;
};

// None when the object breaks the pin's shape.
std::optional<Pin> pinFromJson(const QString& id, const ojson& obj);
// Pins that came with a received view carry ids of this form ("shared-0"…).
inline bool isSharedPinId(const QString& id) { return id.startsWith(QLatin1String("shared-")); }
// A new pin id: now in base 36, then a random number below 2^30 in base 36.
QString newNoteId();
// The name shown for a pin's part (through the body catalog's model parts when known).
QString pinPartName(const Pin& pin);

class NotesStore : public QObject {
  Q_OBJECT
 public:
  explicit NotesStore(prefs::StoreRef preferences = nullptr);

  static NotesStore& instance();
  static void install(NotesStore* store);
  static StampClock stampClock;

  const StampedMap<QString>& notes() const { return notes_; }
  const StampedMap<bool>& bookmarks() const { return bookmarks_; }
  const StampedMap<Pin>& pins() const { return pins_; }
  bool onboarded() const { return onboarded_; }

  QString noteFor(const QString& itemKey) const;
  void setNote(const QString& itemKey, const QString& text);
  bool isBookmarked(const QString& itemKey) const;
  void toggleBookmark(const QString& itemKey);
  std::vector<QString> bookmarkedKeys() const;
  void putPin(const Pin& pin);
  void removePin(const QString& id);
  // Live pins, oldest first.
  std::vector<Pin> pinList() const;
  void markOnboarded();

  // Reads a decoded "notes.v1" object; a member of the wrong type ends it there (what was
  // read stays). Answers what was skipped, or none when everything was read.
  std::optional<QString> restore(const ojson& doc);
  // Replaces the three maps from a notes document; throws for a member that is not an object.
  void mergeDoc(const ojson& doc);
  ojson exportDoc() const;
  // Merges a received notes document; true when the store changed (then saved).
  bool importDoc(const ojson& remote);
  ojson storedDoc() const;
  // Writes "notes.v1", then notifies.
  void save();

  // The stored document held more than could be read: its text is moved aside before it is
  // first overwritten, and every save fills in the entries the store lacks from its "sync".
  void holdOriginal(std::optional<ojson> original, const QString& what);
  const userdata::PrefSlot& slot() const { return slot_; }

 signals:
  void changed();

 private:
  userdata::PrefSlot slot_;
  StampedMap<QString> notes_;
  StampedMap<bool> bookmarks_;
  StampedMap<Pin> pins_;
  bool onboarded_ = false;
  std::optional<ojson> heldSync_;
};

// The start-up loader of "notes.v1". Never fails; installs the store.
QFuture<void> loadNotesStore();

}  // namespace veltrisa
