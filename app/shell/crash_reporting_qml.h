#pragma once
// The app-wide crash-report holder as the settings rows see it.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

class CrashReportingHolder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool started READ started NOTIFY changed)
  // Whether reports can be sent at all: built in, with a service address configured.
  Q_PROPERTY(bool available READ available CONSTANT)
  Q_PROPERTY(QString supportId READ supportId NOTIFY changed)
 public:
  static CrashReportingHolder* create(QQmlEngine*, QJSEngine*);
  bool enabled() const;
  bool started() const;
  bool available() const;
  QString supportId() const;
  Q_INVOKABLE void setEnabled(bool value);
 signals:
  void changed();

 private:
  CrashReportingHolder();
};

}  // namespace veltrisa
