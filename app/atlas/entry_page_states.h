#pragma once
// The states of the reference pages of one entry: a muscle, a bone, a structure, a landmark
// and a condition. Each is made by its QML page with the route's item id.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/atlas/reference_page_state.h"

namespace veltrisa {

namespace content {
struct Muscle;
struct Bone;
struct Structure;
struct Condition;
struct LandmarkBone;
struct LandmarkPoint;
}  // namespace content

class MusclePageState : public ReferencePageState {
  Q_OBJECT
  QML_ELEMENT
  // 0 Overview, 1 Exercise, 2 Clinical, 3 Notes.
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
  Q_PROPERTY(QString partsLine READ partsLine NOTIFY changed)
  Q_PROPERTY(QVariantList overviewRows READ overviewRows NOTIFY changed)
  Q_PROPERTY(QVariantList exerciseRows READ exerciseRows NOTIFY changed)
  Q_PROPERTY(QVariantList movements READ movements NOTIFY changed)
  Q_PROPERTY(QVariantList clinicalRows READ clinicalRows NOTIFY changed)
  Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY changed)
  Q_PROPERTY(bool hasParts READ hasParts NOTIFY changed)
  Q_PROPERTY(bool quizAvailable READ quizAvailable NOTIFY changed)
 public:
  using ReferencePageState::ReferencePageState;
  int tab() const { return tab_; }
  void setTab(int tab);
  QStringList tabLabels() const;
  QString partsLine() const { return partsLine_; }
  QVariantList overviewRows() const { return overview_; }
  QVariantList exerciseRows() const { return exercise_; }
  QVariantList movements() const { return movements_; }
  QVariantList clinicalRows() const { return clinical_; }
  QString reviewLine() const { return reviewLine_; }
  bool hasParts() const { return hasParts_; }
  const content::Muscle* muscle() const { return muscle_; }
  // The quiz route is mounted and the muscle is on the model.
  bool quizAvailable() const;
  // The keys of a short quiz on the muscle: the muscle first, then up to four other muscles
  // of its region in catalog order; only muscles the model draws can be asked.
  QStringList quizItemKeys() const;

  Q_INVOKABLE void showIn3d(bool isolate);
  // Opens the human quiz in name mode over quizItemKeys(), titled with the muscle's name.
  Q_INVOKABLE void startQuiz();
  ContentErrorReport report() const override;

 signals:
  void tabChanged();

 protected:
  bool rebuild() override;

 private:
  const content::Muscle* muscle_ = nullptr;
  int tab_ = 0;
  QString partsLine_, reviewLine_;
  QVariantList overview_, exercise_, movements_, clinical_;
  bool hasParts_ = false;
};

class BonePageState : public ReferencePageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString description READ description NOTIFY changed)
  // Rows without a group: [{name, latin, note, landmark}] (landmark: the English name to
  // show on the model, empty when the model has no such landmark).
  Q_PROPERTY(QVariantList ungroupedLandmarks READ ungroupedLandmarks NOTIFY changed)
  // [{title, countLine, rows}]
  Q_PROPERTY(QVariantList landmarkGroups READ landmarkGroups NOTIFY changed)
  Q_PROPERTY(QString pendingLandmarksNote READ pendingLandmarksNote NOTIFY changed)
  Q_PROPERTY(QStringList articulations READ articulations NOTIFY changed)
  Q_PROPERTY(QString musclesHeading READ musclesHeading NOTIFY changed)
  Q_PROPERTY(QVariantList musclePills READ musclePills NOTIFY changed)
  Q_PROPERTY(bool hasLandmarksOnModel READ hasLandmarksOnModel NOTIFY changed)
 public:
  using ReferencePageState::ReferencePageState;
  bool canBookmark() const override { return false; }
  QString description() const { return description_; }
  QVariantList ungroupedLandmarks() const { return ungrouped_; }
  QVariantList landmarkGroups() const { return groups_; }
  QString pendingLandmarksNote() const { return pendingNote_; }
  QStringList articulations() const { return articulations_; }
  QString musclesHeading() const { return musclesHeading_; }
  QVariantList musclePills() const { return musclePills_; }
  bool hasLandmarksOnModel() const { return hasLandmarksOnModel_; }

  Q_INVOKABLE void showIn3d(bool isolate);
  Q_INVOKABLE void showLandmarkOnModel(const QString& landmarkName);
  ContentErrorReport report() const override;

 protected:
  bool rebuild() override;

 private:
  const content::Bone* bone_ = nullptr;
  QString description_, pendingNote_, musclesHeading_;
  QVariantList ungrouped_, groups_, musclePills_;
  QStringList articulations_;
  bool hasLandmarksOnModel_ = false;
};

class StructurePageState : public ReferencePageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString visibilityNote READ visibilityNote NOTIFY changed)
  Q_PROPERTY(bool canTraceBranches READ canTraceBranches NOTIFY changed)
  Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
  Q_PROPERTY(QString clinical READ clinical NOTIFY changed)
 public:
  using ReferencePageState::ReferencePageState;
  QString summary() const { return summary_; }
  QString visibilityNote() const { return visibilityNote_; }
  bool canTraceBranches() const { return canTrace_; }
  QVariantList facts() const { return facts_; }
  QString clinical() const { return clinical_; }

  Q_INVOKABLE void traceBranches();
  ContentErrorReport report() const override;

 protected:
  bool rebuild() override;

 private:
  const content::Structure* structure_ = nullptr;
  QString summary_, visibilityNote_, clinical_;
  QVariantList facts_;
  bool canTrace_ = false;
};

// The landmark sheet: the item id is a landmark point's key, or "<bone id>/<landmark name>"
// for the landmark's first point.
class LandmarkPageState : public ReferencePageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nameLine READ nameLine NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString musclesHeading READ musclesHeading NOTIFY changed)
  Q_PROPERTY(QVariantList musclePills READ musclePills NOTIFY changed)
  Q_PROPERTY(QString structuresHeading READ structuresHeading NOTIFY changed)
  Q_PROPERTY(QVariantList structurePills READ structurePills NOTIFY changed)
  Q_PROPERTY(QString pendingNote READ pendingNote NOTIFY changed)
  Q_PROPERTY(QString boneButton READ boneButton NOTIFY changed)
  Q_PROPERTY(QString boneId READ boneId NOTIFY changed)
 public:
  using ReferencePageState::ReferencePageState;
  bool canBookmark() const override { return false; }
  QString nameLine() const { return nameLine_; }
  QString note() const { return note_; }
  QString musclesHeading() const { return musclesHeading_; }
  QVariantList musclePills() const { return musclePills_; }
  QString structuresHeading() const { return structuresHeading_; }
  QVariantList structurePills() const { return structurePills_; }
  QString pendingNote() const { return pendingNote_; }
  QString boneButton() const { return boneButton_; }
  QString boneId() const;
  ContentErrorReport report() const override;

 protected:
  bool rebuild() override;

 private:
  const content::LandmarkPoint* point_ = nullptr;
  const content::LandmarkBone* landmark_ = nullptr;
  QString nameLine_, note_, musclesHeading_, structuresHeading_, pendingNote_, boneButton_;
  QVariantList musclePills_, structurePills_;
};

class ConditionPageState : public ReferencePageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString alsoCalled READ alsoCalled NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QVariantList involvedPills READ involvedPills NOTIFY changed)
  // [{label, boneId, landmark}]: each shows that landmark of the bone on the model.
  Q_PROPERTY(QVariantList landmarkPills READ landmarkPills NOTIFY changed)
  // [{title, items}]: symptoms, causes, assessment, management.
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  // [{heading, muscleId, text}]
  Q_PROPERTY(QVariantList stretchRows READ stretchRows NOTIFY changed)
  Q_PROPERTY(QVariantList strengthenRows READ strengthenRows NOTIFY changed)
  Q_PROPERTY(QStringList redFlags READ redFlags NOTIFY changed)
 public:
  using ReferencePageState::ReferencePageState;
  bool canBookmark() const override { return false; }
  QString alsoCalled() const { return alsoCalled_; }
  QString summary() const { return summary_; }
  QVariantList involvedPills() const { return involved_; }
  QVariantList landmarkPills() const { return landmarks_; }
  QVariantList sections() const { return sections_; }
  QVariantList stretchRows() const { return stretch_; }
  QVariantList strengthenRows() const { return strengthen_; }
  QStringList redFlags() const { return redFlags_; }

  Q_INVOKABLE void showIn3d();
  Q_INVOKABLE void showLandmark(const QString& boneId, const QString& landmarkName);
  ContentErrorReport report() const override;

 protected:
  bool rebuild() override;

 private:
  const content::Condition* condition_ = nullptr;
  QString alsoCalled_, summary_;
  QVariantList involved_, landmarks_, sections_, stretch_, strengthen_;
  QStringList redFlags_;
};

// The landmark's muscles: those of its bone whose origin and insertion text mentions one of
// its search words (both sides folded to lower case), then its listed muscles not yet taken.
std::vector<const content::Muscle*> landmarkMuscles(const content::LandmarkBone& landmark);
// The landmark of a bone by name: its English name, else its translated name.
const content::LandmarkBone* findLandmarkGroup(const content::Bone& bone, const QString& name);
// "<bone>/<group or name>/<label or name>/<part>/<index>" and "/f" for a female point.
QString landmarkPointKey(const content::LandmarkPoint& point);

}  // namespace veltrisa
