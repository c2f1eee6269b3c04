#include "app/study/species_quiz_state.h"

#include <QRandomGenerator>
#include <algorithm>
#include <random>

#include "app/atlas/entry_routes.h"
#include "app/content/animal_content.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_launchers.h"
#include "app/shell/screen_routes.h"
#include "app/study/study_progress.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {
const AnimalSpecies* speciesById(const AnimalContent& content, const QString& id) {
  for (const AnimalSpecies& s : content.species())
    if (s.id == id) return &s;
  return nullptr;
}
const AnimalSystem* systemWithSlug(const AnimalSpecies& s, const QString& slug) {
  for (const AnimalSystem& sys : s.systems)
    if (sys.slug == slug) return &sys;
  return nullptr;
}
}  // namespace

const QStringList& SpeciesQuizState::systemSlugs() {
  static const QStringList slugs{QStringLiteral("muscular"), QStringLiteral("visceral"), QStringLiteral("skeletal")};
  return slugs;
}

SpeciesQuizState::QuizOpener& SpeciesQuizState::quizOpener() {
  static QuizOpener open = [](const QString& title, const QString& species, const std::vector<StudyItem>& items,
                              QuizMode mode) {
    pushNamedRoute(kAnimalQuizRoute, {{QStringLiteral("title"), title},
                                      {QStringLiteral("species"), species},
                                      {QStringLiteral("itemKeys"), keysOf(items)},
                                      {QStringLiteral("mode"), nameOf(mode)}});
  };
  return open;
}

SpeciesQuizState::SpeciesQuizState(QObject* parent) : QObject(parent) {
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &SpeciesQuizState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &SpeciesQuizState::rebuild);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &SpeciesQuizState::rebuild);
}

void SpeciesQuizState::setSpecies(const QString& id) {
  if (id == species_) return;
  species_ = id;
  rebuild();
}

void SpeciesQuizState::setModeValue(int v) {
  const auto m = QuizMode(std::clamp(v, 0, 2));
  if (m == mode_) return;
  mode_ = m;
  emit modeChanged();
}

bool SpeciesQuizState::quizOpens() const { return ScreenRoutes::instance().hasRoute(kAnimalQuizRoute); }

void SpeciesQuizState::rebuild() {
  const CatalogRef l = LanguageSettings::instance().catalog();
  const AnimalContent* content = AnimalContent::loaded();
  const AnimalSpecies* s = content ? speciesById(*content, species_) : nullptr;
  std::vector<StudyRow> rows;
  if (!s) {
    title_ = species_;
    session_.clear();
  } else {
    title_ = studyTermName(s->name);
    session_ = animalSessionItems(ReviewStore::instance(), *content, s->id);
    for (const QString& slug : systemSlugs()) {
      const AnimalSystem* sys = systemWithSlug(*s, slug);
      if (!sys) continue;
      const auto items = animalStudyItems(*content, s->id, slug);
      const int known = knownAmong(ReviewStore::instance(), items);
      rows.push_back({slug, studyTermName(sys->label), {}, l->reviewKnownOfTotal(known, int(items.size())), known,
                      int(items.size())});
    }
  }
  reviewTitle_ = l->quizTopicReview(title_);
  reviewLine_ = session_.empty() ? l->reviewNothingDue() : speciesReviewSummaryText(*l, int(session_.size()));
  rows_.setRows(std::move(rows));
  emit changed();
}

QString SpeciesQuizState::rowQuizTitle(int row) const {
  if (row < 0 || row >= rows_.count()) return {};
  const QString& rowTitle = rows_.rows()[std::size_t(row)].title;
  const bool english = LanguageSettings::instance().catalog()->localeName() == QLatin1String("en");
  return title_ + QStringLiteral(": ") + (english ? rowTitle.toLower() : rowTitle);
}

std::vector<StudyItem> SpeciesQuizState::rowItems(int row) const {
  const AnimalContent* content = AnimalContent::loaded();
  if (!content || row < 0 || row >= rows_.count()) return {};
  return animalStudyItems(*content, species_, rows_.rows()[std::size_t(row)].key);
}

void SpeciesQuizState::openReview() {
  if (session_.empty() || !quizOpens()) return;
  quizOpener()(reviewTitle_, species_, session_, mode_ == QuizMode::type ? QuizMode::name : mode_);
}

void SpeciesQuizState::openRow(int row) {
  std::vector<StudyItem> items = rowItems(row);
  if (items.empty() || !quizOpens()) return;
  std::shuffle(items.begin(), items.end(), *QRandomGenerator::global());
  quizOpener()(rowQuizTitle(row), species_, items, mode_ == QuizMode::type ? QuizMode::name : mode_);
}

}  // namespace veltrisa
