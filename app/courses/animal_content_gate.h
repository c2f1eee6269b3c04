#pragma once
// The gate in front of a course's pages: a course that lists animal species needs the
// animal content, which loads on first use. Until it has loaded the gate is closed (the page
// shows a spinner); a failed load says so and can be tried again.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class AnimalContentGateState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString courseId READ courseId WRITE setCourseId NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
 public:
  explicit AnimalContentGateState(QObject* parent = nullptr);
  const QString& courseId() const { return courseId_; }
  void setCourseId(const QString& id);
  // The course needs no animal content, or it has loaded.
  bool open() const;
  bool failed() const { return failed_; }
  // Starts the load again after a failure.
  Q_INVOKABLE void retry();

 signals:
  void changed();

 private:
  bool needsContent() const;
  void load(bool again);
  QString courseId_;
  bool loading_ = false;
  bool failed_ = false;
};

}  // namespace veltrisa
