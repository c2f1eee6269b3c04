#pragma once
// Bony landmarks with their exact points on the male and female models, joined to the named
// landmarks of each bone.
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/content/body_catalog.h"
#include "app/content/content_json.h"

namespace veltrisa::content {

struct LandmarkBone;

struct LandmarkPoint {
  int index = 0;  // position in its entry's "points", skipped points counted
  bool female = false;
  const LandmarkBone* owner = nullptr;
  QString part;
  Vec3 position{};
  Vec3 normal{};
  std::optional<QString> label;
};

struct LandmarkBone {
  const Bone* bone = nullptr;
  QString name;
  QString note;
  QStringList words;
  QString latin;
  QStringList muscles;
  QStringList structures;
  const QHash<QString, const Muscle*>* musclesById = nullptr;
  bool pending = false;
  int rank = 1;
  std::optional<QString> group;  // the bone landmark's group, for the reference pages
  std::vector<std::unique_ptr<LandmarkPoint>> points;
  std::vector<std::unique_ptr<LandmarkPoint>> femalePoints;
};

class LandmarkCatalog {
 public:
  using PartsById = QHash<QString, const ModelPart*>;
  using BonesById = QHash<QString, const Bone*>;
  using MusclesById = QHash<QString, const Muscle*>;

  // The published catalog, or an empty one when none is published.
  static const LandmarkCatalog& current();
  static const LandmarkCatalog* instance();
  static void publish(const LandmarkCatalog* catalog);

  static std::unique_ptr<LandmarkCatalog> read(const Json& doc, const BonesById& bones, const PartsById& parts,
                                               const MusclesById& muscles,
                                               const QString& file = QStringLiteral("landmarks.json"));
  // Appends the female points; throws on a bad entry, keeping what was appended before it.
  void addFemale(const Json& doc, const PartsById& parts, const QString& file = QStringLiteral("female_landmarks.json"));

  // The landmarks of a bone in file order (empty when it has none).
  std::vector<const LandmarkBone*> groupsOf(const Bone& bone) const { return groupsOf(bone.id); }
  std::vector<const LandmarkBone*> groupsOf(const QString& boneId) const;
  const std::map<QString, std::vector<std::unique_ptr<LandmarkBone>>>& byBone() const { return byBone_; }

 private:
  std::map<QString, std::vector<std::unique_ptr<LandmarkBone>>> byBone_;
  MusclesById muscles_;
};

const LandmarkCatalog& landmarkCatalog();

// Reads landmarks.json, publishes the catalog at once, then adds the female points from
// female_landmarks.json, ignoring any failure of that file. Throws on a bad landmarks.json.
const LandmarkCatalog& loadLandmarkCatalog(const LandmarkCatalog::BonesById& bones,
                                           const LandmarkCatalog::PartsById& parts,
                                           const LandmarkCatalog::MusclesById& muscles);

// The same reading without publishing or logging, for a loader that publishes later: the
// catalog, and why the female points were left out (none when they were not).
struct LandmarkReading {
  std::unique_ptr<LandmarkCatalog> catalog;
  std::optional<QString> femaleSkipped;
};
LandmarkReading readLandmarkCatalog(const LandmarkCatalog::BonesById& bones, const LandmarkCatalog::PartsById& parts,
                                    const LandmarkCatalog::MusclesById& muscles);
// Publishes what readLandmarkCatalog read and logs a skipped female file.
const LandmarkCatalog& publishLandmarkCatalog(LandmarkReading reading);

}  // namespace veltrisa::content
