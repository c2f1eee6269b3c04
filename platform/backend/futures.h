#pragma once
// Small helpers for futures completed on the UI thread: ready and failed futures, the
// failure of a finished future as an exception pointer, and a completion callback.
#include <QFuture>
#include <deque>
#include <functional>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace veltrisa::backend {

// The text of a failure: the exception's message, or "unknown error".
inline QString textOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// The failure of a finished future, or null when it completed.
template <typename T>
std::exception_ptr failureOf(QFuture<T> f) {
  try {
    f.waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  if (f.isCanceled()) return std::make_exception_ptr(std::runtime_error("canceled"));
  return nullptr;
}

// Calls `done` with the future once it has finished (at once when it already has).
template <typename T>
void whenDone(QFuture<T> f, QObject* context, std::function<void(QFuture<T>)> done) {
  if (f.isFinished()) {
    done(f);
    return;
  }
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, f, done]() {
    watcher->deleteLater();
    done(f);
  });
  watcher->setFuture(f);
}

template <typename T>
QFuture<T> failedFuture(std::exception_ptr e) {
  QPromise<T> p;
  QFuture<T> f = p.future();
  p.start();
  p.setException(e);
  p.finish();
  return f;
}

template <typename T>
QFuture<T> readyFuture(T value) {
  QPromise<T> p;
  QFuture<T> f = p.future();
  p.start();
  p.addResult(std::move(value));
  p.finish();
  return f;
}

inline QFuture<void> readyVoid() { return QtFuture::makeReadyFuture(); }

// A promise shared by the callbacks that settle it; only the first settle counts.
template <typename T>
class Completer {
 public:
  Completer() : p_(std::make_shared<State>()) { p_->promise.start(); }
  QFuture<T> future() const { return p_->promise.future(); }
  bool done() const { return p_->done; }
  template <typename U = T>
  std::enable_if_t<!std::is_void_v<U>> complete(U value) const {
    if (std::exchange(p_->done, true)) return;
    p_->promise.addResult(std::move(value));
    p_->promise.finish();
  }
  template <typename U = T>
  std::enable_if_t<std::is_void_v<U>> complete() const {
    if (std::exchange(p_->done, true)) return;
    p_->promise.finish();
  }
  void fail(std::exception_ptr e) const {
    if (std::exchange(p_->done, true)) return;
    p_->promise.setException(e);
    p_->promise.finish();
  }

 private:
  struct State {
    QPromise<T> promise;
    bool done = false;
  };
  std::shared_ptr<State> p_;
};

// Passes the outcome of `from` on to `to`.
template <typename T>
void forward(QFuture<T> from, QObject* context, Completer<T> to) {
  whenDone<T>(from, context, [to](QFuture<T> f) {
    if (auto e = failureOf(f)) return to.fail(e);
    if constexpr (std::is_void_v<T>)
      to.complete();
    else
      to.complete(f.result());
  });
}

// Runs a job one request at a time: each request is a run of its own, started when the one
// before it has ended, and its future settles with that run's outcome.
class SerialRuns {
 public:
  using Done = std::function<void(std::exception_ptr)>;
  using Job = std::function<void(Done)>;
  explicit SerialRuns(Job job) : job_(std::move(job)) {}
  QFuture<void> enqueue() {
    Completer<void> run;
    queue_.push_back(run);
    pump();
    return run.future();
  }
  bool running() const { return running_; }

 private:
  void pump() {
    if (running_ || queue_.empty()) return;
    running_ = true;
    Completer<void> current = queue_.front();
    queue_.pop_front();
    job_([this, current](std::exception_ptr e) {
      running_ = false;
      if (e)
        current.fail(e);
      else
        current.complete();
      pump();
    });
  }
  Job job_;
  std::deque<Completer<void>> queue_;
  bool running_ = false;
};

}  // namespace veltrisa::backend
