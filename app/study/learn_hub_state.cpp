#include "app/study/learn_hub_state.h"

#include <QRandomGenerator>
#include <algorithm>
#include <random>

#include "app/atlas/entry_routes.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/language_settings.h"
#include "app/shell/screen_routes.h"
#include "app/study/quiz_attempt.h"
#include "app/study/study_progress.h"
#include "app/userdata/onboarding_profile.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {
// While the animal content is not loaded the animals chip counts this many species.
constexpr int kSpeciesBeforeLoading = 4;
constexpr Limb kLimbOrder[] = {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck};

void shuffle(std::vector<StudyItem>& items) {
  std::shuffle(items.begin(), items.end(), *QRandomGenerator::global());
}
}  // namespace

LearnHubState::AttemptStarter& LearnHubState::attemptStarter() {
  static AttemptStarter start = [](const QString& title, const std::vector<StudyItem>& items, QuizMode mode,
                                   const std::optional<QStringList>& path) {
    startQuizAttempt(path, items, title, std::nullopt, mode);
  };
  return start;
}

LearnHubState::LearnHubState(QObject* parent) : QObject(parent) {
  connect(&ReviewStore::instance(), &ReviewStore::changed, this, &LearnHubState::rebuild);
  connect(&OnboardingProfile::instance(), &OnboardingProfile::changed, this, &LearnHubState::rebuild);
  connect(&LanguageSettings::instance(), &LanguageSettings::changed, this, &LearnHubState::rebuild);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &LearnHubState::rebuild);
  rebuild();
}

void LearnHubState::setModeValue(int v) {
  const auto m = QuizMode(std::clamp(v, 0, 2));
  if (m == mode_) return;
  mode_ = m;
  emit modeChanged();
}

void LearnHubState::setTopicValue(int v) {
  const auto t = LearnTopic(std::clamp(v, 0, 2));
  if (t == topic_) return;
  topic_ = t;
  emit topicChanged();
  rebuild();
}

QVariantList LearnHubState::startModes() const {
  if (topic_ == LearnTopic::animals) return {int(QuizMode::name), int(QuizMode::find)};
  return {int(QuizMode::name), int(QuizMode::find), int(QuizMode::type)};
}

QString LearnHubState::startKind() const {
  switch (topic_) {
    case LearnTopic::muscles: return QStringLiteral("muscle");
    case LearnTopic::bones: return QStringLiteral("bone");
    case LearnTopic::animals: break;
  }
  return QStringLiteral("structure");
}

void LearnHubState::watchAnimals() {
  if (animalsAsked_ || AnimalContent::loaded()) return;
  animalsAsked_ = true;
  async::whenFinished(animalContent(), this, [this](std::optional<QString>) { rebuild(); });
}

void LearnHubState::rebuild() {
  const CatalogRef l = LanguageSettings::instance().catalog();
  const ReviewStore& store = ReviewStore::instance();
  const OnboardingProfile& profile = OnboardingProfile::instance();
  const BodyCatalog* body = BodyCatalog::instance();

  session_ = body ? reviewSessionItems(store, *body) : std::vector<StudyItem>{};
  const int newMuscles = ReviewStore::dailyNewBudget ? ReviewStore::dailyNewBudget() : 5;
  reviewLine_ = session_.empty() ? l->reviewNothingDue() : reviewSummaryText(*l, int(session_.size()), newMuscles);
  planBanner_ = profile.intent() != AppIntent::learn || profile.goal() == DailyGoal::none;

  std::vector<StudyItem> muscles, bones;
  if (body) {
    for (const auto& m : body->muscles()) muscles.push_back(StudyItem::muscle(*m));
    for (const Bone* b : body->bonesOnModel()) bones.push_back(StudyItem::bone(*b));
  }
  if (topic_ == LearnTopic::animals) watchAnimals();
  const AnimalContent* animals = AnimalContent::loaded();
  const int speciesCount = animals ? int(animals->species().size()) : kSpeciesBeforeLoading;
  chips_.clear();
  const QString chipText[] = {l->reviewKnownOfTotal(knownAmong(store, muscles), int(muscles.size())),
                              l->reviewKnownOfTotal(knownAmong(store, bones), int(bones.size())),
                              l->animalSpeciesCount(speciesCount)};
  const QString chipLabel[] = {l->quizKindMuscles(), l->quizKindBones(), l->tourAnimals()};
  for (int t = 0; t < 3; ++t)
    chips_.append(QVariantMap{{QStringLiteral("topic"), t},
                              {QStringLiteral("label"), chipLabel[t]},
                              {QStringLiteral("icon"), iconOf(LearnTopic(t))},
                              {QStringLiteral("text"), chipText[t]}});

  std::vector<StudyRow> rows;
  rowsLoading_ = false;
  rowsOpen_ = true;
  switch (topic_) {
    case LearnTopic::muscles:
      if (body)
        for (const auto& r : body->regions()) {
          const auto items = muscleItems(body->musclesOfRegion(r->id));
          const int known = knownAmong(store, items);
          rows.push_back({r->id, studyTermName(r->name), {}, l->reviewKnownOfTotal(known, int(items.size())), known,
                          int(items.size())});
        }
      break;
    case LearnTopic::bones:
      if (body)
        for (Limb limb : kLimbOrder) {
          const auto items = boneItems(body->bonesOnModelIn(limb));
          const int known = knownAmong(store, items);
          rows.push_back({limbKey(limb), l->quizRegionBones(limbLabel(limb)), {},
                          l->reviewKnownOfTotal(known, int(items.size())), known, int(items.size())});
        }
      break;
    case LearnTopic::animals:
      if (!animals) {
        rowsLoading_ = true;
        break;
      }
      rowsOpen_ = ScreenRoutes::instance().hasRoute(kSpeciesQuizRoute);
      for (const AnimalSpecies& s : animals->species()) {
        const int due = int(animalSessionItems(store, *animals, s.id).size());
        const auto items = animalStudyItems(*animals, s.id);
        const int known = knownAmong(store, items);
        rows.push_back({s.id, studyTermName(s.name), s.latin,
                        due >= 1 ? l->reviewCountToReview(due) : l->reviewKnownOfTotal(known, int(items.size())),
                        known, int(items.size())});
      }
      break;
  }
  rows_.setRows(std::move(rows));
  emit changed();
}

std::vector<StudyItem> LearnHubState::rowItems(int row) const {
  if (row < 0 || row >= rows_.count()) return {};
  const QString& key = rows_.rows()[std::size_t(row)].key;
  const BodyCatalog* body = BodyCatalog::instance();
  switch (topic_) {
    case LearnTopic::muscles: return body ? muscleItems(body->musclesOfRegion(key)) : std::vector<StudyItem>{};
    case LearnTopic::bones:
      if (const auto limb = limbFromKey(key); body && limb) return boneItems(body->bonesOnModelIn(*limb));
      return {};
    case LearnTopic::animals:
      if (const AnimalContent* animals = AnimalContent::loaded()) return animalStudyItems(*animals, key);
      return {};
  }
  return {};
}

void LearnHubState::openReview() {
  if (session_.empty()) return;
  const CatalogRef l = LanguageSettings::instance().catalog();
  attemptStarter()(l->reviewDaily(), session_, mode_, std::nullopt);
}

void LearnHubState::openRow(int row) {
  if (row < 0 || row >= rows_.count()) return;
  const StudyRow& r = rows_.rows()[std::size_t(row)];
  if (topic_ == LearnTopic::animals) {
    // The species quiz page takes the hub's mode at the push and keeps its own after it.
    if (ScreenRoutes::instance().hasRoute(kSpeciesQuizRoute))
      pushNamedRoute(kSpeciesQuizRoute, {{QStringLiteral("species"), r.key}, {QStringLiteral("mode"), nameOf(mode_)}});
    return;
  }
  std::vector<StudyItem> items = rowItems(row);
  if (items.empty()) return;
  shuffle(items);
  const QString chapter = topic_ == LearnTopic::muscles ? QStringLiteral("muscles") : QStringLiteral("bones");
  attemptStarter()(r.title, items, mode_, QStringList{chapter, r.key});
}

void LearnHubState::openCustomQuiz() { pushNamedRoute(QStringLiteral("quiz-setup")); }

void LearnHubState::openStudyPlan() { pushNamedRoute(QStringLiteral("study-plan")); }

}  // namespace veltrisa
