#include "app/atlas/view_memory.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>
#include <utility>

#include "app/shell/async.h"
#include "platform/log/log.h"

namespace veltrisa {
namespace {

ViewMemory*& current() {
  static ViewMemory* memory = nullptr;
  return memory;
}

std::vector<std::pair<const void*, std::function<void()>>>& flushers() {
  static std::vector<std::pair<const void*, std::function<void()>>> list;
  return list;
}

std::optional<ojson> objectValue(const ojson& v) {
  if (!v.is_object()) return std::nullopt;
  return v;
}

ojson identity(const ojson& v) { return v; }

ojson toJson(const StampedMap<ojson>& map) { return stampedMapToJson<ojson>(map, identity); }

StampedMap<ojson> objectsFromJson(const ojson& json) { return stampedMapFromJson<ojson>(json, objectValue); }

}  // namespace

ViewMemory::ViewMemory(prefs::StoreRef prefs, StampClock clock)
    : prefs_(std::move(prefs)), clock_(std::move(clock)), slot_(QStringLiteral("ViewMemory"), prefKey) {
  slot_.attach(prefs_);
}

ViewMemory& ViewMemory::instance() {
  if (!current()) current() = new ViewMemory();
  return *current();
}

void ViewMemory::install(ViewMemory* memory) { current() = memory; }

std::optional<ojson> ViewMemory::get(const QString& key) const {
  if (const ojson* v = states_.value(key)) return *v;
  return std::nullopt;
}

void ViewMemory::put(const QString& key, const ojson& object) {
  if (const ojson* held = states_.value(key); held && sameJson(*held, object)) return;
  states_.set(key, object, clock_ ? clock_() : systemStampClock());
  save();
}

void ViewMemory::save() {
  // A failed write is logged by the slot and written again at the next change.
  if (prefs_) slot_.writeString(QString::fromStdString(toJson(states_).dump()));
  emit changed();
}

void ViewMemory::setLastHumanModel(const QString& modelKey) {
  put(lastHumanKey, ojson{{"k", modelKey.toStdString()}});
}

std::optional<QString> ViewMemory::lastHumanModel() const {
  const ojson* v = states_.value(lastHumanKey);
  if (!v || !v->is_object()) return std::nullopt;
  auto k = v->find("k");
  if (k == v->end() || !k->is_string()) return std::nullopt;
  return QString::fromStdString(k->get<std::string>());
}

void ViewMemory::restore(const QString& text) {
  const ojson doc = ojson::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    slot_.hold(QStringLiteral("not a JSON object"));
    return;
  }
  const StampedMap<ojson> read = objectsFromJson(doc);
  for (const auto& [key, stamped] : read.entries()) states_.put(key, stamped);
  if (read.size() != doc.size()) slot_.hold(QStringLiteral("entries that are not stamped views"));
}

ojson ViewMemory::exportDoc() const { return ojson{{"views", toJson(states_)}}; }

bool ViewMemory::importDoc(const ojson& received) {
  const ojson local = exportDoc();
  ojson remote = ojson::object();
  if (received.is_object())
    if (auto it = received.find("views"); it != received.end() && it->is_object()) remote = *it;
  const ojson merged = ojson{{"views", mergeStampedMaps(local["views"], remote)}};
  if (sameJson(merged, local)) return false;
  states_ = objectsFromJson(merged["views"]);
  save();
  return true;
}

void ViewMemory::addFlusher(const void* owner, std::function<void()> flush) {
  for (auto& f : flushers())
    if (f.first == owner) {
      f.second = std::move(flush);
      return;
    }
  flushers().emplace_back(owner, std::move(flush));
}

void ViewMemory::removeFlusher(const void* owner) {
  auto& list = flushers();
  std::erase_if(list, [owner](const auto& f) { return f.first == owner; });
}

void ViewMemory::flush() {
  const auto list = flushers();  // a flusher may add or remove flushers
  for (const auto& [owner, fn] : list) {
    try {
      if (fn) fn();
    } catch (const std::exception& e) {
      log::raw(QStringLiteral("ViewMemory: flush failed ") + QString::fromUtf8(e.what()));
    } catch (...) {
      log::raw(QStringLiteral("ViewMemory: flush failed unknown error"));
    }
  }
}

QFuture<void> loadViewMemory() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QFuture<prefs::StoreRef> store = prefs::instance();
  async::whenFinished(store, QCoreApplication::instance(), [store, promise](std::optional<QString> err) {
    prefs::StoreRef prefs = err ? nullptr : store.result();
    auto* memory = new ViewMemory(prefs);
    if (prefs) {
      try {
        if (const auto text = prefs->getString(ViewMemory::prefKey))
          memory->restore(*text);
        else if (prefs->contains(ViewMemory::prefKey))
          memory->holdStored(QStringLiteral("not a text"));
      } catch (...) {
        // Unreadable stored views: the memory starts empty.
      }
    }
    ViewMemory::install(memory);
    promise->finish();
  });
  return done;
}

// --- the atlas's use of it ---

bool remembersViews(const AtlasOpening& o) {
  return !(o.focusMuscle || o.entry || o.pin || o.landmarkGroup || o.relationHighlight || o.sharedView ||
           o.isolateFocus || o.showLandmarks);
}

ModelChoice startingModel(const AtlasStart& s) {
  if (s.remembersViews && s.lastHumanModel && s.lastHumanModel->startsWith(QStringLiteral("human:"))) {
    QString rest = s.lastHumanModel->mid(6);
    rest.remove(QStringLiteral(".f"));
    if (rest == QStringLiteral("whole")) return ModelChoice::of(std::nullopt, s.bodySexFemale);
    if (auto limb = limbFromKey(rest)) return ModelChoice::of(*limb, s.bodySexFemale);
  }
  if (s.sharedView) return ModelChoice::of(s.sharedView->limb, s.sharedView->female);
  const bool wantFemale = s.bodySexFemale || s.entryHasFemalePart;
  if (s.highlight) {
    const auto& regions = s.highlight->regions;
    return ModelChoice::of(regions.size() == 1 ? std::optional<Limb>(regions.front()) : std::nullopt, wantFemale);
  }
  for (const auto& region : {s.focusMuscleRegion, s.landmarkRegion, s.entryRegion, s.pinRegion})
    if (region) return ModelChoice::of(region, wantFemale);
  return ModelChoice::of(std::nullopt, wantFemale);
}

std::set<BodySystem> startingSystems(const AtlasStart& s) {
  if (s.sharedView) return s.sharedView->systems;
  if (s.highlight) return s.highlight->systems;
  if (s.savedViewSystems) return *s.savedViewSystems;
  return {BodySystem::bone, s.focusIsSystems ? BodySystem::organ : BodySystem::muscle, BodySystem::artery,
          BodySystem::vein, BodySystem::nerve};
}

std::optional<SharedView> savedViewOf(const ViewMemory& memory, const ModelChoice& model,
                                      const KnownPartTest& isKnownPart) {
  const auto stored = memory.get(model.modelKey());
  if (!stored || !stored->is_object()) return std::nullopt;
  try {
    return SharedView::fromJson(*stored, isKnownPart);
  } catch (...) {
    return std::nullopt;
  }
}

bool landmarksShownIn(const ViewMemory& memory, const ModelChoice& model) {
  const auto stored = memory.get(model.modelKey());
  if (!stored || !stored->is_object()) return false;
  auto it = stored->find("lm");
  return it != stored->end() && it->is_number() && it->get<double>() == 1.0;
}

ojson atlasViewRecord(const SharedView& view, bool landmarksShown) {
  SharedView v = view;
  v.pins.clear();
  v.message.clear();
  ojson j = v.toJson();
  if (landmarksShown) j["lm"] = 1;
  return j;
}

void saveAtlasView(ViewMemory& memory, const ModelChoice& model, const SharedView& view, bool landmarksShown) {
  const QString key = model.modelKey();
  memory.put(key, atlasViewRecord(view, landmarksShown));
  memory.setLastHumanModel(key);
}

}  // namespace veltrisa
