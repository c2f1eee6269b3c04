#include "app/atlas/today_page_state.h"

#include <QDateTime>

#include "app/atlas/entry_routes.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"
#include "app/shell/app_localizations.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/tab_shell_state.h"
#include "app/userdata/notes_store.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

int dueReviewCount() {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(ReviewStore::clock()).toLocalTime();
  int n = 0;
  for (const auto& [key, card] : ReviewStore::instance().data().cards)
    if (card.due && *card.due <= now) ++n;
  return n;
}

TodayPageState::TodayPageState(QObject* parent) : QObject(parent) {
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &TodayPageState::rebuild);
  connect(&NotesStore::instance(), &NotesStore::changed, this, &TodayPageState::rebuild);
  connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, this, &TodayPageState::rebuild);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &TodayPageState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &TodayPageState::rebuild);
  rebuild();
}

void TodayPageState::rebuild() {
  const OnboardingProfile& profile = OnboardingProfile::instance();
  const CatalogRef l = LanguageSettings::instance().catalog();
  learnerWithGoal_ = profile.wantsDailyReview();
  explainTips_ = !learnerWithGoal_ && profile.intent() == AppIntent::explain;
  reviewShortcut_ = !learnerWithGoal_ && profile.intent() == AppIntent::learn;
  planOffer_ = !learnerWithGoal_ && !reviewShortcut_ && !profile.planOfferHidden();
  reviewCount_ = dueReviewCount();

  const BodyCatalog* body = BodyCatalog::instance();
  auto regionName = [&](const QString& regionId) {
    if (body)
      for (const auto& r : body->regions())
        if (r->id == regionId) return ContentI18n::instance().translateText(r->name);
    return regionId;
  };

  lastId_.clear();
  lastTitle_.clear();
  lastSubtitle_.clear();
  if (const auto& last = ReviewStore::instance().data().lastOpened; last && body) {
    if (const Muscle* m = body->muscleById(*last)) {
      lastId_ = m->id;
      lastTitle_ = muscleName(m->id, m->name);
      lastSubtitle_ = regionName(m->region) + QStringLiteral(" · ") + depthLabel(m->minLayer());
    }
  }

  const std::vector<QString> keys = NotesStore::instance().bookmarkedKeys();
  bookmarksShown_ = !keys.empty();
  bookmarks_.clear();
  const StructureCatalog* structures = StructureCatalog::instance();
  const AnimalContent* animals = AnimalContent::loaded();
  for (const QString& key : keys) {
    QVariantMap b;
    if (const Muscle* m = body ? body->muscleById(key) : nullptr) {
      b = {{"label", ContentI18n::instance().name(QStringLiteral("muscle:") + m->id, m->name)},
           {"kind", "muscle"},
           {"itemId", m->id}};
    } else if (const Structure* s = structures ? structures->byId(key) : nullptr) {
      b = {{"label", structureName(s->system, s->id, s->name)}, {"kind", "structure"}, {"itemId", s->id}};
    } else if (const AnimalStructure* a = animals ? animals->structureById(key) : nullptr) {
      const AnimalSpecies* species = animals->speciesById(a->species);
      b = {{"label", ContentI18n::instance().translateText(species ? species->name : a->species) +
                         QStringLiteral(": ") + ContentI18n::instance().translateText(a->title)},
           {"kind", "animal"},
           {"itemId", a->id}};
    } else {
      continue;  // names nothing known (yet)
    }
    bookmarks_.append(b);
  }

  pins_.clear();
  for (const Pin& p : NotesStore::instance().pinList())
    pins_.append(QVariantMap{{"id", p.id}, {"label", p.label.isEmpty() ? pinPartName(p) : p.label}});

  limbs_.clear();
  for (const Limb limb : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck}) {
    QVariantList regions, movements;
    if (body) {
      for (const auto& r : body->regions()) {
        if (r->limb != limb) continue;
        const int count = static_cast<int>(body->musclesOfRegion(r->id).size());
        regions.append(QVariantMap{{"id", r->id},
                                   {"name", ContentI18n::instance().translateText(r->name)},
                                   {"count", count},
                                   {"countText", l->todayRegionMuscleCount(count)}});
      }
      for (const auto& m : body->movements())
        if (m->limb == limb)
          movements.append(QVariantMap{
              {"id", m->id}, {"name", ContentI18n::instance().name(QStringLiteral("movement:") + m->id, m->name)}});
    }
    limbs_.append(QVariantMap{{"limb", nameOf(limb)},
                              {"label", limbLabel(limb).toUpper()},
                              {"regions", regions},
                              {"movements", movements}});
  }
  emit changed();
}

void TodayPageState::setSelectedMuscle(const QString& id) {
  if (id == selected_) return;
  selected_ = id;
  emit selectedMuscleChanged();
}

void TodayPageState::openLastMuscle(bool wide) {
  if (lastId_.isEmpty()) return;
  openEntryPage(SearchCategory::muscle, lastId_, wide, [this](const QString& id) { setSelectedMuscle(id); });
}

void TodayPageState::openBookmark(int index, bool wide) {
  if (index < 0 || index >= bookmarks_.size()) return;
  const QVariantMap b = bookmarks_.at(index).toMap();
  const QString kind = b.value("kind").toString();
  const QString id = b.value("itemId").toString();
  if (kind == QLatin1String("muscle"))
    openEntryPage(SearchCategory::muscle, id, wide, [this](const QString& m) { setSelectedMuscle(m); });
  else if (kind == QLatin1String("structure"))
    openEntryPage(SearchCategory::structure, id, wide);
  else
    openEntryPage(SearchCategory::animal, id, wide);
}

void TodayPageState::openSearch() { pushNamedRoute(QStringLiteral("search")); }
void TodayPageState::openSettings() { pushNamedRoute(QStringLiteral("settings")); }
void TodayPageState::openRegion(const QString& regionId) {
  pushNamedRoute(QStringLiteral("region-muscles"), {{QStringLiteral("regionId"), regionId}});
}
void TodayPageState::openMovement(const QString& movementId) {
  pushNamedRoute(QStringLiteral("movement"), {{QStringLiteral("itemId"), movementId}});
}
void TodayPageState::openPin(const QString& pinId) {
  pushNamedRoute(QStringLiteral("atlas"), {{QStringLiteral("pinId"), pinId}});
}
void TodayPageState::openStudyPlan() { pushNamedRoute(QStringLiteral("study-plan")); }

void TodayPageState::openAtlasTab() {
  if (const auto& open = TabShellState::openShellTab()) open(ShellTab::atlas, std::nullopt);
}
void TodayPageState::openLearnTab() {
  if (const auto& open = TabShellState::openShellTab()) open(ShellTab::learn, std::nullopt);
}

void TodayPageState::hidePlanOffer() {
  OnboardingProfile::instance().update([](OnboardingProfile& p) { p.setPlanOfferHidden(true); });
}

bool TodayPageState::isWide(double width) { return isWideLayout(width); }

}  // namespace veltrisa
