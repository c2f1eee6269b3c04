#include "app/study/animal_quiz_state.h"

#include <QVariantMap>

#include "app/study/quiz_mode_value.h"

#include "app/shell/app_localizations.h"
#include "app/shell/async.h"
#include "app/shell/content_i18n.h"
#include "app/shell/root_navigator.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/review_store.h"
#include "app/viewer/animal_scene.h"
#include "l10n_qml.h"

namespace veltrisa {

int animalQuizPeel(const QString& group) {
  if (group == QLatin1String("muscular")) return 1;
  if (group == QLatin1String("visceral")) return 2;
  return 3;
}

std::vector<StudyItem> animalChoices(QuizRandom& random, const content::AnimalContent& content, const StudyItem& item) {
  const content::AnimalStructure* s = item.animalRecord();
  if (!s) return {item};
  const std::vector<StudyItem> far = animalStudyItems(content, s->species, animalSystemGroup(*s));
  std::vector<StudyItem> near;
  for (const StudyItem& i : far)
    if (i.animalRecord()->region == s->region) near.push_back(i);
  return buildChoices(random, far, near, item);
}

AnimalQuizState::AnimalQuizState(QObject* parent) : QObject(parent), random_(freshQuizRandom()) {
  screen_ = ScreenRegistry::instance().push(QStringLiteral("AnimalQuizPage"));
  connect(&L10n::instance(), &L10n::changed, this, &AnimalQuizState::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &AnimalQuizState::changed);
}

AnimalQuizState::~AnimalQuizState() {
  if (screen_) ScreenRegistry::instance().remove(screen_);
}

void AnimalQuizState::setItems(const std::vector<StudyItem>& items) {
  given_ = items;
  applyItems();
}

void AnimalQuizState::setItemKeys(const QStringList& keys) { setItems(studyItemsForKeys(keys)); }

void AnimalQuizState::applyItems() {
  items_.clear();
  const SchoolModeStore& school = SchoolModeStore::instance();
  for (const StudyItem& i : given_) {
    const content::AnimalStructure* s = i.animalRecord();
    if (!s || s->species != species_ || school.hidesAnimalItem(s->id)) continue;
    items_.push_back(i);
  }
  index_ = 0;
  score_ = 0;
  picked_.reset();
  answered_ = false;
  computeChoices();
  emit changed();
  prepareModel();
}

void AnimalQuizState::setTitle(const QString& t) {
  if (t == title_) return;
  title_ = t;
  emit changed();
}

void AnimalQuizState::setSpecies(const QString& id) {
  if (id == species_) return;
  species_ = id;
  emit speciesChanged();
  applyItems();
}

int AnimalQuizState::initialPeel() const {
  const StudyItem* item = currentItem();
  return item ? animalQuizPeel(animalSystemGroup(*item->animalRecord())) : 3;
}

void AnimalQuizState::computeChoices() {
  const StudyItem* item = currentItem();
  const content::AnimalContent* content = content::AnimalContent::loaded();
  choices_ = item && content ? animalChoices(random_, *content, *item) : std::vector<StudyItem>{};
}

void AnimalQuizState::attachViewer(AnimalViewerHost* host) {
  if (host && host->scene()) attachScene(host->scene());
}

void AnimalQuizState::attachScene(AnimalSceneController* scene) {
  scene_ = scene;
  prepareModel();
}

void AnimalQuizState::prepareModel() {
  const StudyItem* item = currentItem();
  if (!scene_ || !item) return;
  const content::AnimalStructure* s = item->animalRecord();
  loading_ = true;
  emit changed();
  QPointer<AnimalQuizState> self(this);
  const QString key = item->key();
  const QFuture<void> loaded = scene_->ensureLoaded();
  auto apply = [self, key, s]() {
    if (!self || !self->scene_ || !self->currentItem() || self->currentItem()->key() != key) return;
    AnimalSceneController* scene = self->scene_;
    scene->showAll();
    scene->setPeel(animalQuizPeel(animalSystemGroup(*s)));
    scene->resetView();
    AnimalSceneController::ColourMap colours;
    if (self->mode_ == QuizMode::name) {
      scene->frameMeshes(s->meshes, speciesSize(scene->species()) * 0.9);
      for (const QString& m : s->meshes) colours[m] = kAmber;
    }
    scene->applyColors(colours);
    self->loading_ = false;
    emit self->changed();
  };
  // A species whose further systems failed to load is still asked on what did load.
  async::whenFinished(loaded, this, [apply](std::optional<QString>) { apply(); });
}

void AnimalQuizState::answer(const StudyItem& given) {
  const StudyItem* item = currentItem();
  if (!item || answered_ || loading_) return;
  const bool right = given == *item;
  ReviewStore::instance().recordAnswer(item->key(), right);
  picked_ = given;
  answered_ = true;
  if (right) ++score_;
  if (mode_ == QuizMode::find && scene_) {
    AnimalSceneController::ColourMap colours;
    if (!right)
      for (const QString& m : given.animalRecord()->meshes) colours[m] = kWrongMagenta;
    for (const QString& m : item->animalRecord()->meshes) colours[m] = kAnswerGreen;
    scene_->applyColors(colours);
  }
  emit changed();
}

void AnimalQuizState::choose(int optionIndex) {
  if (mode_ != QuizMode::name || optionIndex < 0 || optionIndex >= int(choices_.size())) return;
  answer(choices_[std::size_t(optionIndex)]);
}

void AnimalQuizState::onPick(const QString& mesh) {
  const StudyItem* item = currentItem();
  if (!item || mode_ != QuizMode::find || answered_ || loading_ || mesh.isEmpty()) return;
  const content::AnimalContent* content = content::AnimalContent::loaded();
  const content::AnimalStructure* s = content ? content->structureByMesh(mesh) : nullptr;
  // A tap on another system group (a bone while a muscle is asked) is no answer.
  if (!s || animalSystemGroup(*s) != animalSystemGroup(*item->animalRecord())) return;
  answer(StudyItem::animal(*s));
}

void AnimalQuizState::setModeValue(int value) {
  // No type mode on the animal models: it asks as name mode.
  if (value == int(QuizMode::type)) value = int(QuizMode::name);
  if (value < 0 || value > int(QuizMode::find)) return;
  const QuizMode m = QuizMode(value);
  if (answered_ || m == mode_) return;
  mode_ = m;
  emit changed();
  prepareModel();
}

void AnimalQuizState::setModeFrom(const QVariant& mode) {
  if (const auto v = quizModeValueOf(mode)) setModeValue(*v);
}

void AnimalQuizState::next() {
  if (isFinished()) return;
  ++index_;
  picked_.reset();
  answered_ = false;
  computeChoices();
  emit changed();
  prepareModel();
}

void AnimalQuizState::openReference() {
  const StudyItem* item = currentItem();
  if (!item) return;
  RootNavigator::instance().pushRoute(QStringLiteral("animal-structure"),
                                      {{QStringLiteral("structureId"), item->animalRecord()->id}});
}

QString AnimalQuizState::prompt() const {
  const StudyItem* item = currentItem();
  if (!item) return {};
  const CatalogRef l = catalogOf();
  if (mode_ == QuizMode::find) return l->quizTapThe(lowerIfEnglish(item->name()));
  const QString group = animalSystemGroup(*item->animalRecord());
  if (group == QLatin1String("muscular")) return l->quizNameHighlightedMuscle();
  if (group == QLatin1String("skeletal")) return l->quizNameHighlightedBone();
  return l->quizNameHighlightedStructure();
}

QString AnimalQuizState::feedback() const {
  const StudyItem* item = currentItem();
  if (!item || !answered_) return {};
  const CatalogRef l = catalogOf();
  if (pickedRight()) return l->quizRightBackInDays(ReviewStore::instance().daysUntilDue(item->key()));
  QString lead;
  if (mode_ == QuizMode::find) lead = l->quizYouTapped(picked_ ? picked_->name() : QString()) + QLatin1Char(' ');
  return lead + l->quizItWasAnswer(item->name(), item->clue());
}

QVariantList AnimalQuizState::options() const {
  QVariantList out;
  const StudyItem* item = currentItem();
  for (const StudyItem& o : choices_) {
    QString state = QStringLiteral("plain");
    if (answered_ && item) {
      if (o == *item) state = QStringLiteral("right");
      else if (picked_ && o == *picked_) state = QStringLiteral("wrong");
    }
    out.append(QVariantMap{{QStringLiteral("name"), o.name()}, {QStringLiteral("key"), o.key()},
                           {QStringLiteral("state"), state}});
  }
  return out;
}

}  // namespace veltrisa
