#include "app/courses/course_store.h"

#include <nlohmann/json.hpp>

namespace veltrisa {
namespace {

using ojson = nlohmann::ordered_json;

CourseStore*& storeSlot() {
  static CourseStore* store = nullptr;
  return store;
}

}  // namespace

CourseStore::CourseStore(prefs::StoreRef preferences) : slot_(QStringLiteral("CourseStore"), kCourseStoreKey) {
  slot_.attach(std::move(preferences));
}

CourseStore& CourseStore::instance() {
  if (!storeSlot()) storeSlot() = new CourseStore();
  return *storeSlot();
}

void CourseStore::install(CourseStore* store) { storeSlot() = store; }

void CourseStore::setCourse(const std::optional<QString>& id) {
  course_ = id;
  save();
}

void CourseStore::markOpened(const QString& itemKey) {
  if (openedSet_.contains(itemKey)) return;
  openedSet_.insert(itemKey);
  opened_ << itemKey;
  save();
}

std::optional<QString> CourseStore::restore(const QString& text) {
  const ojson doc = ojson::parse(text.toStdString(), nullptr, false);
  if (!doc.is_object()) return QStringLiteral("not a JSON object");
  // Written back in place, so the stored key order and any key of a later version stay.
  stored_ = doc;
  if (auto it = doc.find("course"); it != doc.end()) {
    if (it->is_string()) course_ = QString::fromStdString(it->get<std::string>());
    else if (!it->is_null()) return QStringLiteral("\"course\" is not a text");
  }
  if (auto it = doc.find("opened"); it != doc.end()) {
    if (it->is_null()) return std::nullopt;
    if (!it->is_array()) return QStringLiteral("\"opened\" is not a list");
    for (const auto& v : *it) {
      if (!v.is_string()) return QStringLiteral("an opened item is not a text");
      const QString key = QString::fromStdString(v.get<std::string>());
      if (openedSet_.contains(key)) continue;
      openedSet_.insert(key);
      opened_ << key;
    }
  }
  return std::nullopt;
}

QString CourseStore::storedText() const {
  ojson doc = stored_.is_object() ? stored_ : ojson::object();
  doc["course"] = course_ ? ojson(course_->toStdString()) : ojson(nullptr);
  ojson opened = ojson::array();
  for (const QString& k : opened_) opened.push_back(k.toStdString());
  doc["opened"] = std::move(opened);
  return QString::fromStdString(doc.dump());
}

void CourseStore::save() {
  slot_.writeString(storedText());
  emit changed();
}

QFuture<void> loadCourseStore() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new CourseStore(prefs);
    if (prefs) {
      if (const std::optional<QString> text = prefs->getString(kCourseStoreKey)) {
        if (const auto err = store->restore(*text)) store->slot().hold(*err);
      } else if (prefs->contains(kCourseStoreKey)) {
        store->slot().hold(QStringLiteral("not a text"));
      }
    }
    CourseStore::install(store);
  });
}

}  // namespace veltrisa
