#pragma once
// The human muscle and bone content: regions, muscles and joint movements, bones with their
// named landmarks, and the parts and placements of the region model descriptions, linked to
// each other once by the loader and never changed after publication.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/content/content_json.h"
#include "app/content/model_description.h"
#include "app/shell/enums.h"

namespace veltrisa::content {

struct MuscleRegion {
  QString id;
  QString name;
  Limb limb = Limb::upper;
};

struct Muscle {
  QString id;
  QString name;
  QString latin;
  QString region;
  ViewDir view = ViewDir::anterior;
  QStringList match;
  QString origin, insertion, action, nerve, blood;
  std::optional<QString> palpation, clinical, stretch, strengthen;
  std::vector<const ModelPart*> parts;  // filled by the loader
  Limb limb = Limb::upper;              // the limb of its region, set by the loader

  // The muscle's depth: the smallest layer among its parts; 1 without parts.
  int minLayer() const;
  int shallowestLayer() const { return minLayer(); }
  static int countOf(const Muscle& m) { return m.minLayer(); }
};

struct Movement {
  QString id, name, joint, range;
  std::optional<QString> note;
  ViewDir view = ViewDir::anterior;
  Limb limb = Limb::upper;
  QStringList prime, synergists, antagonists;
};

struct BoneLandmark {
  std::optional<QString> group;
  QString latin;
  QStringList muscles;
  QString name;
  QString note;
  bool point = true;
  bool pending = false;
  QStringList structures;
};

struct Bone {
  QString id, name, latin;
  QStringList match;
  QStringList attach;
  QString description;
  std::vector<BoneLandmark> landmarks;
  QStringList articulations;
  std::vector<const ModelPart*> parts;     // filled by the loader
  std::vector<const Muscle*> muscles;      // attached muscles, filled by the loader
};

// The limbs of a bone's parts (empty without parts).
std::set<Limb> boneLimbs(const Bone& bone);
// The limb of the bone's first part that is not a context part and not of the female
// model ("F_" ids), else of its first part, else the upper limb.
Limb boneLimb(const Bone& bone);

class BodyCatalog {
 public:
  static const BodyCatalog* instance();
  static void publish(const BodyCatalog* catalog);

  const std::map<Limb, ModelPlacement>& placements() const { return placements_; }
  const std::map<Limb, ModelPlacement>& femalePlacements() const { return femalePlacements_; }
  const QString& femaleLicence() const { return femaleLicence_; }
  const QString& attribution() const { return attribution_; }
  // Notes that go with the credit for meshes some models add (each once, in reading order).
  const QStringList& attributionNotes() const { return attributionNotes_; }

  // Parts by id, in the order their ids were first read.
  const std::vector<const ModelPart*>& partList() const { return partOrder_; }
  const ModelPart* part(const QString& id) const { return partById_.value(id, nullptr); }
  bool isKnownPart(const QString& id) const { return partById_.contains(id); }

  const std::vector<std::unique_ptr<MuscleRegion>>& regions() const { return regions_; }
  const std::vector<std::unique_ptr<Muscle>>& muscles() const { return muscles_; }
  const std::vector<std::unique_ptr<Movement>>& movements() const { return movements_; }
  const std::vector<std::unique_ptr<Bone>>& bones() const { return bones_; }

  // A later muscle with the same id wins.
  const Muscle* muscleById(const QString& id) const { return muscleById_.value(id, nullptr); }
  const Bone* boneById(const QString& id) const { return boneById_.value(id, nullptr); }
  const Movement* movementById(const QString& id) const;
  const std::set<QString>& femalePartIds() const { return femalePartIds_; }

  // The bones with at least one part of the male model (ids not beginning "F_").
  std::vector<const Bone*> bonesWithLandmarks() const;
  std::vector<const Bone*> bonesWithLandmarksIn(Limb limb) const;
  std::vector<const Bone*> bonesOnModel() const { return bonesWithLandmarks(); }
  std::vector<const Bone*> bonesOnModelIn(Limb limb) const { return bonesWithLandmarksIn(limb); }
  std::vector<const Muscle*> musclesOfRegion(const QString& regionId) const;

  // Reads and links everything from the current bundle; throws ContentError on bad
  // content. Publishes the landmark catalog on the way (not the body catalog itself).
  static std::unique_ptr<BodyCatalog> readBundle();

 private:
  ModelPart* addPart(std::unique_ptr<ModelPart> part, bool replace);

  std::map<Limb, ModelPlacement> placements_;
  std::map<Limb, ModelPlacement> femalePlacements_;
  QString femaleLicence_;
  QString attribution_;
  QStringList attributionNotes_;
  std::vector<std::unique_ptr<ModelPart>> partStore_;
  std::vector<const ModelPart*> partOrder_;
  QHash<QString, const ModelPart*> partById_;  // of the parts in partStore_, shared with the landmarks
  std::vector<std::unique_ptr<MuscleRegion>> regions_;
  std::vector<std::unique_ptr<Muscle>> muscles_;
  std::vector<std::unique_ptr<Movement>> movements_;
  std::vector<std::unique_ptr<Bone>> bones_;
  QHash<QString, const Muscle*> muscleById_;
  QHash<QString, const Bone*> boneById_;
  std::set<QString> femalePartIds_;
};

// Reads, links and publishes the body catalog (and with it the landmark catalog); at once
// when it is already published. Fails with the content error when a required file or key is
// missing or mistyped; nothing is published then.
QFuture<void> loadBodyCatalog();

// Single records, for the loader and the tests.
MuscleRegion readMuscleRegion(const Json& o, const Where& w);
Muscle readMuscle(const Json& o, const Where& w);
Movement readMovement(const Json& o, const Where& w);
Bone readBone(const Json& o, const Where& w);
BoneLandmark readBoneLandmark(const Json& o, const Where& w);

}  // namespace veltrisa::content
