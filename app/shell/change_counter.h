#pragma once
// An integer change notifier whose value carries no meaning: listeners react to the bump.
#include <QObject>

#include "platform/engine/ui_binding.h"

namespace veltrisa {

class ChangeCounter : public QObject {
  Q_OBJECT
  Q_PROPERTY(int value READ value NOTIFY changed)
 public:
  explicit ChangeCounter(QObject* parent = nullptr) : QObject(parent) {}
  int value() const { return value_; }
  Q_INVOKABLE void bump() {
    ++value_;
    emit changed();
  }
 signals:
  void changed();

 private:
  int value_ = 0;
};

// The app-wide counter bumped on memory pressure; 3D screens listen and trim memory.
ChangeCounter& memoryPressureCounter();

// Turns the platform's application events into app-wide broadcasts.
class AppEventObserver : public engine::AppEventObserverBase {
 public:
  static AppEventObserver& instance();
  void didHaveMemoryPressure() override { memoryPressureCounter().bump(); }
};

// Adds the observer to the UI binding once per process.
void registerAppEventObserver();

}  // namespace veltrisa
