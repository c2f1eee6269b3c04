#include "app/content/body_catalog.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

#include "app/content/landmark_catalog.h"
#include "app/content/parallel.h"
#include "app/content/structure_catalog.h"
#include "app/content/catalog_builds.h"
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

ModelPart* BodyCatalog::addPart(std::unique_ptr<ModelPart> part, bool replace) {
  auto it = partById_.constFind(part->id);
  if (it != partById_.cend()) {
    // Every part the index names is one of partStore_'s own.
    ModelPart* known = const_cast<ModelPart*>(*it);
    if (replace) {
      // The record is replaced; the part keeps the region that listed it first.
      const Limb first = known->limb;
      *known = std::move(*part);
      known->limb = first;
    }
    return known;
  }
  partStore_.push_back(std::move(part));
  ModelPart* p = partStore_.back().get();
  partById_.insert(p->id, p);
  partOrder_.push_back(p);
  return p;
}

namespace {

// Parts, muscle-to-part links and the like are read and matched in chunks of this many on
// worker threads.
constexpr std::size_t kChunk = 128;
// Muscle records are longer.
constexpr std::size_t kMuscleChunk = 24;

// A male region description as read on a worker, merged into the catalog in region order.
struct RegionReading {
  Limb limb = Limb::upper;
  QString file;
  Json doc;
  Json partList;
  QString attribution;
  QStringList notes;
  std::vector<std::unique_ptr<ModelPart>> parts;
  Matrix4 transform = identityMatrix();
  double midlineX = 0;
};

}  // namespace

std::unique_ptr<BodyCatalog> BodyCatalog::readBundle() {
  auto cat = std::make_unique<BodyCatalog>();
  const QString musclesFile = QStringLiteral("content/muscles.json");
  const QString bonesFile = QStringLiteral("content/bones.json");
  const Where mw(musclesFile);
  const Where bw(bonesFile);

  // The files are parsed, and their records read, side by side; the failures are rethrown
  // below in the order the files are merged, so a bad bundle gives the error it always gave.
  std::vector<RegionReading> male;
  for (Limb limb : allMembers<Limb>()) {
    male.emplace_back();
    male.back().limb = limb;
    male.back().file = maleDescriptionPath(limb);
  }
  // Each file's records are read by the job that parsed it (a region's parts in chunks on
  // the pool), so no file waits for the others to be parsed. A failure while reading the
  // records is kept apart from the parse's, to be rethrown where it always was.
  Json musclesDoc, bonesDoc;
  std::exception_ptr musclesFailed, bonesFailed;
  std::map<Limb, std::pair<std::vector<Muscle*>, MatchIndex>> musclesOfLimb;
  MatchIndex boneWords;
  Jobs jobs;
  const std::size_t musclesParsed = jobs.add([&] {
    musclesDoc = assetObject(musclesFile);
    try {
      const Json& regions = list(musclesDoc, "regions", mw);
      for (std::size_t i = 0; i < regions.size(); ++i)
        cat->regions_.push_back(std::make_unique<MuscleRegion>(readMuscleRegion(regions[i], mw.key("regions").index(i))));
      // The muscles in chunks; the lowest failing index gives the error.
      const Json& muscles = list(musclesDoc, "muscles", mw);
      cat->muscles_.resize(muscles.size());
      parallelFor(muscles.size(), kMuscleChunk, [&](std::size_t i) {
        const Where w = mw.key("muscles").index(i);
        auto m = std::make_unique<Muscle>(readMuscle(muscles[i], w));
        auto region = std::find_if(cat->regions_.begin(), cat->regions_.end(),
                                   [&](const auto& r) { return r->id == m->region; });
        if (region == cat->regions_.end()) w.key("region").fail(QStringLiteral("no region \"") + m->region + '"');
        m->limb = (*region)->limb;
        cat->muscles_[i] = std::move(m);
      });
      const Json& movements = list(musclesDoc, "movements", mw);
      for (std::size_t i = 0; i < movements.size(); ++i)
        cat->movements_.push_back(std::make_unique<Movement>(readMovement(movements[i], mw.key("movements").index(i))));
      // The match words of each limb's muscles, for the muscle parts below.
      for (Limb limb : allMembers<Limb>()) {
        std::vector<Muscle*> candidates;
        for (const auto& m : cat->muscles_)
          if (m->limb == limb) candidates.push_back(m.get());
        MatchIndex index(candidates, [](const Muscle* m) -> const QStringList& { return m->match; });
        musclesOfLimb.emplace(limb, std::make_pair(std::move(candidates), std::move(index)));
      }
    } catch (...) {
      musclesFailed = std::current_exception();
    }
  });
  std::vector<std::size_t> maleParsed;
  for (RegionReading& r : male)
    maleParsed.push_back(jobs.add([&r] {
      r.doc = assetObject(r.file);
      const Where w(r.file);
      r.attribution = text(r.doc, "attribution", w);
      r.notes = optTexts(r.doc, "attribution_notes", w);
      r.partList = list(r.doc, "parts", w);
      r.parts.resize(r.partList.size());
      parallelFor(r.parts.size(), kChunk, [&r, &w](std::size_t i) {
        r.parts[i] = std::make_unique<ModelPart>(readModelPart(r.partList[i], r.limb, w.key("parts").index(i)));
      });
      r.transform = readPlacement(r.doc, w);
      r.midlineX = readMidline(r.doc, w);
    }));
  const std::size_t bonesParsed = jobs.add([&] {
    bonesDoc = assetObject(bonesFile);
    try {
      const Json& bones = list(bonesDoc, "bones", bw);
      cat->bones_.reserve(bones.size());
      for (std::size_t i = 0; i < bones.size(); ++i)
        cat->bones_.push_back(std::make_unique<Bone>(readBone(bones[i], bw.key("bones").index(i))));
      boneWords = MatchIndex(cat->bones_, [](const std::unique_ptr<Bone>& b) -> const QStringList& { return b->match; });
    } catch (...) {
      bonesFailed = std::current_exception();
    }
  });
  jobs.run();
  const auto rethrowIf = [](const std::exception_ptr& failure) {
    if (failure) std::rethrow_exception(failure);
  };

  // Male descriptions: required, every region.
  jobs.rethrow(musclesParsed);
  std::size_t partCount = 0;
  for (const RegionReading& r : male) partCount += r.parts.size();
  cat->partStore_.reserve(partCount);
  cat->partOrder_.reserve(partCount);
  cat->partById_.reserve(qsizetype(partCount));
  for (std::size_t f = 0; f < male.size(); ++f) {
    RegionReading& r = male[f];
    jobs.rethrow(maleParsed[f]);
    cat->attribution_ = r.attribution;
    for (const QString& note : r.notes)
      if (!cat->attributionNotes_.contains(note)) cat->attributionNotes_ << note;
    ModelPlacement placement;
    for (auto& part : r.parts) placement.systems.insert(cat->addPart(std::move(part), true)->system);
    placement.transform = r.transform;
    placement.midlineX = r.midlineX;
    cat->placements_[r.limb] = std::move(placement);
  }
  male.clear();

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
      const ModelPart* p = cat->partById_.value(id, nullptr);
      if (!p) p = cat->addPart(std::make_unique<ModelPart>(readModelPart(parts[i], limb, pw)), false);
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

  rethrowIf(musclesFailed);
  jobs.rethrow(bonesParsed);
  rethrowIf(bonesFailed);

  std::vector<ModelPart*> muscleParts, boneParts, otherParts;
  for (const auto& p : cat->partStore_) {
    if (p->system == BodySystem::muscle) muscleParts.push_back(p.get());
    else if (p->system == BodySystem::bone) boneParts.push_back(p.get());
    else otherParts.push_back(p.get());
  }

  // Muscle parts: a twin already linked decides, else the longest match word among the
  // muscles of the part's own limb. The words are looked up side by side (with the bone
  // parts' words, the structures of the remaining parts and the attachment texts of the
  // muscles, used below), the twins then followed in part order.
  std::vector<int> muscleWord(muscleParts.size()), boneWord(boneParts.size());
  std::vector<QString> attachText(cat->muscles_.size());
  jobs.addEach(muscleParts.size(), kChunk, [&](std::size_t i) {
    const ModelPart& part = *muscleParts[i];
    muscleWord[i] = musclesOfLimb.at(part.limb).second.find(mirroredPartName(part));
  });
  jobs.addEach(boneParts.size(), kChunk, [&](std::size_t i) { boneWord[i] = boneWords.find(mirroredPartName(*boneParts[i])); });
  // Everything else: the structures of the part's system, by name and then by mirrored name.
  jobs.addEach(otherParts.size(), kChunk, [&](std::size_t i) {
    ModelPart* part = otherParts[i];
    const QString key = systemContentKey(part->system);
    const Structure* s = structures.matchLowerCase(part->name.toLower(), key);
    // Only a left part's name changes when mirrored.
    if (!s && part->side == BodySide::left) s = structures.matchLowerCase(mirroredPartName(*part), key);
    part->structure = s;
  });
  jobs.addEach(cat->muscles_.size(), kChunk, [&](std::size_t k) {
    attachText[k] = (cat->muscles_[k]->origin + ' ' + cat->muscles_[k]->insertion).toLower();
  });
  jobs.run();
  for (std::size_t i = 0; i < muscleParts.size(); ++i) {
    ModelPart* part = muscleParts[i];
    Muscle* found = nullptr;
    if (part->twin)
      if (const ModelPart* twin = cat->partById_.value(*part->twin, nullptr); twin && twin->muscle)
        found = const_cast<Muscle*>(twin->muscle);
    if (!found && muscleWord[i] >= 0) found = musclesOfLimb.at(part->limb).first[std::size_t(muscleWord[i])];
    if (found) {
      part->muscle = found;
      found->parts.push_back(part);
    }
  }

  // Bone parts: the longest match word over all bones.
  for (std::size_t i = 0; i < boneParts.size(); ++i) {
    if (boneWord[i] < 0) continue;
    Bone* bone = cat->bones_[std::size_t(boneWord[i])].get();
    boneParts[i]->bone = bone;
    bone->parts.push_back(boneParts[i]);
  }

  cat->boneById_.reserve(qsizetype(cat->bones_.size()));
  for (const auto& b : cat->bones_) cat->boneById_.insert(b->id, b.get());
  cat->muscleById_.reserve(qsizetype(cat->muscles_.size()));
  for (const auto& m : cat->muscles_) cat->muscleById_.insert(m->id, m.get());

  // Two independent steps side by side: attached muscles (each bone's own list) and the
  // landmarks (read, published below).
  // Attached muscles: the bone's attachment words in the origin and insertion texts of the
  // muscles of the bone's regions, each word after a word boundary, case ignored. Most words
  // are plain and found by a search; only words that use pattern syntax are compiled.
  const std::vector<std::size_t> attached = jobs.addEach(cat->bones_.size(), 8, [&](std::size_t i) {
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
  });
  LandmarkReading landmarks;
  const std::size_t landmarksRead = jobs.add([&] {
    landmarks = readLandmarkCatalog(cat->boneById_, cat->partById_, cat->muscleById_);
  });
  jobs.run();
  jobs.rethrow(attached);
  jobs.rethrow(landmarksRead);
  publishLandmarkCatalog(std::move(landmarks));

  checkStatus(musclesDoc, mw);
  return cat;
}

QFuture<void> loadBodyCatalog() {
  if (BodyCatalog::instance()) return async::ready();
  // The catalogs each read from one file are built meanwhile; the structures are linked below.
  startCatalogBuilds();
  try {
    BodyCatalog::publish(BodyCatalog::readBundle().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
