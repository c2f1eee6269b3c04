#include "app/userdata/body_sex_store.h"

#include <QSet>

namespace veltrisa {
namespace {
BodySexStore*& currentBodySex() {
  static BodySexStore* s = nullptr;
  return s;
}
SchoolModeStore*& currentSchoolMode() {
  static SchoolModeStore* s = nullptr;
  return s;
}

const QSet<QString>& hiddenSceneParts() {
  static const QSet<QString> s{
      QStringLiteral("FJ3592"),         QStringLiteral("FJ3593"),        QStringLiteral("FJ3496"),
      QStringLiteral("FJ3497"),         QStringLiteral("FJ2056"),        QStringLiteral("FJ2208"),
      QStringLiteral("FJ3637"),         QStringLiteral("FJ3426"),        QStringLiteral("F_nipple_R"),
      QStringLiteral("F_nipple_L"),     QStringLiteral("F_areola_R"),    QStringLiteral("F_areola_L"),
      QStringLiteral("F_breast_fat_R"), QStringLiteral("F_breast_fat_L")};
  return s;
}
const QSet<QString>& hiddenStructures() {
  static const QSet<QString> s{QStringLiteral("penis"), QStringLiteral("dorsal_artery_penis"),
                               QStringLiteral("penile_veins"), QStringLiteral("vulva"),
                               QStringLiteral("nipple_areola")};
  return s;
}
}  // namespace

BodySexStore::BodySexStore(prefs::StoreRef preferences, bool female)
    : slot_(QStringLiteral("BodySexStore"), kBodySexKey), female_(female) {
  slot_.attach(std::move(preferences));
}

BodySexStore& BodySexStore::instance() {
  if (!currentBodySex()) currentBodySex() = new BodySexStore();
  return *currentBodySex();
}

void BodySexStore::install(BodySexStore* store) { currentBodySex() = store; }

void BodySexStore::setFemale(bool female) {
  female_ = female;
  slot_.writeString(female ? QStringLiteral("female") : QStringLiteral("male"));
  emit changed();
}

SchoolModeStore::SchoolModeStore(prefs::StoreRef preferences, bool enabled)
    : slot_(QStringLiteral("SchoolModeStore"), kSchoolModeKey), enabled_(enabled) {
  slot_.attach(std::move(preferences));
}

SchoolModeStore& SchoolModeStore::instance() {
  if (!currentSchoolMode()) currentSchoolMode() = new SchoolModeStore();
  return *currentSchoolMode();
}

void SchoolModeStore::install(SchoolModeStore* store) { currentSchoolMode() = store; }

void SchoolModeStore::setEnabled(bool enabled) {
  if (enabled == enabled_) {
    if (slot_.writePending()) slot_.writeBool(enabled_);
    return;
  }
  enabled_ = enabled;
  slot_.writeBool(enabled);
  emit changed();
}

bool SchoolModeStore::hidesScenePart(const QString& partId) const {
  return enabled_ && hiddenSceneParts().contains(partId);
}
bool SchoolModeStore::hidesAnimalItem(const QString& itemId) const {
  return enabled_ && itemId == QLatin1String("dog.skeletal.os-penis");
}
bool SchoolModeStore::hidesStructure(const QString& structureId) const {
  return enabled_ && hiddenStructures().contains(structureId);
}
bool SchoolModeStore::hidesAnimalNode(const QString& nodeName) const {
  return enabled_ && nodeName == QLatin1String("dog_skeletal_os-penis");
}

QFuture<void> loadBodySex() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    const std::optional<QString> text = prefs ? prefs->getString(kBodySexKey) : std::nullopt;
    auto* store = new BodySexStore(prefs, text == QStringLiteral("female"));
    if (prefs && !text && prefs->contains(kBodySexKey)) store->slot().hold(QStringLiteral("not a text"));
    BodySexStore::install(store);
  });
}

QFuture<void> loadSchoolMode() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    const std::optional<bool> on = prefs ? prefs->getBool(kSchoolModeKey) : std::nullopt;
    auto* store = new SchoolModeStore(prefs, on.value_or(false));
    if (prefs && !on && prefs->contains(kSchoolModeKey)) store->slot().hold(QStringLiteral("not a boolean"));
    SchoolModeStore::install(store);
  });
}

}  // namespace veltrisa
