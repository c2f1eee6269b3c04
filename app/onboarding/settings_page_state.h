#pragma once
// The settings page: every section reads and writes the store that owns its setting, and
// follows that store when it changes elsewhere. The page itself keeps nothing but the
// daily-goal card's busy flag.
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class SettingsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT)
  Q_PROPERTY(QStringList languageNames READ languageNames NOTIFY changed)
  Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
  Q_PROPERTY(bool female READ female NOTIFY changed)
  Q_PROPERTY(bool schoolMode READ schoolMode NOTIFY changed)
  Q_PROPERTY(bool darkBackground READ darkBackground NOTIFY changed)
  Q_PROPERTY(int quality READ quality NOTIFY changed)
  Q_PROPERTY(bool classicRotate READ classicRotate NOTIFY changed)
  Q_PROPERTY(bool iCloudSupported READ iCloudSupported CONSTANT)
  Q_PROPERTY(int intent READ intent NOTIFY changed)
  Q_PROPERTY(bool learner READ learner NOTIFY changed)
  Q_PROPERTY(int goal READ goal NOTIFY changed)
  Q_PROPERTY(bool reminderRowsShown READ reminderRowsShown NOTIFY changed)
  Q_PROPERTY(bool reminderOn READ reminderOn NOTIFY changed)
  Q_PROPERTY(bool reminderBusy READ reminderBusy NOTIFY changed)
  Q_PROPERTY(QString reminderTime READ reminderTime NOTIFY changed)
  Q_PROPERTY(QString reminderProblem READ reminderProblem NOTIFY changed)
  Q_PROPERTY(bool reminderOnlyWhileOpen READ reminderOnlyWhileOpen NOTIFY changed)
  Q_PROPERTY(bool courseShown READ courseShown CONSTANT)
  Q_PROPERTY(QString modelAttribution READ modelAttribution CONSTANT)
  Q_PROPERTY(QString femaleLicence READ femaleLicence CONSTANT)
  Q_PROPERTY(bool machineTranslated READ machineTranslated NOTIFY changed)
 public:
  explicit SettingsPageState(QObject* parent = nullptr);
  // "" (follow this computer), then every option's code.
  QStringList languageCodes() const;
  QStringList languageNames() const;
  int languageIndex() const;
  bool female() const;
  bool schoolMode() const;
  bool darkBackground() const;
  int quality() const;
  bool classicRotate() const;
  bool iCloudSupported() const;
  int intent() const;
  bool learner() const;
  int goal() const;
  bool reminderRowsShown() const;
  bool reminderOn() const;
  bool reminderBusy() const { return reminderBusy_; }
  QString reminderTime() const;
  // Why the reminder could not be set (empty when it could).
  QString reminderProblem() const;
  bool reminderOnlyWhileOpen() const;
  bool courseShown() const;
  QString modelAttribution() const;
  QString femaleLicence() const;
  bool machineTranslated() const;

  // Picks a language, then sets the reminder again so that its texts follow.
  Q_INVOKABLE void chooseLanguage(int index);
  Q_INVOKABLE void copySupportId();
  Q_INVOKABLE void chooseFemale(bool female);
  Q_INVOKABLE void setSchoolMode(bool on);
  Q_INVOKABLE void chooseDark(bool dark);
  Q_INVOKABLE void chooseQuality(int quality);
  Q_INVOKABLE void setClassicRotate(bool on);
  Q_INVOKABLE void chooseIntent(int intent);
  Q_INVOKABLE void chooseGoal(int goal);
  Q_INVOKABLE void toggleReminder(bool on);
  Q_INVOKABLE void pickReminderTime();
  Q_INVOKABLE void openRoute(const QString& route);
  Q_INVOKABLE bool hasRoute(const QString& route) const;

 signals:
  void changed();

 private:
  bool reminderBusy_ = false;
};

}  // namespace veltrisa
