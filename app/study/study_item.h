#pragma once
// Study items: the muscles, bones, bone landmarks and animal structures that quizzes ask and
// the review schedule keeps cards for. An item holds its content record by reference and is
// known everywhere by its item key (kind, ":", id).
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/shell/enums.h"
#include "app/userdata/review_store.h"
#include "platform/render/math3d.h"

namespace veltrisa {

class ModelController;

// The error of asking an animal item for its body region.
class StudyItemStateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class StudyItem {
 public:
  static StudyItem muscle(const content::Muscle& m);
  static StudyItem bone(const content::Bone& b);
  static StudyItem landmark(const content::LandmarkBone& l);
  static StudyItem animal(const content::AnimalStructure& s);

  StudyKind kind() const { return kind_; }
  // The item id: the record's id; for a landmark its bone's id, "/" and the name's slug.
  const QString& id() const { return id_; }
  const QString& key() const { return key_; }
  QString reviewGroup() const { return reviewGroupOf(key_); }

  // The name in the app's language.
  QString name() const;
  // What a typed answer may match: localized, English and Latin names and the search names
  // (empty entries included; the matcher skips them). None for an animal item.
  QStringList acceptedAnswers() const;
  // The body region; an animal item throws StudyItemStateError.
  Limb limb() const;
  ViewDir viewDir() const;
  // The peel level the quiz sets before asking: the muscle's outermost layer uncovered; 3
  // (bones bare) for the others.
  int peelLevel() const;
  // The model parts that show the item on the model of a region.
  QStringList highlightParts(Limb limb) const;
  // A short explanation shown after an answer.
  QString clue() const;

  const content::Muscle* muscleRecord() const { return muscle_; }
  const content::Bone* boneRecord() const { return bone_; }
  const content::LandmarkBone* landmarkRecord() const { return landmark_; }
  const content::AnimalStructure* animalRecord() const { return animal_; }
  // A landmark's point on the male model (worked out once per item); none for the others.
  const content::LandmarkPoint* modelPoint() const;

  friend bool operator==(const StudyItem& a, const StudyItem& b) { return a.key_ == b.key_; }
  friend bool operator!=(const StudyItem& a, const StudyItem& b) { return !(a == b); }

 private:
  StudyItem() = default;
  StudyKind kind_ = StudyKind::muscle;
  QString id_, key_;
  const content::Muscle* muscle_ = nullptr;
  const content::Bone* bone_ = nullptr;
  const content::LandmarkBone* landmark_ = nullptr;
  const content::AnimalStructure* animal_ = nullptr;
  struct PointCache {
    bool done = false;
    const content::LandmarkPoint* point = nullptr;
  };
  std::shared_ptr<PointCache> point_;
};

inline size_t qHash(const StudyItem& item, size_t seed = 0) { return qHash(item.key(), seed); }

QString studyKindName(StudyKind kind);
// Lower-case words joined by single "-": "Greater tubercle (head)" gives "greater-tubercle-head".
QString landmarkSlug(const QString& name);
ViewDir boneViewDir(const content::Bone& bone);
// Text up to the first full stop, colon or semicolon (Latin or full width), trimmed, first
// letter small in English.
QString animalClue(const QString& text);
QString lowerFirstIfEnglish(const QString& text);
QString lowerIfEnglish(const QString& text);
// The content name of an English term in the current language.
QString studyTermName(const QString& english);
// The landmark's region: that of its model point's part, else its bone's.
Limb landmarkLimb(const content::LandmarkBone& l, const content::LandmarkPoint* point);

// Every landmark of the bones on the male model that has a model point, in catalog order.
std::vector<StudyItem> landmarkStudyItems(const content::BodyCatalog& body);
// The structures of a species that the quiz can show (optionally of one system group).
std::vector<StudyItem> animalStudyItems(const content::AnimalContent& content, const QString& speciesId,
                                        const std::optional<QString>& systemGroup = std::nullopt);
// The system's text before its first "." ("muscular.deep" gives "muscular"), the species'
// own prefix of a system id ("dog.skeletal") left out.
QString animalSystemGroup(const content::AnimalStructure& s);
std::vector<StudyItem> muscleItems(const std::vector<const content::Muscle*>& muscles);
std::vector<StudyItem> boneItems(const std::vector<const content::Bone*>& bones);
// The review candidates: every muscle, every bone on the model, every landmark item.
std::vector<StudyItem> reviewCandidateItems(const content::BodyCatalog& body);
// The daily review list over the review candidates.
std::vector<StudyItem> reviewSessionItems(const ReviewStore& store, const content::BodyCatalog& body);
// The daily review list over any items.
std::vector<StudyItem> sessionItems(const ReviewStore& store, const std::vector<StudyItem>& items,
                                    const std::optional<QString>& groupOverride = std::nullopt);
// The daily review list over a species' structures (all three system groups).
std::vector<StudyItem> animalSessionItems(const ReviewStore& store, const content::AnimalContent& content,
                                          const QString& speciesId);
QStringList keysOf(const std::vector<StudyItem>& items);
int knownAmong(const ReviewStore& store, const std::vector<StudyItem>& items);

// The item of a key of the loaded content, or none (unknown kind or id, animal content not
// loaded).
std::optional<StudyItem> studyItemForKey(const QString& key);
std::vector<StudyItem> studyItemsForKeys(const QStringList& keys);

// The world position of a landmark item's model point on the controller, else none.
std::optional<render::Vec3> landmarkWorldPoint(ModelController* controller, const StudyItem& item);

}  // namespace veltrisa
