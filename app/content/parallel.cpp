#include "app/content/parallel.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>

namespace veltrisa::content {
namespace {
std::atomic<bool>& inOrder() {
  static std::atomic<bool> flag{false};
  return flag;
}
}  // namespace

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
