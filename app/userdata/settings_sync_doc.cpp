#include "app/userdata/settings_sync_doc.h"

#include "platform/log/log.h"

namespace veltrisa {
namespace {

SettingsSyncDoc*& current() {
  static SettingsSyncDoc* doc = nullptr;
  return doc;
}

ojson identity(const ojson& v) { return v; }
std::optional<ojson> anyValue(const ojson& v) { return v; }

std::string text(const std::optional<ojson>& v) { return v ? v->dump() : std::string("null"); }

template <typename E>
ojson nameOrNull(const std::optional<E>& e) {
  return e ? ojson(nameOf(*e).toStdString()) : ojson(nullptr);
}

template <typename E>
std::optional<E> memberNamed(const ojson& v) {
  if (!v.is_string()) return std::nullopt;
  return parseEnum<E>(QString::fromStdString(v.get<std::string>()));
}

template <typename E>
SettingsField optionalEnumField(std::function<std::optional<E>()> get, std::function<void(std::optional<E>)> set) {
  return {[get] { return get ? nameOrNull(get()) : ojson(nullptr); },
          [set](const ojson& v) {
            if (set) set(memberNamed<E>(v));
          }};
}

}  // namespace

SettingsFields syncedSettingFields(const SyncedSettingsAccess& a) {
  SettingsFields f;
  f.emplace_back(QStringLiteral("intent"), optionalEnumField<AppIntent>(a.intent, a.setIntent));
  f.emplace_back(QStringLiteral("role"), optionalEnumField<LearnerRole>(a.role, a.setRole));
  f.emplace_back(QStringLiteral("focus"), optionalEnumField<LearnFocus>(a.focus, a.setFocus));
  f.emplace_back(QStringLiteral("goal"),
                 SettingsField{[get = a.goal] { return get ? ojson(nameOf(get()).toStdString()) : ojson(nullptr); },
                               [set = a.setGoal](const ojson& v) {
                                 // An unknown goal keeps the current one.
                                 if (auto g = memberNamed<DailyGoal>(v); g && set) set(*g);
                               }});
  f.emplace_back(QStringLiteral("body"),
                 SettingsField{[chosen = a.bodyChosen, female = a.female] {
                                 if (!chosen || !chosen() || !female) return ojson(nullptr);
                                 return ojson(female() ? "female" : "male");
                               },
                               [set = a.setFemale](const ojson& v) {
                                 // A deletion does not undo the learner's choice of body.
                                 if (v.is_null() || !set) return;
                                 set(v.is_string() && v.get<std::string>() == "female");
                               }});
  f.emplace_back(QStringLiteral("classicRotate"),
                 SettingsField{[get = a.classicRotate] { return ojson(get ? get() : false); },
                               [set = a.setClassicRotate](const ojson& v) {
                                 if (set) set(v.is_boolean() && v.get<bool>());
                               }});
  f.emplace_back(QStringLiteral("course"),
                 SettingsField{[get = a.course] {
                                 const auto id = get ? get() : std::nullopt;
                                 return id ? ojson(id->toStdString()) : ojson(nullptr);
                               },
                               [set = a.setCourse](const ojson& v) {
                                 if (!set) return;
                                 if (v.is_null())
                                   set(std::nullopt);
                                 else if (v.is_string())
                                   set(QString::fromStdString(v.get<std::string>()));
                                 // Any other value names no course and is not applied.
                               }});
  return f;
}

SettingsSyncDoc::SettingsSyncDoc(prefs::StoreRef prefs, SettingsSources sources, StampClock clock)
    : prefs_(std::move(prefs)),
      slot_(QStringLiteral("SettingsSync"), prefKey),
      sources_(std::move(sources)),
      clock_(std::move(clock)) {
  slot_.attach(prefs_);
}

SettingsSyncDoc* SettingsSyncDoc::instance() { return current(); }

const SettingsField* SettingsSyncDoc::field(const QString& name) const {
  for (const auto& [n, f] : sources_.fields)
    if (n == name) return &f;
  return nullptr;
}

void SettingsSyncDoc::restore() {
  if (!prefs_) return;
  // An unreadable document starts with what could be read.
  try {
    const auto stored = prefs_->getString(prefKey);
    if (!stored) {
      if (prefs_->contains(prefKey)) slot_.hold(QStringLiteral("not a text"));
      return;
    }
    const ojson doc = ojson::parse(stored->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
      slot_.hold(QStringLiteral("not a JSON object"));
      return;
    }
    const StampedMap<ojson> read = stampedMapFromJson<ojson>(doc, anyValue);
    for (const auto& [key, s] : read.entries()) stamps_.put(key, s);
    if (read.size() != doc.size()) slot_.hold(QStringLiteral("entries that are not stamped values"));
  } catch (const std::exception& e) {
    slot_.hold(QString::fromUtf8(e.what()));
  }
}

void SettingsSyncDoc::collect() {
  if (applying_) return;
  const std::int64_t t = collectedOnce_ ? (clock_ ? clock_() : systemStampClock()) : 0;
  bool recorded = false;
  for (const auto& [name, f] : sources_.fields) {
    const ojson value = f.get ? f.get() : ojson(nullptr);
    const Stamped<ojson>* held = stamps_.find(name);
    if (!held && value.is_null()) continue;
    if (held && text(held->v) == value.dump()) continue;
    stamps_.put(name, Stamped<ojson>{value.is_null() ? std::nullopt : std::optional<ojson>(value), t});
    recorded = true;
  }
  if (sources_.openedItems) {
    for (const QString& item : sources_.openedItems()) {
      const QString key = openedPrefix + item;
      const ojson* held = stamps_.value(key);
      if (held && held->is_boolean() && held->get<bool>()) continue;
      stamps_.set(key, ojson(true), t);
      recorded = true;
    }
  }
  collectedOnce_ = true;
  if (recorded) {
    save();
    emit changed();
  }
}

void SettingsSyncDoc::save() {
  // A failed write is logged by the slot and written again at the next change.
  if (!prefs_) return;
  slot_.writeString(QString::fromStdString(stampedMapToJson<ojson>(stamps_, identity).dump()));
}

ojson SettingsSyncDoc::exportDoc() {
  collect();
  return ojson{{"settings", stampedMapToJson<ojson>(stamps_, identity)}};
}

bool SettingsSyncDoc::importDoc(const ojson& received) {
  const ojson local = exportDoc()["settings"];
  ojson remote = ojson::object();
  if (received.is_object())
    if (auto it = received.find("settings"); it != received.end() && it->is_object()) remote = *it;
  const ojson merged = mergeStampedMaps(local, remote);
  if (sameJson(merged, local)) return false;
  StampedMap<ojson> decoded = stampedMapFromJson<ojson>(merged, anyValue);

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  };
  {
    Applying guard(applying_);
    for (const auto& [name, s] : decoded.entries()) {
      const Stamped<ojson>* held = stamps_.find(name);
      if (held && held->t == s.t && text(held->v) == text(s.v)) continue;
      if (name.startsWith(openedPrefix)) {
        if (s.v && s.v->is_boolean() && s.v->get<bool>() && sources_.markOpened)
          sources_.markOpened(name.mid(openedPrefix.size()));
        continue;
      }
      if (const SettingsField* f = field(name); f && f->set) f->set(s.v ? *s.v : ojson(nullptr));
    }
    stamps_ = std::move(decoded);
    save();
  }
  emit changed();
  return true;
}

SettingsSyncDoc* createSettingsSyncDoc(prefs::StoreRef prefs, SettingsSources sources) {
  auto* doc = new SettingsSyncDoc(std::move(prefs), std::move(sources));
  doc->restore();
  for (const auto& listen : doc->sources_.listeners)
    if (listen) listen([doc] { doc->collect(); });
  doc->collect();
  current() = doc;
  return doc;
}

SyncDocument settingsSyncDocument(SettingsSyncDoc& doc) {
  return {QStringLiteral("settings"), [&doc] { return doc.exportDoc(); },
          [&doc](const ojson& received) { return doc.importDoc(received); }};
}

}  // namespace veltrisa
