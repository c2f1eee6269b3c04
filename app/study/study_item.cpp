#include "app/study/study_item.h"

#include <QRegularExpression>
#include <map>

#include "app/userdata/body_sex_store.h"
#include "app/shell/content_i18n.h"
#include "app/content/display_names.h"
#include "app/viewer/model_controller.h"

namespace veltrisa {

using content::AnimalStructure;
using content::Bone;
using content::LandmarkBone;
using content::LandmarkPoint;
using content::Muscle;

namespace {

QString keyOf(StudyKind kind, const QString& id) { return studyKindName(kind) + QLatin1Char(':') + id; }

bool contentIsEnglish() { return ContentI18n::instance().lang() == QLatin1String("en"); }

const content::ModelPart* catalogPart(const QString& id) {
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  return body ? body->part(id) : nullptr;
}

}  // namespace

QString studyKindName(StudyKind kind) {
  switch (kind) {
    case StudyKind::muscle: return QStringLiteral("muscle");
    case StudyKind::bone: return QStringLiteral("bone");
    case StudyKind::animal: return QStringLiteral("animal");
    case StudyKind::landmark: return QStringLiteral("landmark");
  }
  return QStringLiteral("muscle");
}

QString landmarkSlug(const QString& name) {
  static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
  static const QRegularExpression ends(QStringLiteral("^-|-$"));
  QString s = name.toLower();
  s.replace(runs, QStringLiteral("-"));
  s.replace(ends, QString());
  return s;
}

ViewDir boneViewDir(const Bone& bone) {
  static const std::map<QString, ViewDir> table{
      {QStringLiteral("scapula"), ViewDir::posterior},
      {QStringLiteral("fibula"), ViewDir::lateral},
      {QStringLiteral("calcaneus"), ViewDir::lateral},
      {QStringLiteral("talus"), ViewDir::medial},
      {QStringLiteral("thoracic_vertebrae"), ViewDir::posterior},
      {QStringLiteral("lumbar_vertebrae"), ViewDir::posterior},
      {QStringLiteral("sacrum"), ViewDir::posterior},
      {QStringLiteral("parietal_bone"), ViewDir::lateral},
      {QStringLiteral("temporal_bone"), ViewDir::lateral},
      {QStringLiteral("occipital_bone"), ViewDir::posterior},
      {QStringLiteral("sphenoid_bone"), ViewDir::lateral},
      {QStringLiteral("zygomatic_bone"), ViewDir::lateral},
      {QStringLiteral("atlas"), ViewDir::posterior},
      {QStringLiteral("axis"), ViewDir::posterior},
      {QStringLiteral("cervical_vertebrae"), ViewDir::posterior},
  };
  auto it = table.find(bone.id);
  return it == table.end() ? ViewDir::anterior : it->second;
}

QString lowerFirstIfEnglish(const QString& text) {
  if (!contentIsEnglish() || text.isEmpty()) return text;
  // The first character as a whole code point.
  const qsizetype n = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(n).toLower() + text.mid(n);
}

QString lowerIfEnglish(const QString& text) { return contentIsEnglish() ? text.toLower() : text; }

QString animalClue(const QString& text) {
  static const QRegularExpression stop(QStringLiteral("[.:;。：；]\\s?"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  const auto m = stop.match(text);
  const QString cut = m.hasMatch() ? text.left(m.capturedStart()) : text;
  return lowerFirstIfEnglish(cut.trimmed());
}

QString studyTermName(const QString& english) { return ContentI18n::instance().name(QString(), english); }

Limb landmarkLimb(const LandmarkBone& l, const LandmarkPoint* point) {
  if (point)
    if (const content::ModelPart* p = catalogPart(point->part)) return p->limb;
  return l.bone ? content::boneLimb(*l.bone) : Limb::upper;
}

// --- items ---

StudyItem StudyItem::muscle(const Muscle& m) {
  StudyItem i;
  i.kind_ = StudyKind::muscle;
  i.muscle_ = &m;
  i.id_ = m.id;
  i.key_ = keyOf(i.kind_, i.id_);
  return i;
}

StudyItem StudyItem::bone(const Bone& b) {
  StudyItem i;
  i.kind_ = StudyKind::bone;
  i.bone_ = &b;
  i.id_ = b.id;
  i.key_ = keyOf(i.kind_, i.id_);
  return i;
}

StudyItem StudyItem::landmark(const LandmarkBone& l) {
  StudyItem i;
  i.kind_ = StudyKind::landmark;
  i.landmark_ = &l;
  i.id_ = (l.bone ? l.bone->id : QString()) + QLatin1Char('/') + landmarkSlug(l.name);
  i.key_ = keyOf(i.kind_, i.id_);
  i.point_ = std::make_shared<PointCache>();
  return i;
}

StudyItem StudyItem::animal(const AnimalStructure& s) {
  StudyItem i;
  i.kind_ = StudyKind::animal;
  i.animal_ = &s;
  i.id_ = s.id;
  i.key_ = keyOf(i.kind_, i.id_);
  return i;
}

const LandmarkPoint* StudyItem::modelPoint() const {
  if (!landmark_ || !point_) return nullptr;
  if (point_->done) return point_->point;
  point_->done = true;
  std::vector<const LandmarkPoint*> known;
  for (const auto& p : landmark_->points)
    if (catalogPart(p->part)) known.push_back(p.get());
  const Limb limb = landmark_->bone ? content::boneLimb(*landmark_->bone) : Limb::upper;
  const LandmarkPoint* inLimb = nullptr;
  for (const LandmarkPoint* p : known) {
    const content::ModelPart* part = catalogPart(p->part);
    if (part->limb != limb) continue;
    if (part->side != BodySide::left) {
      point_->point = p;
      return p;
    }
    if (!inLimb) inLimb = p;
  }
  point_->point = inLimb ? inLimb : (known.empty() ? nullptr : known.front());
  return point_->point;
}

QString StudyItem::name() const {
  switch (kind_) {
    case StudyKind::muscle: return muscleName(muscle_->id, muscle_->name);
    case StudyKind::bone: return boneName(bone_->id, bone_->name);
    case StudyKind::landmark: return studyTermName(landmark_->name);
    case StudyKind::animal: return studyTermName(animal_->title);
  }
  return {};
}

QStringList StudyItem::acceptedAnswers() const {
  QStringList out;
  switch (kind_) {
    case StudyKind::muscle:
      out << name() << muscle_->name << muscle_->latin
          << ContentI18n::instance().searchNames(QStringLiteral("muscle:") + muscle_->id);
      break;
    case StudyKind::bone:
      out << name() << bone_->name << bone_->latin
          << ContentI18n::instance().searchNames(QStringLiteral("bone:") + bone_->id);
      break;
    case StudyKind::landmark: {
      out << studyTermName(landmark_->name) << landmark_->name << landmark_->latin;
      const LandmarkPoint* p = modelPoint();
      if (p && p->label && !p->label->isEmpty()) out << studyTermName(*p->label) << *p->label;
      break;
    }
    case StudyKind::animal: break;
  }
  return out;
}

Limb StudyItem::limb() const {
  switch (kind_) {
    case StudyKind::muscle: return muscle_->limb;
    case StudyKind::bone: return content::boneLimb(*bone_);
    case StudyKind::landmark: return landmarkLimb(*landmark_, modelPoint());
    case StudyKind::animal: break;
  }
  throw StudyItemStateError("animal item in a human quiz");
}

ViewDir StudyItem::viewDir() const {
  switch (kind_) {
    case StudyKind::muscle: return muscle_->view;
    case StudyKind::bone: return boneViewDir(*bone_);
    case StudyKind::landmark: return landmark_->bone ? boneViewDir(*landmark_->bone) : ViewDir::anterior;
    case StudyKind::animal: break;
  }
  return ViewDir::anterior;
}

int StudyItem::peelLevel() const {
  if (kind_ == StudyKind::muscle) return muscle_->minLayer() - 1;
  return 3;
}

QStringList StudyItem::highlightParts(Limb limb) const {
  QStringList out;
  if (kind_ == StudyKind::muscle) {
    for (const content::ModelPart* p : muscle_->parts) out << p->id;
  } else if (kind_ == StudyKind::bone) {
    for (const content::ModelPart* p : bone_->parts)
      if (p->limb == limb) out << p->id;
  }
  return out;
}

QString StudyItem::clue() const {
  switch (kind_) {
    case StudyKind::muscle: {
      const QString action = studyTermName(muscle_->action);
      const qsizetype semi = action.indexOf(QLatin1Char(';'));
      return lowerFirstIfEnglish(semi < 0 ? action : action.left(semi));
    }
    case StudyKind::bone: return animalClue(ContentI18n::instance().translateText(bone_->description));
    case StudyKind::landmark: {
      QString s = landmark_->bone ? boneName(landmark_->bone->id, landmark_->bone->name) : QString();
      const QString note = ContentI18n::instance().translateText(landmark_->note);
      if (!note.isEmpty()) s += QStringLiteral(": ") + animalClue(note);
      return s;
    }
    case StudyKind::animal: break;
  }
  return {};
}

// --- lists ---

std::vector<StudyItem> landmarkStudyItems(const content::BodyCatalog& body) {
  std::vector<StudyItem> out;
  const content::LandmarkCatalog& lm = content::landmarkCatalog();
  for (const Bone* b : body.bonesOnModel())
    for (const LandmarkBone* l : lm.groupsOf(b->id)) {
      StudyItem item = StudyItem::landmark(*l);
      if (item.modelPoint()) out.push_back(std::move(item));
    }
  return out;
}

QString animalSystemGroup(const AnimalStructure& s) {
  // The bundle names a structure's system by the species' system id ("dog.skeletal"):
  // the species in front is not part of the group.
  QString system = s.system;
  if (system.startsWith(s.species + QLatin1Char('.'))) system = system.mid(s.species.size() + 1);
  const qsizetype dot = system.indexOf(QLatin1Char('.'));
  return dot < 0 ? system : system.left(dot);
}

std::vector<StudyItem> animalStudyItems(const content::AnimalContent& content, const QString& speciesId,
                                        const std::optional<QString>& systemGroup) {
  static const QStringList groups{QStringLiteral("muscular"), QStringLiteral("visceral"), QStringLiteral("skeletal")};
  std::vector<StudyItem> out;
  const SchoolModeStore& school = SchoolModeStore::instance();
  for (const AnimalStructure& s : content.structures()) {
    if (s.species != speciesId || !s.shown || s.meshes.isEmpty()) continue;
    if (school.enabled() && school.hidesStructure(s.id)) continue;
    const QString g = animalSystemGroup(s);
    if (systemGroup ? g != *systemGroup : !groups.contains(g)) continue;
    out.push_back(StudyItem::animal(s));
  }
  return out;
}

std::vector<StudyItem> muscleItems(const std::vector<const Muscle*>& muscles) {
  std::vector<StudyItem> out;
  out.reserve(muscles.size());
  for (const Muscle* m : muscles) out.push_back(StudyItem::muscle(*m));
  return out;
}

std::vector<StudyItem> boneItems(const std::vector<const Bone*>& bones) {
  std::vector<StudyItem> out;
  out.reserve(bones.size());
  for (const Bone* b : bones) out.push_back(StudyItem::bone(*b));
  return out;
}

std::vector<StudyItem> reviewCandidateItems(const content::BodyCatalog& body) {
  std::vector<StudyItem> out;
  for (const auto& m : body.muscles()) out.push_back(StudyItem::muscle(*m));
  for (const Bone* b : body.bonesOnModel()) out.push_back(StudyItem::bone(*b));
  for (StudyItem& l : landmarkStudyItems(body)) out.push_back(std::move(l));
  return out;
}

QStringList keysOf(const std::vector<StudyItem>& items) {
  QStringList out;
  out.reserve(qsizetype(items.size()));
  for (const StudyItem& i : items) out << i.key();
  return out;
}

std::vector<StudyItem> sessionItems(const ReviewStore& store, const std::vector<StudyItem>& items,
                                    const std::optional<QString>& groupOverride) {
  std::vector<StudyItem> out;
  for (std::size_t i : store.sessionPositions(keysOf(items), groupOverride)) out.push_back(items[i]);
  return out;
}

std::vector<StudyItem> reviewSessionItems(const ReviewStore& store, const content::BodyCatalog& body) {
  return sessionItems(store, reviewCandidateItems(body));
}

std::vector<StudyItem> animalSessionItems(const ReviewStore& store, const content::AnimalContent& content,
                                          const QString& speciesId) {
  return sessionItems(store, animalStudyItems(content, speciesId));
}

int knownAmong(const ReviewStore& store, const std::vector<StudyItem>& items) {
  return store.knownAmong(keysOf(items));
}

std::optional<StudyItem> studyItemForKey(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  const QString kind = colon < 0 ? QStringLiteral("muscle") : key.left(colon);
  const QString id = colon < 0 ? key : key.mid(colon + 1);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (kind == QLatin1String("muscle")) {
    if (body)
      if (const Muscle* m = body->muscleById(id)) return StudyItem::muscle(*m);
  } else if (kind == QLatin1String("bone")) {
    if (body)
      if (const Bone* b = body->boneById(id)) return StudyItem::bone(*b);
  } else if (kind == QLatin1String("landmark")) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash > 0)
      for (const LandmarkBone* l : content::landmarkCatalog().groupsOf(id.left(slash)))
        if (landmarkSlug(l->name) == id.mid(slash + 1)) return StudyItem::landmark(*l);
  } else if (kind == QLatin1String("animal")) {
    if (const content::AnimalContent* a = content::AnimalContent::loaded())
      if (const AnimalStructure* s = a->structureById(id)) return StudyItem::animal(*s);
  }
  return std::nullopt;
}

std::vector<StudyItem> studyItemsForKeys(const QStringList& keys) {
  std::vector<StudyItem> out;
  for (const QString& k : keys)
    if (auto i = studyItemForKey(k)) out.push_back(std::move(*i));
  return out;
}

std::optional<render::Vec3> landmarkWorldPoint(ModelController* controller, const StudyItem& item) {
  if (!controller || item.kind() != StudyKind::landmark) return std::nullopt;
  const LandmarkPoint* p = item.modelPoint();
  if (!p) return std::nullopt;
  const content::ModelPart* part = catalogPart(p->part);
  if (!part) return std::nullopt;
  try {
    return controller->partWorldPoint(part->limb, render::Vec3{p->position[0], p->position[1], p->position[2]});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace veltrisa
