#pragma once
// The small rules behind the shared controls, for QML.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// The width of a marker's label chip: 6.4 per character plus 16, from 80 to 340.
double markerChipWidth(const QString& label);

class SharedControls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  static SharedControls* create(QQmlEngine*, QJSEngine*);
  Q_INVOKABLE double chipWidth(const QString& label) const { return markerChipWidth(label); }
  // "Shared view", or "Shared view with N pins" from one pin on.
  Q_INVOKABLE QString linkDialogTitle(int sharedPins) const;

 private:
  SharedControls() = default;
};

}  // namespace veltrisa
