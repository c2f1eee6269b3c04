#pragma once
// The review-today card: today's review list from the review store, its size and the time
// it takes (25 seconds an item, whole minutes rounded up); it follows the store.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

// ceil(items x 25 / 60).
int reviewMinutesFor(int items);

class ReviewTodayState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList itemKeys READ itemKeys NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int minutes READ minutes NOTIFY changed)
 public:
  explicit ReviewTodayState(QObject* parent = nullptr);
  QStringList itemKeys() const { return keys_; }
  int count() const { return int(keys_.size()); }
  int minutes() const { return reviewMinutesFor(count()); }
  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  QStringList keys_;
};

}  // namespace veltrisa
