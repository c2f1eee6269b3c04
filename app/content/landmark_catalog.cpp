#include "app/content/landmark_catalog.h"

#include <QFile>

#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa::content {
namespace {

const LandmarkCatalog*& slot() {
  static const LandmarkCatalog* published = nullptr;
  return published;
}

// Walks an entry's points: unknown or missing parts skip a point, the index counts them all.
void readPoints(const Json& entry, const Where& w, const LandmarkCatalog::PartsById& parts, LandmarkBone* owner,
                bool female, std::vector<std::unique_ptr<LandmarkPoint>>& out) {
  const Json& points = list(entry, "points", w);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Json& p = points[i];
    const Where pw = w.key("points").index(i);
    if (!p.is_object()) pw.fail(QStringLiteral("expected a point object"));
    const Json partValue = p["part"];
    if (!partValue.is_string()) continue;
    const QString part = partValue.qstr();
    if (!parts.contains(part)) continue;
    auto point = std::make_unique<LandmarkPoint>();
    point->position = vec3(p, "p", pw);
    point->normal = vec3(p, "n", pw);
    point->part = part;
    point->label = optText(p, "label", pw);
    point->index = int(i);
    point->female = female;
    point->owner = owner;
    out.push_back(std::move(point));
  }
}

std::optional<QString> entryText(const Json& e, const char* key) {
  const Json v = e[key];
  if (!v.is_string()) return std::nullopt;
  return v.qstr();
}

}  // namespace

const LandmarkCatalog* LandmarkCatalog::instance() { return slot(); }
void LandmarkCatalog::publish(const LandmarkCatalog* catalog) { slot() = catalog; }
const LandmarkCatalog& LandmarkCatalog::current() {
  static const LandmarkCatalog empty;
  return slot() ? *slot() : empty;
}
const LandmarkCatalog& landmarkCatalog() { return LandmarkCatalog::current(); }

std::vector<const LandmarkBone*> LandmarkCatalog::groupsOf(const QString& boneId) const {
  std::vector<const LandmarkBone*> out;
  auto it = byBone_.find(boneId);
  if (it != byBone_.end())
    for (const auto& l : it->second) out.push_back(l.get());
  return out;
}

std::unique_ptr<LandmarkCatalog> LandmarkCatalog::read(const Json& doc, const BonesById& bones, const PartsById& parts,
                                                       const MusclesById& muscles, const QString& file) {
  Where root(file);
  auto cat = std::make_unique<LandmarkCatalog>();
  cat->muscles_ = muscles;
  const Json& entries = list(doc, "landmarks", root);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& e = entries[i];
    const Where w = root.key("landmarks").index(i);
    if (!e.is_object()) continue;
    auto boneId = entryText(e, "bone");
    auto name = entryText(e, "name");
    if (!boneId || !name) continue;
    const Bone* bone = bones.value(*boneId, nullptr);
    if (!bone) continue;
    const BoneLandmark* named = nullptr;
    for (const auto& l : bone->landmarks)
      if (l.name == *name) {
        named = &l;
        break;
      }
    if (!named) continue;
    auto lm = std::make_unique<LandmarkBone>();
    lm->bone = bone;
    lm->words = texts(e, "words", w);
    lm->rank = int(optNumber(e, "rank", w).value_or(1.0));
    lm->name = named->name;
    lm->note = named->note;
    lm->latin = named->latin;
    lm->muscles = named->muscles;
    lm->structures = named->structures;
    lm->pending = named->pending;
    lm->group = named->group;
    lm->musclesById = &cat->muscles_;
    readPoints(e, w, parts, lm.get(), false, lm->points);
    if (!lm->points.empty()) cat->byBone_[bone->id].push_back(std::move(lm));
  }
  return cat;
}

void LandmarkCatalog::addFemale(const Json& doc, const PartsById& parts, const QString& file) {
  Where root(file);
  const Json& entries = list(doc, "landmarks", root);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& e = entries[i];
    if (!e.is_object()) continue;
    auto boneId = entryText(e, "bone");
    auto name = entryText(e, "name");
    if (!boneId || !name) continue;
    auto it = byBone_.find(*boneId);
    if (it == byBone_.end()) continue;
    LandmarkBone* target = nullptr;
    for (auto& l : it->second)
      if (l->name == *name) {
        target = l.get();
        break;
      }
    if (!target) continue;
    readPoints(e, root.key("landmarks").index(i), parts, target, true, target->femalePoints);
  }
}

LandmarkReading readLandmarkCatalog(const LandmarkCatalog::BonesById& bones, const LandmarkCatalog::PartsById& parts,
                                    const LandmarkCatalog::MusclesById& muscles) {
  const QString file = QStringLiteral("content/landmarks.json");
  LandmarkReading out;
  out.catalog = LandmarkCatalog::read(assetObject(file), bones, parts, muscles, file);
  const QString female = QStringLiteral("content/female_landmarks.json");
  try {
    out.catalog->addFemale(assetObject(female), parts, female);
  } catch (const std::exception& e) {
    // The female points are optional: whatever was added before the failure stays. A file
    // that is there but unreadable is worth a line in the log; a missing one is normal.
    if (QFile::exists(paths::assetPath(female))) out.femaleSkipped = QString::fromUtf8(e.what());
  }
  return out;
}

const LandmarkCatalog& publishLandmarkCatalog(LandmarkReading reading) {
  LandmarkCatalog* cat = reading.catalog.release();
  LandmarkCatalog::publish(cat);
  if (reading.femaleSkipped)
    log::line(QStringLiteral("Content"), QStringLiteral("female landmarks skipped (") + *reading.femaleSkipped + ')');
  return *cat;
}

const LandmarkCatalog& loadLandmarkCatalog(const LandmarkCatalog::BonesById& bones,
                                           const LandmarkCatalog::PartsById& parts,
                                           const LandmarkCatalog::MusclesById& muscles) {
  return publishLandmarkCatalog(readLandmarkCatalog(bones, parts, muscles));
}

}  // namespace veltrisa::content
