// Queued calls still waiting when a run ends are dropped before the application object goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "platform/engine/shutdown.h"

namespace veltrisa::engine {
namespace {

// A call holding an unfinished promise that someone watches: dropping it cancels the
// promise, which queues a call of its own. Both go, and nothing of them runs.
TEST(QueuedCalls, AWaitingCallHoldingAPromiseIsDroppedAndItsPromiseCancelled) {
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QFutureWatcher<int> watcher;
  bool canceledSeen = false;
  QObject::connect(&watcher, &QFutureWatcherBase::canceled, [&] { canceledSeen = true; });
  watcher.setFuture(promise->future());
  bool ran = false;
  QTimer::singleShot(0, QCoreApplication::instance(), [p = std::move(promise), &ran] { ran = true; });
  const QFuture<int> future = watcher.future();
  dropQueuedCalls();
  EXPECT_TRUE(future.isCanceled());
  EXPECT_TRUE(future.isFinished());
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(canceledSeen) << "the watcher's own notice was dropped as well";
}

}  // namespace
}  // namespace veltrisa::engine
