/*
 * Creates one change counter and one app event observer on first use, and adds the observer to the
 * UI binding just once.
 */
#include "app/shell/change_counter.h"

namespace veltrisa {

ChangeCounter& memoryPressureCounter() {
  // Never deleted, so the reference stays valid during exit.
  static ChangeCounter* counter = new ChangeCounter();
  return *counter;
}

AppEventObserver& AppEventObserver::instance() {
  static AppEventObserver observer;
  return observer;
}

void registerAppEventObserver() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::UiBinding::ensureInitialized().addObserver(&AppEventObserver::instance());
}

}  // namespace veltrisa
