#pragma once
// The library tab (reference layout): what its browse cards count and where its cards lead.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class LibraryPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int courseCount READ courseCount NOTIFY changed)
  Q_PROPERTY(bool closeUpsShown READ closeUpsShown NOTIFY changed)
 public:
  explicit LibraryPageState(QObject* parent = nullptr);

  // The course catalog's courses (0 while it is not loaded).
  int courseCount() const;
  // The close-up card waits for the close-up catalog.
  bool closeUpsShown() const;

  Q_INVOKABLE void openCourses();
  Q_INVOKABLE void openCloseUps();
  Q_INVOKABLE void openAnimals();
  Q_INVOKABLE void openCustomQuiz();
  // A plain typing quiz (not a tracked attempt) over ten muscles of the whole body.
  Q_INVOKABLE void openTypingDrill();

 signals:
  void changed();
};

}  // namespace veltrisa
