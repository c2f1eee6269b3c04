#pragma once
// Independent pieces of a catalog build, run side by side on the thread pool. The caller
// waits for all of them; each piece's failure is kept and rethrown where the caller asks, so
// a build reports the same error as when it read its files one after the other, whichever
// thread finished first.
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace veltrisa::content {

class Jobs {
 public:
  // Adds a job; the number returned names it for rethrow() and failed().
  std::size_t add(std::function<void()> job);
  // Adds fn(i) for every i below n, `grain` indices to a job, each job in increasing order
  // and stopping at its first failure; returns the jobs' numbers, lowest indices first.
  std::vector<std::size_t> addEach(std::size_t n, std::size_t grain, std::function<void(std::size_t)> fn);
  // Runs the jobs added since the last run (the calling thread takes part) and returns when
  // every one has ended.
  void run();
  bool failed(std::size_t job) const { return bool(failures_[job]); }
  // Rethrows the job's failure, if it had one; for a list, the first failure in its order.
  void rethrow(std::size_t job) const;
  void rethrow(const std::vector<std::size_t>& jobs) const;

 private:
  std::vector<std::function<void()>> jobs_;
  std::vector<std::exception_ptr> failures_;
  std::size_t started_ = 0;
};

// fn(i) for every i below n on the thread pool; throws the failure of the lowest i that failed.
void parallelFor(std::size_t n, std::size_t grain, std::function<void(std::size_t)> fn);

// For tests: with true, every run() runs its jobs on the calling thread one after the other,
// in the order they were added (a build as it was before it ran side by side).
void runJobsInOrder(bool inOrder);

}  // namespace veltrisa::content
