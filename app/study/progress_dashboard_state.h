#pragma once
// The progress tab: the streak, the known cards and tomorrow's due cards; known muscles per
// muscle region, bones per body region and structures per species; and the most missed
// items with the quiz that drills them. Counted again whenever the review store or the
// language changes.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/study/study_row_model.h"

namespace veltrisa {

class ProgressDashboardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int streak READ streak NOTIFY changed)
  Q_PROPERTY(int knownCount READ knownCount NOTIFY changed)
  Q_PROPERTY(int dueTomorrow READ dueTomorrow NOTIFY changed)
  Q_PROPERTY(StudyRowModel* muscleRows READ muscleRows CONSTANT)
  Q_PROPERTY(StudyRowModel* boneRows READ boneRows CONSTANT)
  Q_PROPERTY(StudyRowModel* animalRows READ animalRows CONSTANT)
  Q_PROPERTY(bool animalsShown READ animalsShown NOTIFY changed)
  Q_PROPERTY(StudyRowModel* missed READ missed CONSTANT)
 public:
  explicit ProgressDashboardState(QObject* parent = nullptr);

  int streak() const { return streak_; }
  int knownCount() const { return known_; }
  int dueTomorrow() const { return dueTomorrow_; }
  StudyRowModel* muscleRows() { return &muscles_; }
  StudyRowModel* boneRows() { return &bones_; }
  StudyRowModel* animalRows() { return &animals_; }
  bool animalsShown() const { return animalsShown_; }
  StudyRowModel* missed() { return &missed_; }

  // The reference page of a missed item: its muscle, its bone, or a landmark's bone.
  Q_INVOKABLE void openMissed(int row);
  // The missed items, in their listed order, as a name-it quiz.
  Q_INVOKABLE void practiseMissed();
  Q_INVOKABLE void rebuild();

 signals:
  void changed();

 private:
  int streak_ = 0, known_ = 0, dueTomorrow_ = 0;
  StudyRowModel muscles_, bones_, animals_, missed_;
  bool animalsShown_ = false;
};

}  // namespace veltrisa
