#include "app/study/progress_dashboard_state.h"

#include <QDateTime>

#include "app/atlas/entry_routes.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/study/study_item.h"
#include "app/study/study_progress.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {
constexpr Limb kLimbOrder[] = {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck};
}

ProgressDashboardState::ProgressDashboardState(QObject* parent) : QObject(parent) {
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &ProgressDashboardState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &ProgressDashboardState::rebuild);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &ProgressDashboardState::rebuild);
  rebuild();
  if (!AnimalContent::loaded())
    async::whenFinished(animalContent(), this, [this](std::optional<QString>) { rebuild(); });
}

void ProgressDashboardState::rebuild() {
  const CatalogRef l = LanguageSettings::instance().catalog();
  const ReviewStore& store = ReviewStore::instance();
  const BodyCatalog* body = BodyCatalog::instance();

  streak_ = int(store.currentStreak());
  known_ = store.knownCount();
  // Tomorrow is the next calendar day, also when today has 23 or 25 hours.
  const QDate today = store.todayDate();
  dueTomorrow_ = store.countDueOn(today.addDays(1).startOfDay());

  std::vector<StudyRow> muscles, bones, animals, missed;
  auto row = [&](const QString& key, const QString& title, int done, int total) {
    return StudyRow{key, title, {}, l->reviewKnownOfTotal(done, total), done, total};
  };
  if (body) {
    for (const auto& r : body->regions()) {
      const auto items = muscleItems(body->musclesOfRegion(r->id));
      muscles.push_back(row(r->id, studyTermName(r->name), knownAmong(store, items), int(items.size())));
    }
    for (Limb limb : kLimbOrder) {
      const auto items = boneItems(body->bonesOnModelIn(limb));
      bones.push_back(row(limbKey(limb), limbLabel(limb), knownAmong(store, items), int(items.size())));
    }
    for (const MissedItem& m : mostMissedItems(store, *body))
      missed.push_back({m.item.key(), m.item.name(), {}, l->reviewMissCount(int(m.misses)), int(m.misses), 0});
  }
  const AnimalContent* content = AnimalContent::loaded();
  animalsShown_ = content && !content->species().empty();
  if (content)
    for (const AnimalSpecies& s : content->species()) {
      const auto items = animalStudyItems(*content, s.id);
      animals.push_back(row(s.id, studyTermName(s.name), knownAmong(store, items), int(items.size())));
    }
  muscles_.setRows(std::move(muscles));
  bones_.setRows(std::move(bones));
  animals_.setRows(std::move(animals));
  missed_.setRows(std::move(missed));
  emit changed();
}

void ProgressDashboardState::openMissed(int row) {
  if (row < 0 || row >= missed_.count()) return;
  const std::optional<StudyItem> item = studyItemForKey(missed_.rows()[std::size_t(row)].key);
  if (!item) return;
  if (const Muscle* m = item->muscleRecord()) {
    pushNamedRoute(QStringLiteral("muscle"), {{QStringLiteral("itemId"), m->id}});
  } else if (const Bone* b = item->boneRecord()) {
    pushNamedRoute(QStringLiteral("bone"), {{QStringLiteral("itemId"), b->id}});
  } else if (const LandmarkBone* lb = item->landmarkRecord(); lb && lb->bone) {
    pushNamedRoute(QStringLiteral("bone"), {{QStringLiteral("itemId"), lb->bone->id}});
  }
}

void ProgressDashboardState::practiseMissed() {
  if (missed_.count() == 0) return;
  QStringList keys;
  for (const StudyRow& r : missed_.rows()) keys << r.key;
  pushNamedRoute(QStringLiteral("human-quiz"), {{QStringLiteral("title"), LanguageSettings::instance().catalog()->reviewTroubleSpots()},
                                                {QStringLiteral("itemKeys"), keys},
                                                {QStringLiteral("mode"), QStringLiteral("name")}});
}

}  // namespace veltrisa
