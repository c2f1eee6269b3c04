#include "platform/engine/shutdown.h"

#include <QCoreApplication>

namespace veltrisa::engine {

void dropQueuedCalls() {
  if (!QCoreApplication::instance()) return;
  // Dropping a call can queue another (a cancelled promise tells its watchers): a few rounds.
  for (int round = 0; round < 8; ++round) QCoreApplication::removePostedEvents(nullptr, 0);
}

}  // namespace veltrisa::engine
