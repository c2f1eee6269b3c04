#pragma once
// The settings page's language picker: the options in picker order, "follow this computer"
// first, and which one is chosen.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class SettingsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT)
  Q_PROPERTY(QStringList languageNames READ languageNames NOTIFY changed)
  Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
 public:
  explicit SettingsPageState(QObject* parent = nullptr);
  // "" (follow this computer), then every option's code.
  QStringList languageCodes() const;
  QStringList languageNames() const;
  int languageIndex() const;
  Q_INVOKABLE void chooseLanguage(int index);
  Q_INVOKABLE void copySupportId();
 signals:
  void changed();
};

}  // namespace veltrisa
