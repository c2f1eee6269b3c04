#include "app/study/human_quiz_state.h"

#include <QVariantMap>

#include "app/study/quiz_mode_value.h"

#include "app/shell/content_i18n.h"
#include "app/shell/app_localizations.h"
#include "app/study/answer_matcher.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "l10n_qml.h"

namespace veltrisa {

StudyHooks& StudyHooks::instance() {
  static StudyHooks hooks;
  return hooks;
}

HumanQuizState::HumanQuizState(QObject* parent) : QObject(parent), random_(freshQuizRandom()) {
  screen_ = ScreenRegistry::instance().push(QStringLiteral("HumanQuizPage"));
  // Texts follow the app's language and the content translation.
  connect(&L10n::instance(), &L10n::changed, this, &HumanQuizState::changed);
  connect(&ContentI18n::instance(), &ContentI18n::changed, this, &HumanQuizState::changed);
}

HumanQuizState::~HumanQuizState() {
  if (screen_) ScreenRegistry::instance().remove(screen_);
}

void HumanQuizState::setItems(const std::vector<StudyItem>& items) {
  items_ = humanQuizOrder(items);
  index_ = 0;
  score_ = 0;
  picked_.reset();
  typed_.reset();
  answered_ = false;
  computeChoices();
  const int key = limbValue();
  if (key != viewerKey_) {
    controller_ = nullptr;
    loading_ = true;
    viewerKey_ = key;
    emit viewerKeyChanged();
  }
  updateMarker();
  emit changed();
  showQuestion();
}

void HumanQuizState::setItemKeys(const QStringList& keys) { setItems(studyItemsForKeys(keys)); }

void HumanQuizState::setTitle(const QString& t) {
  if (t == title_) return;
  title_ = t;
  emit changed();
}

QuizMode HumanQuizState::effectiveMode() const {
  const StudyItem* item = currentItem();
  if (item && item->kind() == StudyKind::landmark && mode_ == QuizMode::find) return QuizMode::name;
  return mode_;
}

int HumanQuizState::limbValue() const {
  const StudyItem* item = currentItem();
  return item ? int(item->limb()) : -1;
}

int HumanQuizState::viewDirValue() const {
  const StudyItem* item = currentItem();
  return int(item ? item->viewDir() : ViewDir::anterior);
}

void HumanQuizState::computeChoices() {
  const StudyItem* item = currentItem();
  choices_ = item ? humanChoices(random_, *item) : std::vector<StudyItem>{};
}

Limb HumanQuizState::controllerLimb() const {
  return controller_ ? controller_->choice().limb.value_or(Limb::trunk) : Limb::trunk;
}

PartLooks::ColourMap HumanQuizState::coloursFor(const StudyItem& item, const Rgba& colour) const {
  PartLooks::ColourMap map;
  for (const QString& id : item.highlightParts(controllerLimb())) map.emplace_back(id, colour);
  return map;
}

void HumanQuizState::attachViewer(AtlasViewerHost* host) {
  if (host) attachController(host->controller());
}

void HumanQuizState::attachController(ModelController* controller) {
  controller_ = controller;
  showQuestion();
}

void HumanQuizState::showQuestion() {
  const StudyItem* item = currentItem();
  if (!controller_ || !item) return;
  loading_ = true;
  emit changed();
  PartLooks* looks = PartLooks::of(controller_);
  looks->showAll();
  controller_->setPeel(item->peelLevel());
  const ModelChoice& choice = controller_->choice();
  double distance = choice.whole ? 2.5 : limbCameraDistance(regionOf(choice));
  if (item->kind() == StudyKind::landmark) distance *= 0.42;
  controller_->setDistance(distance);
  controller_->setViewDirection(item->viewDir());
  looks->applyColors(effectiveMode() == QuizMode::find ? PartLooks::ColourMap{} : coloursFor(*item, kAmber), true);
  if (auto p = landmarkWorldPoint(controller_, *item)) faceTowards(controller_, *p);
  loading_ = false;
  updateMarker();
  emit changed();
}

void HumanQuizState::updateMarker() {
  const StudyItem* item = currentItem();
  std::optional<QVector3D> m;
  if (item && !loading_) {
    if (auto p = landmarkWorldPoint(controller_, *item)) m = QVector3D(float(p->x), float(p->y), float(p->z));
  }
  if (m != marker_) {
    marker_ = m;
    emit markerChanged();
  }
}

void HumanQuizState::answer(const StudyItem& given) {
  const StudyItem* item = currentItem();
  if (!item || answered_ || loading_) return;
  const bool right = given == *item;
  ReviewStore::instance().recordAnswer(item->key(), right);
  picked_ = given;
  answered_ = true;
  if (right) ++score_;
  if (effectiveMode() == QuizMode::find && controller_) {
    PartLooks::ColourMap map;
    if (!right) map = coloursFor(given, kWrongMagenta);
    for (auto& entry : coloursFor(*item, kAnswerGreen)) map.push_back(entry);
    PartLooks::of(controller_)->applyColors(map);
  }
  emit changed();
}

void HumanQuizState::choose(int optionIndex) {
  if (optionIndex < 0 || optionIndex >= int(choices_.size())) return;
  answer(choices_[std::size_t(optionIndex)]);
}

void HumanQuizState::onPartPicked(const QString& partId) {
  const StudyItem* item = currentItem();
  if (!item || effectiveMode() != QuizMode::find || answered_ || loading_) return;
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  const content::ModelPart* part = body && !partId.isEmpty() ? body->part(partId) : nullptr;
  if (!part) return;
  if (item->kind() == StudyKind::bone) {
    if (part->bone) answer(StudyItem::bone(*part->bone));
  } else if (item->kind() == StudyKind::muscle) {
    if (part->muscle) answer(StudyItem::muscle(*part->muscle));
  }
}

void HumanQuizState::submitTyped(const QString& text) {
  const StudyItem* item = currentItem();
  const QString trimmed = text.trimmed();
  if (!item || answered_ || loading_ || trimmed.isEmpty()) return;
  const bool right = matchesTypedAnswer(text, item->acceptedAnswers());
  ReviewStore::instance().recordAnswer(item->key(), right);
  typed_ = trimmed;
  picked_ = right ? std::optional<StudyItem>(*item) : std::nullopt;
  answered_ = true;
  if (right) ++score_;
  emit changed();
}

void HumanQuizState::setModeValue(int value) {
  if (value < 0 || value > int(QuizMode::type)) return;
  const QuizMode m = QuizMode(value);
  if (answered_ || m == mode_) return;
  mode_ = m;
  emit changed();
  showQuestion();
}

void HumanQuizState::setModeFrom(const QVariant& mode) {
  if (const auto v = quizModeValueOf(mode)) setModeValue(*v);
}

void HumanQuizState::next() {
  if (isFinished()) return;
  const std::optional<Limb> before = currentItem() ? std::optional<Limb>(currentItem()->limb()) : std::nullopt;
  ++index_;
  bool newViewer = false;
  if (const StudyItem* item = currentItem(); item && before && item->limb() != *before) {
    controller_ = nullptr;
    loading_ = true;
    newViewer = true;
  }
  picked_.reset();
  typed_.reset();
  answered_ = false;
  computeChoices();
  if (newViewer) {
    viewerKey_ = limbValue();
    emit viewerKeyChanged();
  }
  updateMarker();
  emit changed();
  showQuestion();
}

void HumanQuizState::openReference() {
  const StudyItem* item = currentItem();
  if (item && StudyHooks::instance().openReferencePage) StudyHooks::instance().openReferencePage(*item);
}

QString HumanQuizState::prompt() const {
  const StudyItem* item = currentItem();
  if (!item) return {};
  const CatalogRef l = catalogOf();
  if (effectiveMode() == QuizMode::find) return l->quizTapThe(lowerIfEnglish(item->name()));
  switch (item->kind()) {
    case StudyKind::bone: return l->quizNameHighlightedBone();
    case StudyKind::landmark: return l->quizNameMarkedLandmark();
    default: return l->quizNameHighlightedMuscle();
  }
}

QString HumanQuizState::feedback() const {
  const StudyItem* item = currentItem();
  if (!item || !answered_) return {};
  const CatalogRef l = catalogOf();
  if (pickedRight()) return l->quizRightBackInDays(ReviewStore::instance().daysUntilDue(item->key()));
  QString lead;
  switch (effectiveMode()) {
    case QuizMode::find: lead = l->quizYouTapped(picked_ ? picked_->name() : QString()) + QLatin1Char(' '); break;
    case QuizMode::type: lead = l->quizYouTyped(typed_.value_or(QString())) + QLatin1Char(' '); break;
    case QuizMode::name: break;
  }
  return lead + l->quizItWasAnswer(item->name(), item->clue());
}

QVariantList HumanQuizState::options() const {
  QVariantList out;
  const StudyItem* item = currentItem();
  for (const StudyItem& o : choices_) {
    QString state = QStringLiteral("plain");
    if (answered_ && item) {
      if (o == *item)
        state = QStringLiteral("right");
      else if (picked_ && o == *picked_)
        state = QStringLiteral("wrong");
    }
    out.append(QVariantMap{{QStringLiteral("name"), o.name()}, {QStringLiteral("key"), o.key()},
                           {QStringLiteral("state"), state}});
  }
  return out;
}

}  // namespace veltrisa
