#pragma once
// Waiting on futures from the UI thread. A future may be waited on by many callers at once
// (a shared download job), so every wait goes through its own watcher.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <exception>
#include <optional>

#include "app/shell/records.h"

namespace veltrisa::packs {

// Calls `done` with the finished future on the context's thread: at once when it has
// already finished, else when it does. Nothing is called once the context is gone.
template <typename T, typename F>
void whenDone(const QFuture<T>& future, QObject* context, F done) {
  if (future.isFinished()) {
    done(future);
    return;
  }
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, future, done]() mutable {
    watcher->deleteLater();
    done(future);
  });
  watcher->setFuture(future);
}

// The failure of a finished future: its PackError, or a network error with the text of any
// other failure. None when it succeeded.
template <typename T>
std::optional<PackError> packErrorOf(QFuture<T> future) {
  try {
    future.waitForFinished();
  } catch (const PackException& e) {
    return e.record();
  } catch (const std::exception& e) {
    return PackError{PackErrorKind::network, QString::fromUtf8(e.what())};
  } catch (...) {
    return PackError{PackErrorKind::network, QStringLiteral("unknown error")};
  }
  return std::nullopt;
}

inline QFuture<void> failedWith(const PackError& error) {
  QPromise<void> p;
  p.start();
  p.setException(PackException(error));
  p.finish();
  return p.future();
}

}  // namespace veltrisa::packs
