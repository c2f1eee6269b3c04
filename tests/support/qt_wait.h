#pragma once
// Waiting in tests: the event loop runs until a condition holds or a generous limit passes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <functional>

namespace veltrisa::testing {

inline bool waitUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

template <typename T>
bool waitFor(const QFuture<T>& f, int limitMs = 10000) {
  return waitUntil([&] { return f.isFinished(); }, limitMs);
}

}  // namespace veltrisa::testing
