#pragma once
// The first-start questionnaire and the study-plan questions: which steps show (they follow
// the profile as it is answered), where the learner is, and every answer, each stored in
// the onboarding profile at once.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "app/shell/enums.h"

namespace veltrisa {

class OnboardingProfile;

struct StepRules {
  bool studyPlan = false;
  bool coursesAvailable = false;  // a course store exists and the catalog holds a course
  bool remindersSupported = false;
};
// The steps to show, in their fixed order.
std::vector<OnboardingStep> onboardingSteps(const OnboardingProfile& profile, const StepRules& rules);

class OnboardingFlowState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool studyPlan READ studyPlan WRITE setStudyPlan NOTIFY changed)
  Q_PROPERTY(QStringList steps READ stepNames NOTIFY changed)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(QString currentStep READ currentStepName NOTIFY changed)
  Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
  Q_PROPERTY(int intent READ intentIndex NOTIFY changed)
  Q_PROPERTY(int role READ roleIndex NOTIFY changed)
  Q_PROPERTY(int focus READ focusIndex NOTIFY changed)
  Q_PROPERTY(int goal READ goalIndex NOTIFY changed)
  Q_PROPERTY(QVariantList goals READ goals NOTIFY changed)
  Q_PROPERTY(bool female READ female NOTIFY changed)
  Q_PROPERTY(bool schoolMode READ schoolMode NOTIFY changed)
  Q_PROPERTY(QStringList courseTitles READ courseTitles NOTIFY changed)
  Q_PROPERTY(int course READ courseIndex NOTIFY changed)
  Q_PROPERTY(QString reminderTime READ reminderTime NOTIFY changed)
  Q_PROPERTY(QString reminderResult READ reminderResult NOTIFY changed)
  Q_PROPERTY(QString reminderError READ reminderError NOTIFY changed)
  Q_PROPERTY(bool reminderBusy READ reminderBusy NOTIFY changed)
  Q_PROPERTY(QString pictureBase READ pictureBase CONSTANT)
  Q_PROPERTY(bool animalSet READ animalSet NOTIFY changed)
 public:
  explicit OnboardingFlowState(QObject* parent = nullptr);

  bool studyPlan() const { return studyPlan_; }
  void setStudyPlan(bool studyPlan);
  std::vector<OnboardingStep> steps() const;
  QStringList stepNames() const;
  int index() const;
  std::optional<OnboardingStep> currentStep() const;
  QString currentStepName() const;
  int stepCount() const { return int(steps().size()); }
  int intentIndex() const;
  int roleIndex() const;
  int focusIndex() const;
  int goalIndex() const;
  // The goals offered, as DailyGoal indices: "none" only in the first-start run.
  QVariantList goals() const;
  bool female() const;
  bool schoolMode() const;
  QStringList courseTitles() const;
  int courseIndex() const;
  QString reminderTime() const;
  QString reminderResult() const { return reminderResult_; }
  QString reminderError() const { return reminderError_; }
  bool reminderBusy() const { return reminderBusy_; }
  bool isDone() const { return done_; }
  // Where the pictures are: a folder address ending in a slash.
  static QString pictureBase();
  // The "how it works" cards show the dog when the learner starts with animals.
  bool animalSet() const;

  Q_INVOKABLE void next();
  Q_INVOKABLE void back();
  Q_INVOKABLE void goToStep(int n);
  // "Skip": the first-start run ends as finished; the study-plan run puts back what it found.
  Q_INVOKABLE void close();
  Q_INVOKABLE void finish();
  // The system's back: one step back, or "Skip" on the first step.
  Q_INVOKABLE void backRequested();

  Q_INVOKABLE void chooseIntent(int intent);
  Q_INVOKABLE void chooseRole(int role);
  Q_INVOKABLE void chooseFocus(int focus);
  Q_INVOKABLE void chooseGoal(int goal);
  Q_INVOKABLE void chooseFemale(bool female);
  Q_INVOKABLE void setSchoolMode(bool on);
  Q_INVOKABLE void chooseCourse(int course);
  // The course picker's choice: picking the current course again clears it.
  Q_INVOKABLE void chooseCourseId(const QString& id);
  Q_INVOKABLE void pickReminderTime();
  Q_INVOKABLE void enableReminder();

 signals:
  void changed();
  // The flow ended; the page closes.
  void done();

 private:
  StepRules rules() const;
  void end();

  bool studyPlan_ = false;
  int index_ = 0;
  bool done_ = false;
  std::optional<AppIntent> openingIntent_;
  DailyGoal openingGoal_ = DailyGoal::regular;
  bool remindersSupported_ = false;
  QString reminderResult_;
  QString reminderError_;
  bool reminderBusy_ = false;
};

}  // namespace veltrisa
