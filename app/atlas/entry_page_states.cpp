#include "app/atlas/entry_page_states.h"

#include <QDateTime>
#include <set>

#include "app/atlas/atlas_focus.h"
#include "app/atlas/branch_tree.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/display_names.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/content_i18n.h"
#include "app/shell/screen_launchers.h"
#include "app/shell/screen_routes.h"
#include "app/userdata/body_sex_store.h"
#include "app/userdata/review_store.h"

namespace veltrisa {

using namespace content;

namespace {

const QString kNavyBg = QStringLiteral("#E4EAF5");
const QString kNavyText = QStringLiteral("#142A52");
const QString kSandBg = QStringLiteral("#ECE8E0");
const QString kInk = QStringLiteral("#15202B");
const QString kAmberBg = QStringLiteral("#FFF4CC");
const QString kAmberText = QStringLiteral("#4A3A00");

QVariantMap row(const QString& label, const QString& value, bool last = false) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("last"), last}};
}

QString contentName(const QString& key, const QString& english) { return ContentI18n::instance().name(key, english); }

QString structureDisplayName(const Structure& s) { return structureName(s.system, s.id, s.name); }

QVariantMap musclePill(const Muscle& m) {
  return pillOf(contentName(QStringLiteral("muscle:") + m.id, m.name), QStringLiteral("muscle"), m.id, kNavyBg, kNavyText);
}

QVariantMap structurePill(const Structure& s, const QString& bg, const QString& fg) {
  return pillOf(structureDisplayName(s), QStringLiteral("structure"), s.id, bg, fg);
}

// The kind word of a structure's system in the current language; other words unchanged.
QString structureKindLabel(const QString& system) {
  const CatalogRef c = catalogOf();
  if (system == QLatin1String("organ")) return c->layerKindOrgan();
  if (system == QLatin1String("artery")) return c->layerKindArtery();
  if (system == QLatin1String("vein")) return c->layerKindVein();
  if (system == QLatin1String("nerve")) return c->layerKindNerve();
  if (system == QLatin1String("ligament")) return c->layerKindLigament();
  if (system == QLatin1String("lymphatic")) return c->layerLymphatic();
  return system;
}

bool isEnglish() { return currentLocaleName() == QLatin1String("en"); }

// Ids that school mode leaves out of the structure cards' 3D view.
const std::set<QString> kSchoolHiddenCards{QStringLiteral("penis"),         QStringLiteral("dorsal_artery_penis"),
                                           QStringLiteral("penile_veins"),  QStringLiteral("vulva"),
                                           QStringLiteral("nipple_areola"), QStringLiteral("breast_fat")};

}  // namespace

// ---------------------------------------------------------------- landmarks

std::vector<const Muscle*> landmarkMuscles(const LandmarkBone& landmark) {
  std::vector<const Muscle*> out;
  std::set<const Muscle*> taken;
  QStringList words;
  for (const QString& w : landmark.words)
    if (!w.trimmed().isEmpty()) words << w.toLower();
  if (landmark.bone)
    for (const Muscle* m : landmark.bone->muscles) {
      const QString text = (m->origin + QLatin1Char(' ') + m->insertion).toLower();
      for (const QString& w : words)
        if (text.contains(w)) {
          out.push_back(m);
          taken.insert(m);
          break;
        }
    }
  const BodyCatalog* body = BodyCatalog::instance();
  for (const QString& id : landmark.muscles) {
    const Muscle* m = landmark.musclesById ? landmark.musclesById->value(id, nullptr) : nullptr;
    if (!m && body) m = body->muscleById(id);
    if (!m || taken.count(m)) continue;
    out.push_back(m);
    taken.insert(m);
  }
  return out;
}

const LandmarkBone* findLandmarkGroup(const Bone& bone, const QString& name) {
  const auto groups = landmarkCatalog().groupsOf(bone);
  for (const LandmarkBone* g : groups)
    if (g->name == name) return g;
  for (const LandmarkBone* g : groups)
    if (termName(g->name) == name) return g;
  return nullptr;
}

QString landmarkPointKey(const LandmarkPoint& p) {
  const LandmarkBone* o = p.owner;
  QString key = (o && o->bone ? o->bone->id : QString()) + QLatin1Char('/') + (o ? o->name : QString()) +
                QLatin1Char('/') + p.label.value_or(o ? o->name : QString()) + QLatin1Char('/') + p.part +
                QLatin1Char('/') + QString::number(p.index);
  if (p.female) key += QStringLiteral("/f");
  return key;
}

// ---------------------------------------------------------------- muscle

void MusclePageState::setTab(int tab) {
  if (tab < 0 || tab > 3 || tab == tab_) return;
  tab_ = tab;
  emit tabChanged();
}

QStringList MusclePageState::tabLabels() const {
  const CatalogRef c = catalogOf();
  return {c->cardOverview(), c->cardExercise(), c->cardClinical(), c->pinNotes()};
}

bool MusclePageState::rebuild() {
  const BodyCatalog* body = BodyCatalog::instance();
  muscle_ = body ? body->muscleById(itemId_) : nullptr;
  partsLine_.clear();
  reviewLine_.clear();
  overview_.clear();
  exercise_.clear();
  movements_.clear();
  clinical_.clear();
  hasParts_ = false;
  if (!muscle_) return false;
  const Muscle& m = *muscle_;
  const CatalogRef c = catalogOf();

  QString region;
  for (const auto& r : body->regions())
    if (r->id == m.region) {
      region = termName(r->name);
      break;
    }
  if (isEnglish()) region = region.toLower();
  overline_ = c->cardMuscleSubtitle(region, depthLabel(m.minLayer()));
  title_ = muscleName(m.id, m.name);
  latin_ = m.latin;
  int shown = 0;
  for (const ModelPart* p : m.parts)
    if (p->side != BodySide::left) ++shown;
  if (shown > 1) partsLine_ = c->cardPartsInModel(shown);
  hasParts_ = !m.parts.empty();

  overview_ = {row(c->cardOrigin(), termName(m.origin)), row(c->cardInsertion(), termName(m.insertion)),
               row(c->cardAction(), termName(m.action)), row(c->cardNerve(), termName(m.nerve)),
               row(c->cardBloodSupply(), termName(m.blood), true)};
  if (m.stretch) exercise_.push_back(row(c->cardStretch(), termName(*m.stretch), !m.strengthen));
  if (m.strengthen) exercise_.push_back(row(c->cardStrengthen(), termName(*m.strengthen), true));
  for (const auto& mv : body->movements()) {
    QString role, roleLabel, bg, fg;
    if (mv->prime.contains(m.id)) role = QStringLiteral("prime"), roleLabel = c->cardPrimeMover(), bg = kAmberBg, fg = kAmberText;
    else if (mv->synergists.contains(m.id)) role = QStringLiteral("synergist"), roleLabel = c->cardSynergist(), bg = QStringLiteral("#E3F1EF"), fg = QStringLiteral("#0B3E3B");
    else if (mv->antagonists.contains(m.id)) role = QStringLiteral("antagonist"), roleLabel = c->cardAntagonist(), bg = kSandBg, fg = kInk;
    else continue;
    movements_.push_back(QVariantMap{{QStringLiteral("name"), movementName(mv->id, mv->name)},
                                     {QStringLiteral("movementId"), mv->id},
                                     {QStringLiteral("role"), role},
                                     {QStringLiteral("roleLabel"), roleLabel},
                                     {QStringLiteral("badgeColor"), bg},
                                     {QStringLiteral("badgeText"), fg}});
  }
  if (m.palpation) clinical_.push_back(row(c->cardPalpation(), termName(*m.palpation), !m.clinical));
  if (m.clinical) clinical_.push_back(row(c->cardClinicalNote(), termName(*m.clinical), true));

  if (const ReviewCard* card = ReviewStore::instance().card(QStringLiteral("muscle:") + m.id); card && card->due) {
    if (card->box < 3) {
      reviewLine_ = c->reviewMissedSoFar(int(card->misses));
    } else {
      const QDate today = QDateTime::fromMSecsSinceEpoch(ReviewStore::clock()).date();
      reviewLine_ = c->reviewKnownNextIn(int(std::max<qint64>(0, today.daysTo(card->due->date()))));
    }
  }
  related_ = relatedConditionPills(m.id, {}, {});
  reviewNote_ = c->cardReviewedByClinicians();
  return true;
}

void MusclePageState::showIn3d(bool isolate) {
  if (muscle_ && hasParts_) AtlasFocus::instance().showMuscle(muscle_->id, isolate);
}

bool MusclePageState::quizAvailable() const {
  return hasParts_ && ScreenRoutes::instance().hasRoute(kHumanQuizRoute);
}

QStringList MusclePageState::quizItemKeys() const {
  QStringList keys;
  if (!muscle_ || muscle_->parts.empty()) return keys;
  keys << QStringLiteral("muscle:") + muscle_->id;
  const BodyCatalog* body = BodyCatalog::instance();
  if (!body) return keys;
  for (const Muscle* other : body->musclesOfRegion(muscle_->region)) {
    if (keys.size() == 5) break;
    if (other->id == muscle_->id || other->parts.empty()) continue;
    keys << QStringLiteral("muscle:") + other->id;
  }
  return keys;
}

void MusclePageState::startQuiz() {
  const QStringList keys = quizItemKeys();
  if (keys.isEmpty()) return;
  std::vector<StudyItemRef> items;
  for (const QString& key : keys) items.push_back({key, {}, {}});
  ScreenLaunchers::startQuizForItems(this, title_, items, QuizMode::name);
}

ContentErrorReport MusclePageState::report() const {
  if (!muscle_) return {};
  return {muscle_->name, QStringLiteral("Muscle: ") + muscle_->name, muscle_->id, currentLocaleName(), true};
}

// ---------------------------------------------------------------- bone

bool BonePageState::rebuild() {
  const BodyCatalog* body = BodyCatalog::instance();
  bone_ = body ? body->boneById(itemId_) : nullptr;
  description_.clear();
  pendingNote_.clear();
  musclesHeading_.clear();
  ungrouped_.clear();
  groups_.clear();
  musclePills_.clear();
  articulations_.clear();
  hasLandmarksOnModel_ = false;
  if (!bone_) return false;
  const Bone& b = *bone_;
  const CatalogRef c = catalogOf();

  QStringList regions;
  const std::set<Limb> limbs = boneLimbs(b);
  for (Limb l : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck})
    if (limbs.count(l)) regions << (isEnglish() ? limbLabel(l).toLower() : limbLabel(l));
  overline_ = c->layerKindBone() + (regions.isEmpty() ? QString() : QStringLiteral(" · ") + regions.join(QStringLiteral(", ")));
  title_ = boneName(b.id, b.name);
  latin_ = b.latin;
  description_ = termName(b.description);

  // Landmarks: the ungrouped rows in one card, then each group under its first place.
  const auto rowOf = [&](const BoneLandmark& l) {
    const QString name = termName(l.name);
    const bool onModel = findLandmarkGroup(b, l.name) != nullptr;
    return QVariantMap{{QStringLiteral("name"), name},
                       {QStringLiteral("latin"), (!l.latin.isEmpty() && l.latin != name) ? l.latin : QString()},
                       {QStringLiteral("note"), termName(l.note)},
                       {QStringLiteral("landmark"), onModel ? l.name : QString()}};
  };
  std::vector<std::pair<QString, QVariantList>> grouped;
  int pending = 0;
  for (const BoneLandmark& l : b.landmarks) {
    if (l.pending) ++pending;
    if (!l.group) {
      ungrouped_.push_back(rowOf(l));
      continue;
    }
    const QString g = termName(*l.group);
    auto it = std::find_if(grouped.begin(), grouped.end(), [&](const auto& e) { return e.first == g; });
    if (it == grouped.end()) grouped.emplace_back(g, QVariantList{rowOf(l)});
    else it->second.push_back(rowOf(l));
  }
  for (auto& [g, rows] : grouped)
    groups_.push_back(QVariantMap{{QStringLiteral("title"), g},
                                  {QStringLiteral("countLine"), c->atlasLandmarkCount(int(rows.size()))},
                                  {QStringLiteral("rows"), rows}});
  if (pending > 0) pendingNote_ = c->landmarksAddedAfterReview(pending);
  for (const QString& a : b.articulations) articulations_ << ContentI18n::instance().translateText(a);
  if (!b.muscles.empty()) musclesHeading_ = c->boneMusclesAttaching(int(b.muscles.size()));
  for (const Muscle* m : b.muscles) musclePills_.push_back(musclePill(*m));
  hasLandmarksOnModel_ = !landmarkCatalog().groupsOf(b).empty();
  related_ = relatedConditionPills({}, b.id, {});
  reviewNote_ = c->cardReviewedByClinicians();
  return true;
}

void BonePageState::showIn3d(bool isolate) {
  if (bone_) AtlasFocus::instance().showBone(bone_->id, isolate, !isolate && hasLandmarksOnModel_);
}

void BonePageState::showLandmarkOnModel(const QString& landmarkName) {
  if (bone_ && findLandmarkGroup(*bone_, landmarkName)) AtlasFocus::instance().showLandmarkGroup(bone_->id, landmarkName);
}

ContentErrorReport BonePageState::report() const {
  if (!bone_) return {};
  return {bone_->name, QStringLiteral("Bone: ") + bone_->name, bone_->id, currentLocaleName(), true};
}

// ---------------------------------------------------------------- structure

bool StructurePageState::rebuild() {
  const StructureCatalog* catalog = StructureCatalog::instance();
  structure_ = catalog ? catalog->byId(itemId_) : nullptr;
  summary_.clear();
  visibilityNote_.clear();
  clinical_.clear();
  facts_.clear();
  canTrace_ = false;
  if (!structure_) return false;
  const Structure& s = *structure_;
  const CatalogRef c = catalogOf();
  const QString group = isEnglish() ? termName(s.group).toLower() : termName(s.group);
  overline_ = structureKindLabel(s.system) + (group.isEmpty() ? QString() : QStringLiteral(" · ") + group);
  title_ = structureDisplayName(s);
  latin_ = s.latin;
  summary_ = termName(s.summary);
  if (SchoolModeStore::instance().enabled() && kSchoolHiddenCards.count(s.id)) visibilityNote_ = c->schoolModeHiddenNote();
  else if (!s.shown) visibilityNote_ = c->structureNotShownIn3d();
  else if (s.sex == QStringLiteral("female")) visibilityNote_ = c->structureShownInFemale3d();
  if (s.shown && (s.system == QLatin1String("artery") || s.system == QLatin1String("vein") || s.system == QLatin1String("nerve")))
    if (const BranchTree* tree = loadBranchTree()) canTrace_ = tree->nodeForCard(s.id) != nullptr;
  for (std::size_t i = 0; i < s.facts.size(); ++i)
    facts_.push_back(row(termName(s.facts[i].label), termName(s.facts[i].text), i + 1 == s.facts.size()));
  if (const auto t = translateTextOrNull(s.clinical)) clinical_ = *t;
  related_ = relatedConditionPills({}, {}, s.id);
  reviewNote_ = reviewed(s.pending);
  return true;
}

void StructurePageState::traceBranches() {
  if (structure_ && canTrace_) AtlasFocus::instance().showBranchesOfStructure(structure_->id);
}

ContentErrorReport StructurePageState::report() const {
  if (!structure_) return {};
  return {structure_->name, structure_->system + QStringLiteral(": ") + structure_->name, structure_->id,
          currentLocaleName(), true};
}

// ---------------------------------------------------------------- landmark

QString LandmarkPageState::boneId() const { return landmark_ && landmark_->bone ? landmark_->bone->id : QString(); }

bool LandmarkPageState::rebuild() {
  point_ = nullptr;
  landmark_ = nullptr;
  nameLine_.clear();
  note_.clear();
  musclesHeading_.clear();
  structuresHeading_.clear();
  pendingNote_.clear();
  boneButton_.clear();
  musclePills_.clear();
  structurePills_.clear();
  for (const auto& [boneId, groups] : landmarkCatalog().byBone()) {
    if (!itemId_.startsWith(boneId + QLatin1Char('/'))) continue;
    for (const auto& g : groups) {
      if (itemId_ == boneId + QLatin1Char('/') + g->name) {
        landmark_ = g.get();
        point_ = g->points.empty() ? nullptr : g->points.front().get();
      }
      for (const auto* list : {&g->points, &g->femalePoints})
        for (const auto& p : *list)
          if (!landmark_ && landmarkPointKey(*p) == itemId_) {
            landmark_ = g.get();
            point_ = p.get();
          }
      if (landmark_) break;
    }
    if (landmark_) break;
  }
  if (!landmark_ || !landmark_->bone) return false;
  const LandmarkBone& e = *landmark_;
  const CatalogRef c = catalogOf();
  overline_ = c->layerKindLandmark() + QStringLiteral(" · ") + boneName(e.bone->id, e.bone->name);
  const std::optional<QString> label = point_ ? point_->label : std::nullopt;
  title_ = termName(label.value_or(e.name));
  if (label && *label != e.name) nameLine_ = termName(e.name);
  if (!e.latin.isEmpty() && e.latin != e.name) latin_ = e.latin;
  note_ = termName(e.note);
  const auto muscles = landmarkMuscles(e);
  if (!muscles.empty()) musclesHeading_ = c->landmarkMusclesAttachingHere(int(muscles.size()));
  for (const Muscle* m : muscles) musclePills_.push_back(musclePill(*m));
  if (const StructureCatalog* sc = StructureCatalog::instance())
    for (const QString& id : e.structures)
      if (const Structure* s = sc->byId(id)) structurePills_.push_back(structurePill(*s, kNavyBg, kNavyText));
  if (!structurePills_.isEmpty()) structuresHeading_ = c->landmarkNervesVesselsLigaments(int(structurePills_.size()));
  if (e.pending) pendingNote_ = c->landmarkAddedAfterReview();
  boneButton_ = c->landmarkBoneCard(boneName(e.bone->id, e.bone->name));
  reviewNote_ = reviewed(e.pending);
  return true;
}

ContentErrorReport LandmarkPageState::report() const {
  if (!landmark_ || !landmark_->bone) return {};
  return {landmark_->name, QStringLiteral("Landmark: ") + landmark_->name, itemId_, currentLocaleName(), true};
}

// ---------------------------------------------------------------- condition

bool ConditionPageState::rebuild() {
  const ConditionCatalog* catalog = ConditionCatalog::instance();
  condition_ = catalog ? catalog->byId(itemId_) : nullptr;
  alsoCalled_.clear();
  summary_.clear();
  involved_.clear();
  landmarks_.clear();
  sections_.clear();
  stretch_.clear();
  strengthen_.clear();
  redFlags_.clear();
  if (!condition_) return false;
  const Condition& k = *condition_;
  const CatalogRef c = catalogOf();
  const ContentI18n& i18n = ContentI18n::instance();
  overline_ = c->cardCondition() + QStringLiteral(" · ") + termName(k.area);
  title_ = termName(k.name);
  QStringList synonyms;
  for (const QString& s : k.synonyms) synonyms << i18n.translateText(s);
  if (!synonyms.isEmpty()) alsoCalled_ = c->conditionAlsoCalled(synonyms.join(QStringLiteral(", ")));
  summary_ = termName(k.summary);

  const BodyCatalog* body = BodyCatalog::instance();
  if (body) {
    for (const QString& id : k.muscles)
      for (const auto& m : body->muscles())
        if (m->id == id) involved_.push_back(musclePill(*m));
    for (const QString& id : k.bones)
      for (const auto& b : body->bones())
        if (b->id == id)
          involved_.push_back(pillOf(contentName(QStringLiteral("bone:") + b->id, b->name), QStringLiteral("bone"), b->id, kSandBg, kInk));
  }
  if (const StructureCatalog* sc = StructureCatalog::instance())
    for (const QString& id : k.structures)
      if (const Structure* s = sc->byId(id))
        involved_.push_back(pillOf(contentName(s->system + QLatin1Char(':') + s->id, s->name), QStringLiteral("structure"),
                                   s->id, kAmberBg, kAmberText));
  if (body)
    for (const auto& [boneId, name] : k.landmarks)
      for (const auto& b : body->bones())
        if (b->id == boneId)
          if (const LandmarkBone* g = findLandmarkGroup(*b, name))
            landmarks_.push_back(QVariantMap{{QStringLiteral("label"), termName(g->name)},
                                             {QStringLiteral("boneId"), b->id},
                                             {QStringLiteral("landmark"), g->name}});

  const auto section = [&](const QString& title, const QStringList& items) {
    QStringList t;
    for (const QString& s : items) t << i18n.translateText(s);
    sections_.push_back(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("items"), t}});
  };
  section(c->conditionSymptoms(), k.symptoms);
  section(c->conditionCauses(), k.causes);
  section(c->conditionAssessment(), k.assessment);
  section(c->conditionManagement(), k.management);

  const auto exercises = [&](const QStringList& ids, bool stretch, QVariantList& out) {
    if (!body) return;
    for (const QString& id : ids)
      for (const auto& m : body->muscles()) {
        if (m->id != id) continue;
        const auto t = translateTextOrNull(stretch ? m->stretch : m->strengthen);
        if (!t) continue;
        out.push_back(QVariantMap{{QStringLiteral("heading"), muscleName(m->id, m->name).toUpper()},
                                  {QStringLiteral("muscleId"), m->id},
                                  {QStringLiteral("text"), *t}});
      }
  };
  exercises(k.stretch, true, stretch_);
  exercises(k.strengthen, false, strengthen_);
  for (const QString& f : k.redFlags) redFlags_ << i18n.translateText(f);
  reviewNote_ = reviewed(k.pending);
  return true;
}

void ConditionPageState::showIn3d() {
  if (condition_) AtlasFocus::instance().showConditionHighlight(condition_->id);
}

void ConditionPageState::showLandmark(const QString& boneId, const QString& landmarkName) {
  AtlasFocus::instance().showLandmarkGroup(boneId, landmarkName);
}

ContentErrorReport ConditionPageState::report() const {
  if (!condition_) return {};
  return {condition_->name, QStringLiteral("Condition: ") + condition_->name, condition_->id, currentLocaleName(), true};
}

}  // namespace veltrisa
