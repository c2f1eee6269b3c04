/*
 * Keeps two app-wide yes/no settings, each in a FlagSlot with its own preference key, and answers
 * which model parts are to be hidden. A start-up loader waits for the preferences, fills a new
 * store from its slot and installs it as the one instance() returns. Setters hand the value to the
 * slot and emit changed() only when its set() returns true. The hiding queries read the flag on
 * each call, so a view has to ask again after changed().
 */
#include "app/userdata/body_sex_store.h"

#include <QSet>

namespace veltrisa {
namespace {
// Returns the pointer itself by reference, so that instance() reads and install() replaces the
// same one.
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

namespace {
const userdata::FlagSlot::Form kBodySexForm{QStringLiteral("BodySexStore"), kBodySexKey, QStringLiteral("female"),
                                            QStringLiteral("male"), true};
const userdata::FlagSlot::Form kSchoolModeForm{QStringLiteral("SchoolModeStore"), kSchoolModeKey, {}, {}, false};
}  // namespace

BodySexStore::BodySexStore(prefs::StoreRef preferences, bool female)
    : flag_(kBodySexForm, std::move(preferences), female) {}

BodySexStore& BodySexStore::instance() {
  if (!currentBodySex()) currentBodySex() = new BodySexStore();
  return *currentBodySex();
}

// Swaps the pointer and nothing more: the earlier store is not deleted, and connections made to it
// do not move to the new one.
void BodySexStore::install(BodySexStore* store) { currentBodySex() = store; }

void BodySexStore::setFemale(bool female) {
  if (flag_.set(female)) emit changed();
}

SchoolModeStore::SchoolModeStore(prefs::StoreRef preferences, bool enabled)
    : flag_(kSchoolModeForm, std::move(preferences), enabled) {}

SchoolModeStore& SchoolModeStore::instance() {
  if (!currentSchoolMode()) currentSchoolMode() = new SchoolModeStore();
  return *currentSchoolMode();
}

void SchoolModeStore::install(SchoolModeStore* store) { currentSchoolMode() = store; }

void SchoolModeStore::setEnabled(bool enabled) {
  if (flag_.set(enabled)) emit changed();
}

// Ids match whole and case-sensitively: with the mode on, FJ2056 is hidden and fj2056 is not.
bool SchoolModeStore::hidesScenePart(const QString& partId) const {
  return enabled() && hiddenSceneParts().contains(partId);
}
bool SchoolModeStore::hidesAnimalItem(const QString& itemId) const {
  return enabled() && itemId == QLatin1String("dog.skeletal.os-penis");
}
bool SchoolModeStore::hidesStructure(const QString& structureId) const {
  return enabled() && hiddenStructures().contains(structureId);
}
bool SchoolModeStore::hidesAnimalNode(const QString& nodeName) const {
  // Node names spell with underscores what item ids spell with dots, so a change here needs its
  // counterpart in hidesAnimalItem().
  return enabled() && nodeName == QLatin1String("dog_skeletal_os-penis");
}

QFuture<void> loadBodySex() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new BodySexStore();
    // Loaded before it is installed, so instance() does not hand out this store while it still
    // holds its default.
    store->flag().load(prefs, false, false);
    BodySexStore::install(store);
  });
}

QFuture<void> loadSchoolMode() {
  return userdata::withPreferences([](prefs::StoreRef prefs) {
    auto* store = new SchoolModeStore();
    store->flag().load(prefs, false, false);
    SchoolModeStore::install(store);
  });
}

}  // namespace veltrisa
