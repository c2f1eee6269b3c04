#include "app/content/body_catalog.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa::content {
namespace {

const BodyCatalog*& slot() {
  static const BodyCatalog* published = nullptr;
  return published;
}

ViewDir viewOr(const Json& o, const Where& w) {
  const auto name = optText(o, "view", w);
  if (!name) return ViewDir::anterior;
  return parseEnum<ViewDir>(*name).value_or(ViewDir::anterior);
}

Limb limbOr(const Json& o, const Where& w) {
  const QString key = textOr(o, "limb", QStringLiteral("upper_limb"), w);
  auto limb = limbFromKey(key);
  if (!limb) w.key("limb").fail(QStringLiteral("unknown region key \"") + key + '"');
  return *limb;
}

}  // namespace

int Muscle::minLayer() const {
  if (parts.empty()) return 1;
  int m = INT_MAX;
  for (const ModelPart* p : parts) m = std::min(m, p->layer);
  return m;
}

std::set<Limb> boneLimbs(const Bone& bone) {
  std::set<Limb> out;
  for (const ModelPart* p : bone.parts) out.insert(p->limb);
  return out;
}

Limb boneLimb(const Bone& bone) {
  for (const ModelPart* p : bone.parts)
    if (!p->context && !p->id.startsWith(QStringLiteral("F_"))) return p->limb;
  return bone.parts.empty() ? Limb::upper : bone.parts.front()->limb;
}

const BodyCatalog* BodyCatalog::instance() { return slot(); }
void BodyCatalog::publish(const BodyCatalog* catalog) { slot() = catalog; }

const Movement* BodyCatalog::movementById(const QString& id) const {
  const Movement* found = nullptr;
  for (const auto& m : movements_)
    if (m->id == id) found = m.get();
  return found;
}

std::vector<const Bone*> BodyCatalog::bonesWithLandmarks() const {
  std::vector<const Bone*> out;
  for (const auto& b : bones_)
    if (std::any_of(b->parts.begin(), b->parts.end(),
                    [](const ModelPart* p) { return !p->id.startsWith(QStringLiteral("F_")); }))
      out.push_back(b.get());
  return out;
}

std::vector<const Bone*> BodyCatalog::bonesWithLandmarksIn(Limb limb) const {
  std::vector<const Bone*> out;
  for (const Bone* b : bonesWithLandmarks())
    if (boneLimb(*b) == limb) out.push_back(b);
  return out;
}

std::vector<const Muscle*> BodyCatalog::musclesOfRegion(const QString& regionId) const {
  std::vector<const Muscle*> out;
  for (const auto& m : muscles_)
    if (m->region == regionId) out.push_back(m.get());
  return out;
}

bool isPatternChar(QChar c) { return QStringView(u"\\^$.|?*+()[]{}").contains(c); }
bool isPlainWord(const QString& word) { return !word.isEmpty() && std::none_of(word.begin(), word.end(), isPatternChar); }
bool isWordChar(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')); }

// Whether the word occurs in the text at a word boundary, as "\b(word)" finds it.
bool occursAfterBoundary(const QString& text, const QString& word) {
  const bool startsWithWordChar = isWordChar(word.front());
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
    if ((at > 0 && isWordChar(text[at - 1])) != startsWithWordChar) return true;
  return false;
}

MuscleRegion readMuscleRegion(const Json& o, const Where& w) {
  MuscleRegion r;
  r.id = text(o, "id", w);
  r.name = text(o, "name", w);
  r.limb = limbOr(o, w);
  return r;
}

Muscle readMuscle(const Json& o, const Where& w) {
  Muscle m;
  m.id = text(o, "id", w);
  m.name = text(o, "name", w);
  m.latin = textOr(o, "latin", QString(), w);
  m.region = text(o, "region", w);
  m.view = viewOr(o, w);
  m.match = texts(o, "match", w);
  m.origin = text(o, "origin", w);
  m.insertion = text(o, "insertion", w);
  m.action = text(o, "action", w);
  m.nerve = text(o, "nerve", w);
  m.blood = text(o, "blood", w);
  m.palpation = optText(o, "palpation", w);
  m.clinical = optText(o, "clinical", w);
  m.stretch = optText(o, "stretch", w);
  m.strengthen = optText(o, "strengthen", w);
  return m;
}

Movement readMovement(const Json& o, const Where& w) {
  Movement m;
  m.id = text(o, "id", w);
  m.name = text(o, "name", w);
  m.joint = text(o, "joint", w);
  m.range = text(o, "range", w);
  m.note = optText(o, "note", w);
  m.view = viewOr(o, w);
  m.limb = limbOr(o, w);
  m.prime = texts(o, "prime", w);
  m.synergists = texts(o, "synergists", w);
  m.antagonists = texts(o, "antagonists", w);
  return m;
}

BoneLandmark readBoneLandmark(const Json& o, const Where& w) {
  BoneLandmark l;
  l.name = text(o, "name", w);
  l.note = text(o, "note", w);
  l.latin = textOr(o, "latin", QString(), w);
  l.group = optText(o, "group", w);
  l.muscles = optTexts(o, "muscles", w);
  l.structures = optTexts(o, "structures", w);
  l.pending = isReviewValue(o, "pending");
  const Json point = o["point"];
  l.point = !(point.is_boolean() && !point.boolean());
  return l;
}

Bone readBone(const Json& o, const Where& w) {
  Bone b;
  b.id = text(o, "id", w);
  b.name = text(o, "name", w);
  b.latin = textOr(o, "latin", QString(), w);
  b.match = texts(o, "match", w);
  b.attach = texts(o, "attach", w);
  b.description = text(o, "description", w);
  const Json& landmarks = list(o, "landmarks", w);
  for (std::size_t i = 0; i < landmarks.size(); ++i)
    b.landmarks.push_back(readBoneLandmark(landmarks[i], w.key("landmarks").index(i)));
  b.articulations = texts(o, "articulations", w);
  return b;
}

ModelPart* BodyCatalog::addPart(ModelPart part, bool replace) {
  auto it = partById_.find(part.id);
  if (it != partById_.end()) {
    if (replace) {
      // The record is replaced; the part keeps the region that listed it first.
      const Limb first = (*it)->limb;
      **it = std::move(part);
      (*it)->limb = first;
    }
    return *it;
  }
  partStore_.push_back(std::make_unique<ModelPart>(std::move(part)));
  ModelPart* p = partStore_.back().get();
  partById_.insert(p->id, p);
  partOrder_.push_back(p);
  return p;
}

std::unique_ptr<BodyCatalog> BodyCatalog::readBundle() {
  auto cat = std::make_unique<BodyCatalog>();
  const QString musclesFile = QStringLiteral("content/muscles.json");
  const Json musclesDoc = assetObject(musclesFile);

  // Male descriptions: required, every region.
  for (Limb limb : allMembers<Limb>()) {
    const QString file = maleDescriptionPath(limb);
    const Json d = assetObject(file);
    const Where w(file);
    cat->attribution_ = text(d, "attribution", w);
    for (const QString& note : optTexts(d, "attribution_notes", w))
      if (!cat->attributionNotes_.contains(note)) cat->attributionNotes_ << note;
    ModelPlacement placement;
    const Json& parts = list(d, "parts", w);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      ModelPart* p = cat->addPart(readModelPart(parts[i], limb, w.key("parts").index(i)), true);
      placement.systems.insert(p->system);
    }
    placement.transform = readPlacement(d, w);
    placement.midlineX = readMidline(d, w);
    cat->placements_[limb] = std::move(placement);
  }

  // Female descriptions: a region whose file is missing or undecodable is left out.
  for (Limb limb : allMembers<Limb>()) {
    const QString file = femaleDescriptionPath(limb);
    Json d;
    try {
      d = assetObject(file);
    } catch (const ContentError& e) {
      if (QFile::exists(paths::assetPath(file)))
        log::line(QStringLiteral("Content"), QStringLiteral("female region skipped (") + QString::fromUtf8(e.what()) + ')');
      continue;
    }
    const Where w(file);
    if (!isAbsent(d, "licences")) {
      const Json& licences = object(d, "licences", w);
      if (auto zid = optText(licences, "ZID", w.key("licences"))) cat->femaleLicence_ = *zid;
    }
    ModelPlacement placement;
    const Json& parts = list(d, "parts", w);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Where pw = w.key("parts").index(i);
      const QString id = text(parts[i], "id", pw);
      ModelPart* p = cat->partById_.value(id, nullptr);
      if (!p) p = cat->addPart(readModelPart(parts[i], limb, pw), false);
      placement.systems.insert(p->system);
      placement.partIds.insert(p->id);
    }
    placement.transform = readPlacement(d, w);
    placement.midlineX = readMidline(d, w);
    for (const QString& id : placement.partIds) cat->femalePartIds_.insert(id);
    cat->femalePlacements_[limb] = std::move(placement);
  }

  // The structures catalog, which the non-muscle, non-bone parts link to.
  if (auto err = async::errorOf(loadStructureCatalog())) throw ContentError(err->toStdString());
  const StructureCatalog& structures = structureCatalogOrThrow();

  const Where mw(musclesFile);
  const Json& regions = list(musclesDoc, "regions", mw);
  for (std::size_t i = 0; i < regions.size(); ++i)
    cat->regions_.push_back(std::make_unique<MuscleRegion>(readMuscleRegion(regions[i], mw.key("regions").index(i))));
  const Json& muscles = list(musclesDoc, "muscles", mw);
  for (std::size_t i = 0; i < muscles.size(); ++i) {
    const Where w = mw.key("muscles").index(i);
    auto m = std::make_unique<Muscle>(readMuscle(muscles[i], w));
    auto region = std::find_if(cat->regions_.begin(), cat->regions_.end(),
                               [&](const auto& r) { return r->id == m->region; });
    if (region == cat->regions_.end()) w.key("region").fail(QStringLiteral("no region \"") + m->region + '"');
    m->limb = (*region)->limb;
    cat->muscles_.push_back(std::move(m));
  }
  const Json& movements = list(musclesDoc, "movements", mw);
  for (std::size_t i = 0; i < movements.size(); ++i)
    cat->movements_.push_back(std::make_unique<Movement>(readMovement(movements[i], mw.key("movements").index(i))));

  const QString bonesFile = QStringLiteral("content/bones.json");
  const Json bonesDoc = assetObject(bonesFile);
  const Where bw(bonesFile);
  const Json& bones = list(bonesDoc, "bones", bw);
  for (std::size_t i = 0; i < bones.size(); ++i)
    cat->bones_.push_back(std::make_unique<Bone>(readBone(bones[i], bw.key("bones").index(i))));

  // Muscle parts: a twin already linked decides, else the longest match word among the
  // muscles of the part's own limb.
  std::map<Limb, std::pair<std::vector<Muscle*>, MatchIndex>> musclesOfLimb;
  for (const ModelPart* cp : cat->partOrder_) {
    if (cp->system != BodySystem::muscle || musclesOfLimb.count(cp->limb)) continue;
    std::vector<Muscle*> candidates;
    for (const auto& m : cat->muscles_)
      if (m->limb == cp->limb) candidates.push_back(m.get());
    MatchIndex index(candidates, [](const Muscle* m) -> const QStringList& { return m->match; });
    musclesOfLimb.emplace(cp->limb, std::make_pair(std::move(candidates), std::move(index)));
  }
  for (const ModelPart* cp : cat->partOrder_) {
    if (cp->system != BodySystem::muscle) continue;
    ModelPart* part = cat->partById_.value(cp->id);
    Muscle* found = nullptr;
    if (part->twin)
      if (const ModelPart* twin = cat->partById_.value(*part->twin, nullptr); twin && twin->muscle)
        found = const_cast<Muscle*>(twin->muscle);
    if (!found) {
      const auto& [candidates, index] = musclesOfLimb.at(part->limb);
      const int at = index.find(mirroredPartName(*part));
      if (at >= 0) found = candidates[std::size_t(at)];
    }
    if (found) {
      part->muscle = found;
      found->parts.push_back(part);
    }
  }

  // Bone parts: the longest match word over all bones.
  const MatchIndex boneWords(cat->bones_, [](const std::unique_ptr<Bone>& b) -> const QStringList& { return b->match; });
  for (const ModelPart* cp : cat->partOrder_) {
    if (cp->system != BodySystem::bone) continue;
    ModelPart* part = cat->partById_.value(cp->id);
    const int at = boneWords.find(mirroredPartName(*part));
    if (at >= 0) {
      Bone* bone = cat->bones_[std::size_t(at)].get();
      part->bone = bone;
      bone->parts.push_back(part);
    }
  }

  // Attached muscles: the bone's attachment words in the origin and insertion texts of the
  // muscles of the bone's regions, each word after a word boundary, case ignored. Most words
  // are plain and found by a search; only words that use pattern syntax are compiled.
  std::vector<QString> attachText;
  attachText.reserve(cat->muscles_.size());
  for (const auto& m : cat->muscles_) attachText.push_back((m->origin + ' ' + m->insertion).toLower());
  for (std::size_t i = 0; i < cat->bones_.size(); ++i) {
    Bone& bone = *cat->bones_[i];
    QStringList plain, patterns;
    for (const QString& word : bone.attach) {
      if (isPlainWord(word)) plain << word.toLower();
      else patterns << word;
    }
    if (bone.attach.isEmpty()) patterns << QString();  // "\\b()": every text with a word in it
    std::optional<QRegularExpression> pattern;
    if (!patterns.isEmpty()) {
      pattern.emplace(QStringLiteral("\\b(") + patterns.join(QLatin1Char('|')) + ')', QRegularExpression::CaseInsensitiveOption);
      if (!pattern->isValid())
        bw.key("bones").index(i).key("attach").fail(QStringLiteral("not a valid pattern (") + pattern->errorString() + ')');
    }
    const std::set<Limb> limbs = boneLimbs(bone);
    for (std::size_t k = 0; k < cat->muscles_.size(); ++k) {
      const Muscle& m = *cat->muscles_[k];
      if (!limbs.count(m.limb)) continue;
      const QString& t = attachText[k];
      const bool found = std::any_of(plain.begin(), plain.end(), [&](const QString& w) { return occursAfterBoundary(t, w); }) ||
                         (pattern && pattern->match(t).hasMatch());
      if (found) bone.muscles.push_back(&m);
    }
  }

  for (const auto& b : cat->bones_) cat->boneById_.insert(b->id, b.get());
  for (const auto& m : cat->muscles_) cat->muscleById_.insert(m->id, m.get());
  LandmarkCatalog::PartsById parts;
  for (const ModelPart* p : cat->partOrder_) parts.insert(p->id, p);
  loadLandmarkCatalog(cat->boneById_, parts, cat->muscleById_);

  // Everything else: the structures of the part's system, by name and then by mirrored name.
  for (const ModelPart* cp : cat->partOrder_) {
    if (cp->system == BodySystem::bone || cp->system == BodySystem::muscle) continue;
    ModelPart* part = cat->partById_.value(cp->id);
    const QString key = systemContentKey(part->system);
    const QString lower = part->name.toLower();
    const Structure* s = structures.matchLowerCase(lower, key);
    // Only a left part's name changes when mirrored.
    if (!s && part->side == BodySide::left) s = structures.matchLowerCase(mirroredPartName(*part), key);
    part->structure = s;
  }

  checkStatus(musclesDoc, mw);
  return cat;
}

QFuture<void> loadBodyCatalog() {
  if (BodyCatalog::instance()) return async::ready();
  try {
    BodyCatalog::publish(BodyCatalog::readBundle().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
