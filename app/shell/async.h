#pragma once
// Small helpers for chaining asynchronous steps on the UI thread.
#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace veltrisa::async {

// The error text of a failed future, or nothing when it completed.
template <typename T>
std::optional<QString> errorOf(QFuture<T> future) {
  try {
    future.waitForFinished();
    if (future.isCanceled() && !future.isFinished()) return QStringLiteral("canceled");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
  return std::nullopt;
}

// Calls `done` on the context's thread once the future has finished, with its error if any.
template <typename T>
void whenFinished(QFuture<T> future, QObject* context, std::function<void(std::optional<QString>)> done) {
  if (future.isFinished()) {
    done(errorOf(future));
    return;
  }
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, future, done]() {
    watcher->deleteLater();
    done(errorOf(future));
  });
  watcher->setFuture(future);
}

inline QFuture<void> ready() { return QtFuture::makeReadyFuture(); }

// A future failed with the given error text.
QFuture<void> failed(const QString& error);

}  // namespace veltrisa::async
