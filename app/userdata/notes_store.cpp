/*
 * Holds notes, bookmarks and pins as maps of time-stamped entries, plus an onboarding flag, and
 * keeps them in one JSON preference. loadNotesStore() parses the text, lets restore() take what is
 * readable and installs the store. Edits stamp their entry and call save(), which writes the whole
 * document and emits changed(). exportDoc() and importDoc() exchange the stamped maps with other
 * copies and merge them entry by entry. What restore() could not read is held back and added again
 * on each save.
 */
#include "app/userdata/notes_store.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "app/userdata/json_fields.h"
#include "app/content/display_names.h"
#include "platform/log/log.h"

namespace veltrisa {

using userdata::JsonTypeError;
using userdata::member;

namespace {

const QString kComponent = QStringLiteral("NotesStore");

NotesStore*& current() {
  static NotesStore* store = nullptr;
  return store;
}

// The decoders return no value for a wrong type instead of throwing, so one bad entry does not
// stop the reading of its map.
std::optional<QString> decodeText(const ojson& v) {
  if (!v.is_string()) return std::nullopt;
  return userdata::qstr(v);
}
std::optional<bool> decodeBool(const ojson& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}
ojson encodeText(const QString& s) { return userdata::jstr(s); }
ojson encodeBool(const bool& b) { return ojson(b); }
ojson encodePin(const Pin& p) { return p.toJson(); }

// A member of the notes document: absent or null give an empty map's JSON, a non-object fails.
const ojson& mapMember(const ojson& doc, const char* key) {
  // Static because the function returns a reference to it.
  static const ojson empty = ojson::object();
  const ojson& m = member(doc, key);
  if (m.is_null()) return empty;
  if (!m.is_object()) throw JsonTypeError(key);
  return m;
}

}  // namespace

// The time source for edit stamps and for newNoteId(); being a replaceable static, it affects all
// stores at once.
StampClock NotesStore::stampClock = systemStampClock;

// --- pins ---

Pin Pin::withText(QString newLabel, QString newNote) const {
  // Starts from a full copy, so the id stays and putPin() with the result replaces the existing
  // pin.
  Pin p = *this;
  p.label = std::move(newLabel);
  p.note = std::move(newNote);
  return p;
}

// The id is left out because it is the pin's key in the surrounding map; pinFromJson() gets it
// from there.
ojson Pin::toJson() const {
  ojson j = ojson::object();
  j["limb"] = limb.toStdString();
  j["part"] = part.toStdString();
  j["p"] = ojson::array({x, y, z});
  j["label"] = label.toStdString();
  j["note"] = note.toStdString();
  j["created"] = createdMs;
  // Written only when false; the reader takes a missing member as true.
  if (!surface) j["surface"] = false;
  return j;
}

// Gives a complete pin or none: all types are checked before anything is filled in. Limb, part,
// position and creation time are required; label, note and surface may be absent or null.
std::optional<Pin> pinFromJson(const QString& id, const ojson& obj) {
  if (!obj.is_object()) return std::nullopt;
  const ojson& p = member(obj, "p");
  // Further array elements after the first three are ignored.
  if (!p.is_array() || p.size() < 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) return std::nullopt;
  const ojson &limb = member(obj, "limb"), &part = member(obj, "part");
  if (!limb.is_string() || !part.is_string()) return std::nullopt;
  const ojson &label = member(obj, "label"), &note = member(obj, "note");
  if ((!label.is_null() && !label.is_string()) || (!note.is_null() && !note.is_string())) return std::nullopt;
  const ojson& created = member(obj, "created");
  if (!created.is_number()) return std::nullopt;
  const ojson& surface = member(obj, "surface");
  if (!surface.is_null() && !surface.is_boolean()) return std::nullopt;
  Pin pin;
  pin.id = id;
  pin.limb = userdata::qstr(limb);
  pin.part = userdata::qstr(part);
  pin.x = p[0].get<double>();
  pin.y = p[1].get<double>();
  pin.z = p[2].get<double>();
  pin.label = label.is_string() ? userdata::qstr(label) : QString();
  pin.note = note.is_string() ? userdata::qstr(note) : QString();
  // Guarded: a time outside the 64-bit range reads as 0 rather than overflowing.
  pin.createdMs = userdata::truncatedOrZero(created);
  pin.surface = surface.is_boolean() ? surface.get<bool>() : true;
  return pin;
}

QString newNoteId() {
  // Joins the time and a random number below 2^30, both in base 36, so ids made in the same
  // millisecond still differ in all likelihood. A time of 36 and a random 35 would give "10" and
  // "z", so "10z".
  const std::int64_t now = NotesStore::stampClock();
  const quint32 r = QRandomGenerator::global()->bounded(quint32(1) << 30);
  return QString::number(now, 36) + QString::number(r, 36);
}

QString pinPartName(const Pin& pin) { return partContentName(pin.part); }

// --- the store ---

NotesStore::NotesStore(prefs::StoreRef preferences) : slot_(kComponent, kNotesKey) {
  slot_.attach(std::move(preferences));
}

NotesStore& NotesStore::instance() {
  if (!current()) current() = new NotesStore();
  return *current();
}

void NotesStore::install(NotesStore* store) { current() = store; }

QString NotesStore::noteFor(const QString& itemKey) const {
  const QString* n = notes_.value(itemKey);
  return n ? *n : QString();
}

void NotesStore::setNote(const QString& itemKey, const QString& text) {
  // Text of spaces alone removes the note, but a kept text is stored untrimmed. Clearing a note
  // that does not exist neither writes nor notifies.
  if (text.trimmed().isEmpty()) {
    if (!notes_.value(itemKey)) return;
    // Removal gets a stamp like any other edit. Entries can be without a value, which is why the
    // loops over entries() test s.v.
    notes_.erase(itemKey, stampClock());
  } else {
    notes_.set(itemKey, text, stampClock());
  }
  save();
}

bool NotesStore::isBookmarked(const QString& itemKey) const {
  const bool* b = bookmarks_.value(itemKey);
  return b && *b;
}

void NotesStore::toggleBookmark(const QString& itemKey) {
  // Switching off stores a stamped false and does not erase the entry, so bookmarkedKeys() has to
  // test the value too.
  bookmarks_.set(itemKey, !isBookmarked(itemKey), stampClock());
  save();
}

std::vector<QString> NotesStore::bookmarkedKeys() const {
  std::vector<QString> out;
  for (const auto& [k, s] : bookmarks_.entries())
    if (s.v && *s.v) out.push_back(k);
  return out;
}

void NotesStore::putPin(const Pin& pin) {
  pins_.set(pin.id, pin, stampClock());
  save();
}

void NotesStore::removePin(const QString& id) {
  if (!pins_.value(id)) return;
  pins_.erase(id, stampClock());
  save();
}

std::vector<Pin> NotesStore::pinList() const {
  std::vector<Pin> out;
  for (const auto& [k, s] : pins_.entries())
    if (s.v) out.push_back(*s.v);
  // Oldest first; the stable sort leaves pins with equal times in map order.
  std::stable_sort(out.begin(), out.end(), [](const Pin& a, const Pin& b) { return a.createdMs < b.createdMs; });
  return out;
}

void NotesStore::markOnboarded() {
  onboarded_ = true;
  save();
}

// Replaces the three maps and merges nothing itself: callers pass either the stored sync part or a
// document already merged by importDoc().
void NotesStore::mergeDoc(const ojson& doc) {
  notes_ = stampedMapFromJson<QString>(mapMember(doc, "notes"), decodeText);
  bookmarks_ = stampedMapFromJson<bool>(mapMember(doc, "bookmarks"), decodeBool);
  const ojson& pins = mapMember(doc, "pins");
  StampedMap<Pin> read;
  // The decoder sees only the value, but a pin needs its id. Each entry is therefore wrapped in an
  // object of its own and decoded with its key captured; an undecodable one leaves that map empty
  // and is passed over.
  for (auto it = pins.begin(); it != pins.end(); ++it) {
    const QString id = QString::fromStdString(it.key());
    ojson one = ojson::object();
    one[it.key()] = it.value();
    auto single = stampedMapFromJson<Pin>(one, [&id](const ojson& v) { return pinFromJson(id, v); });
    if (!single.empty()) read.put(id, single.entries().front().second);
  }
  pins_ = std::move(read);
}

// Reads the stamped "sync" part first and then fills gaps from the plain lists. Returns a
// description of what was skipped, or nothing if all was read.
std::optional<QString> NotesStore::restore(const ojson& doc) {
  QStringList skipped;
  try {
    onboarded_ = userdata::boolMember(doc, "onboarded");
    const ojson& sync = member(doc, "sync");
    if (sync.is_object()) {
      mergeDoc(sync);
      // Unreadable entries are noticed by count: five notes stored and four read add "sync.notes
      // entries" to the result. A missing member has size 0 and matches an empty map.
      const auto count = [&](const char* m, std::size_t read) {
        if (member(sync, m).size() != read)
          skipped << QStringLiteral("sync.") + QLatin1String(m) + QStringLiteral(" entries");
      };
      count("notes", notes_.size());
      count("bookmarks", bookmarks_.size());
      count("pins", pins_.size());
    } else if (!sync.is_null()) {
      skipped << QStringLiteral("sync");
    }
    const ojson& notes = member(doc, "notes");
    if (!notes.is_null() && !notes.is_object()) throw JsonTypeError("notes");
    if (notes.is_object())
      for (auto it = notes.begin(); it != notes.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!it.value().is_string()) {
          skipped << QStringLiteral("notes.") + key;
          continue;
        }
        // The stamped entry wins, as the plain list carries no times; a key found only here gets
        // stamp 0.
        if (!notes_.find(key)) notes_.put(key, Stamped<QString>{userdata::qstr(it.value()), 0});
      }
    const ojson& marks = member(doc, "bookmarks");
    if (!marks.is_null() && !marks.is_array()) throw JsonTypeError("bookmarks");
    if (marks.is_array())
      for (const ojson& k : marks) {
        if (!k.is_string()) {
          skipped << QStringLiteral("a bookmark");
          continue;
        }
        const QString key = userdata::qstr(k);
        if (!bookmarks_.find(key)) bookmarks_.put(key, Stamped<bool>{true, 0});
      }
  } catch (const std::exception& e) {
    // An exception ends the reading at that member; what was read before it stays in the store.
    skipped << QString::fromUtf8(e.what());
  }
  if (skipped.isEmpty()) return std::nullopt;
  return skipped.join(QStringLiteral(", "));
}

ojson NotesStore::exportDoc() const {
  ojson doc = ojson::object();
  doc["notes"] = stampedMapToJson<QString>(notes_, encodeText);
  doc["bookmarks"] = stampedMapToJson<bool>(bookmarks_, encodeBool);
  doc["pins"] = stampedMapToJson<Pin>(pins_, encodePin);
  return doc;
}

bool NotesStore::importDoc(const ojson& remote) {
  const ojson local = exportDoc();
  ojson merged = ojson::object();
  for (const char* m : {"notes", "bookmarks", "pins"}) {
    const ojson& l = member(local, m);
    const ojson& r = member(remote, m);
    // A member of the wrong type counts as empty, so a malformed remote part leaves the local
    // entries to be merged alone.
    merged[m] = mergeStampedMaps(l.is_object() ? l : ojson::object(), r.is_object() ? r : ojson::object());
  }
  // Without a difference there is no write and no changed(), so importing the same document again
  // has no effect.
  if (sameJson(merged, local)) return false;
  mergeDoc(merged);
  save();
  return true;
}

// Current notes and bookmarks appear twice: plainly, and with stamps under "sync". Erased notes
// and switched-off bookmarks are found only under "sync", and so are pins.
ojson NotesStore::storedDoc() const {
  ojson doc = ojson::object();
  ojson notes = ojson::object();
  for (const auto& [k, s] : notes_.entries())
    if (s.v) notes[k.toStdString()] = s.v->toStdString();
  doc["notes"] = std::move(notes);
  ojson marks = ojson::array();
  for (const QString& k : bookmarkedKeys()) marks.push_back(k.toStdString());
  doc["bookmarks"] = std::move(marks);
  doc["onboarded"] = onboarded_;
  doc["schema"] = 2;
  doc["sync"] = exportDoc();
  return doc;
}

void NotesStore::holdOriginal(std::optional<ojson> original, const QString& what) {
  if (original) {
    const ojson& sync = member(*original, "sync");
    // Only the "sync" part is kept for save(); other parts of the original serve no further
    // purpose here.
    if (sync.is_object()) heldSync_ = sync;
  }
  slot_.hold(what);
}

void NotesStore::save() {
  ojson doc = storedDoc();
  if (heldSync_) {
    // Entries that could not be read at start stay in the document under their keys, unless
    // this run has written the key since.
    for (const char* m : {"notes", "bookmarks", "pins"}) {
      const ojson& held = member(*heldSync_, m);
      if (!held.is_object()) continue;
      // A reference into doc, so the entries added below are part of the text written. If "a" was
      // unreadable and "b" was edited since, "a" returns as it was and "b" keeps its new value.
      ojson& out = doc["sync"][m];
      for (auto it = held.begin(); it != held.end(); ++it)
        if (!out.contains(it.key())) out[it.key()] = it.value();
    }
  }
  slot_.writeString(QString::fromStdString(doc.dump()));
  emit changed();
}

QFuture<void> loadNotesStore() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new NotesStore(prefs);
    if (prefs) {
      if (const std::optional<QString> text = prefs->getString(kNotesKey)) {
        // With exceptions turned off, broken JSON gives a discarded value, which is no object and
        // so takes the same branch as a wrong top-level type.
        const ojson doc = ojson::parse(text->toStdString(), nullptr, false);
        if (!doc.is_object())
          store->holdOriginal(std::nullopt, QStringLiteral("not a JSON object"));
        else if (const auto skipped = store->restore(doc))
          store->holdOriginal(doc, *skipped);
      } else if (prefs->contains(kNotesKey)) {
        // The key exists but getString() gave no text, so the stored value is of another type.
        store->holdOriginal(std::nullopt, QStringLiteral("not a text"));
      }
    }
    // Reached on all the branches above, so an unreadable document still leaves the app with a
    // store.
    NotesStore::install(store);
  });
}

}  // namespace veltrisa
