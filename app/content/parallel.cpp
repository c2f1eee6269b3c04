#include "app/content/parallel.h"

#include <QFuture>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <map>
#include <string>

#include "platform/files/paths.h"

namespace veltrisa::content {
namespace {
std::atomic<bool>& inOrder() {
  static std::atomic<bool> flag{false};
  return flag;
}

struct Ahead {
  std::function<void*()> build;
  void (*destroy)(void*) = nullptr;
  std::function<bool()> current;
  QString assets;  // the asset folder it reads
  std::atomic<bool> claimed{false};  // by the pool thread or by the taker, whichever comes first
  QFuture<void> done;
  void* result = nullptr;
  std::exception_ptr failure;

  void run() {
    try {
      result = build();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The build has ended, on this thread or on the pool.
  void finish() {
    if (!claimed.exchange(true)) run();
    else done.waitForFinished();
  }
  void destroyResult() {
    if (result) destroy(std::exchange(result, nullptr));
  }
  // Not run when no thread has started it yet.
  void drop() {
    if (claimed.exchange(true)) done.waitForFinished();
    destroyResult();
  }
};

struct AheadBuilds {
  QMutex mutex;
  std::map<std::string, std::shared_ptr<Ahead>> byName;
};
AheadBuilds& aheadBuilds() {
  static AheadBuilds builds;
  return builds;
}

QString assetFolder() { return paths::assetPath(QString()); }
}  // namespace

void startAhead(const char* name, std::function<void*()> build, void (*destroy)(void*), std::function<bool()> current) {
  if (inOrder()) return;
  AheadBuilds& builds = aheadBuilds();
  QMutexLocker lock(&builds.mutex);
  std::shared_ptr<Ahead>& slot = builds.byName[name];
  if (slot) return;
  slot = std::make_shared<Ahead>();
  slot->build = std::move(build);
  slot->destroy = destroy;
  slot->current = std::move(current);
  slot->assets = assetFolder();
  slot->done = QtConcurrent::run(QThreadPool::globalInstance(), [a = slot] {
    if (!a->claimed.exchange(true)) a->run();
  });
}

void* takeAhead(const char* name) {
  std::shared_ptr<Ahead> a;
  {
    AheadBuilds& builds = aheadBuilds();
    QMutexLocker lock(&builds.mutex);
    auto it = builds.byName.find(name);
    if (it == builds.byName.end()) return nullptr;
    a = std::move(it->second);
    builds.byName.erase(it);
  }
  a->finish();
  if (a->assets != assetFolder() || !a->current()) {
    a->destroyResult();
    return nullptr;
  }
  if (a->failure) std::rethrow_exception(a->failure);
  return std::exchange(a->result, nullptr);
}

void discardBuildsAhead() {
  std::map<std::string, std::shared_ptr<Ahead>> dropped;
  {
    AheadBuilds& builds = aheadBuilds();
    QMutexLocker lock(&builds.mutex);
    dropped.swap(builds.byName);
  }
  for (auto& [name, a] : dropped) a->drop();
}

void runJobsInOrder(bool on) { inOrder() = on; }

std::size_t Jobs::add(std::function<void()> job) {
  jobs_.push_back(std::move(job));
  failures_.emplace_back();
  return jobs_.size() - 1;
}

std::vector<std::size_t> Jobs::addEach(std::size_t n, std::size_t grain, std::function<void(std::size_t)> fn) {
  std::vector<std::size_t> out;
  grain = std::max<std::size_t>(grain, 1);
  for (std::size_t begin = 0; begin < n; begin += grain) {
    const std::size_t end = std::min(n, begin + grain);
    out.push_back(add([fn, begin, end] {
      for (std::size_t i = begin; i < end; ++i) fn(i);
    }));
  }
  return out;
}

void Jobs::run() {
  const auto runOne = [this](std::size_t i) {
    try {
      jobs_[i]();
    } catch (...) {
      failures_[i] = std::current_exception();
    }
  };
  const std::size_t first = started_, end = jobs_.size();
  started_ = end;
  if (first == end) return;
  if (inOrder()) {
    for (std::size_t i = first; i < end; ++i) runOne(i);
    return;
  }
  // A job waited for that no thread has taken yet is run by the waiting thread, so a build
  // started from a pool thread cannot wait for itself.
  std::vector<QFuture<void>> others;
  others.reserve(end - first - 1);
  for (std::size_t i = first + 1; i < end; ++i) others.push_back(QtConcurrent::run(QThreadPool::globalInstance(), runOne, i));
  runOne(first);
  for (QFuture<void>& f : others) f.waitForFinished();
}

void Jobs::rethrow(std::size_t job) const {
  if (failures_[job]) std::rethrow_exception(failures_[job]);
}

void Jobs::rethrow(const std::vector<std::size_t>& jobs) const {
  for (std::size_t j : jobs) rethrow(j);
}

void parallelFor(std::size_t n, std::size_t grain, std::function<void(std::size_t)> fn) {
  Jobs jobs;
  const std::vector<std::size_t> each = jobs.addEach(n, grain, std::move(fn));
  jobs.run();
  jobs.rethrow(each);
}

}  // namespace veltrisa::content
