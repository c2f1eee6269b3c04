#pragma once
// The memory of the last 3D view per model ("views.v1"): a stamped map from view key to a
// JSON object, kept in the preference store and synced as the "views" document. Keys in
// use: "human:…" (the atlas view of a human model), "last:human" ({"k": model key}),
// "animal:" + species id and "detail:" + close-up model id.
//
// Also here: how the atlas decides whether it remembers views, which model and which layers
// it starts with, and what its view save writes.
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/viewer/model_choice.h"
#include "app/atlas/shared_view.h"
#include "platform/prefs/pref_slot.h"
#include "app/userdata/stamped.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

class ViewMemory : public QObject {
  Q_OBJECT
 public:
  static inline const QString prefKey = QStringLiteral("views.v1");
  static inline const QString lastHumanKey = QStringLiteral("last:human");

  // Without a preference store the views are kept in memory only.
  explicit ViewMemory(prefs::StoreRef prefs = nullptr, StampClock clock = systemStampClock);

  // The app-wide instance; made memory-only when start-up has not installed one yet.
  static ViewMemory& instance();
  // Makes `memory` the app-wide instance (it is never freed, nor is the one it replaces).
  static void install(ViewMemory* memory);

  const prefs::StoreRef& prefs() const { return prefs_; }
  const StampedMap<ojson>& states() const { return states_; }

  // The object under the key; none when absent or deleted.
  std::optional<ojson> get(const QString& key) const;
  // Stores a copy stamped now and saves, unless the stored object is already equal to it
  // (object keys compared in sorted order).
  void put(const QString& key, const ojson& object);
  // Writes "views.v1" when there is a preference store, then notifies.
  void save();

  void setLastHumanModel(const QString& modelKey);
  std::optional<QString> lastHumanModel() const;

  // Adds the entries of a stored "views.v1" text; a text that does not read as an object
  // of stamped objects adds what can be read, and the stored text is kept aside (under
  // "unread.views.v1") before it is first overwritten.
  void restore(const QString& text);
  // The stored value cannot be read at all (it is not a text); it is kept aside the same way.
  void holdStored(const QString& what) { slot_.hold(what); }

  // {"views": the stamped map in JSON form}.
  ojson exportDoc() const;
  // Merges a received document; true when the map changed (then saved and notified).
  // A received entry whose "t" is present but not a number fails the merge with an
  // exception and changes nothing.
  bool importDoc(const ojson& received);

  // The flushes of pending view saves, one per owner (adding again replaces); app-wide.
  static void addFlusher(const void* owner, std::function<void()> flush);
  static void removeFlusher(const void* owner);
  // Runs every flusher; one that fails is logged and the others still run.
  static void flush();

  void setClock(StampClock clock) { clock_ = std::move(clock); }

 signals:
  void changed();

 private:
  prefs::StoreRef prefs_;
  StampClock clock_;
  StampedMap<ojson> states_;
  userdata::PrefSlot slot_;
};

// The app-wide view memory (ViewMemory::instance).
inline ViewMemory& viewMemory() { return ViewMemory::instance(); }

// The start-up loader: the memory over the preference store with "views.v1" read into it,
// installed as the app-wide instance. Unreadable content leaves it empty.
QFuture<void> loadViewMemory();

// --- the atlas's use of it ---

// What an atlas was opened with. It remembers views only when opened plainly.
struct AtlasOpening {
  bool focusMuscle = false;
  bool entry = false;
  bool pin = false;
  bool landmarkGroup = false;
  bool relationHighlight = false;
  bool sharedView = false;
  bool isolateFocus = false;
  bool showLandmarks = false;
};
bool remembersViews(const AtlasOpening& opening);

// What decides the starting model and layers, each resolved by the atlas beforehand.
struct AtlasStart {
  bool remembersViews = false;
  std::optional<QString> lastHumanModel;  // ViewMemory::lastHumanModel
  bool bodySexFemale = false;             // the body sex store
  std::optional<SharedView> sharedView;
  struct Highlight {
    std::vector<Limb> regions;
    std::set<BodySystem> systems;
  };
  std::optional<Highlight> highlight;
  // Regions of what the atlas was opened on, when given: the focus muscle's, the landmark
  // group's first point's part's, the entry's first part's, the pin's.
  std::optional<Limb> focusMuscleRegion;
  std::optional<Limb> landmarkRegion;
  std::optional<Limb> entryRegion;
  std::optional<Limb> pinRegion;
  bool entryHasFemalePart = false;  // an entry part id starts with "F_"
  std::optional<std::set<BodySystem>> savedViewSystems;
  bool focusIsSystems = false;  // the learner's chosen focus is the body systems
};
ModelChoice startingModel(const AtlasStart& start);
std::set<BodySystem> startingSystems(const AtlasStart& start);

// The saved view of a model read back (none when nothing readable is stored).
std::optional<SharedView> savedViewOf(const ViewMemory& memory, const ModelChoice& model,
                                      const KnownPartTest& isKnownPart);
// Whether the stored view of the model had the landmark overlay shown ("lm": 1).
bool landmarksShownIn(const ViewMemory& memory, const ModelChoice& model);

// What the atlas's view save stores: the view without pins and message, plus "lm": 1 when
// the landmark overlay is shown.
ojson atlasViewRecord(const SharedView& view, bool landmarksShown);
// The save itself: the record under the model key, then "last:human".
void saveAtlasView(ViewMemory& memory, const ModelChoice& model, const SharedView& view, bool landmarksShown);

}  // namespace veltrisa
