#pragma once
// Independent pieces of a catalog build, run side by side on the thread pool. The caller
// waits for all of them; each piece's failure is kept and rethrown where the caller asks, so
// a build reports the same error as when it read its files one after the other, whichever
// thread finished first.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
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

// Builds started ahead on the thread pool, each under a name, for a loader that is called
// later: the loader takes the result (waiting for it, or running the build itself when no
// thread has started it yet) and publishes it on its own thread. A build is taken once; one
// started for another asset folder, or when runJobsInOrder() is on, is not used; nor is one
// whose `current` says at the take that what it read has changed since it started.
void startAhead(const char* name, std::function<void*()> build, void (*destroy)(void*), std::function<bool()> current);
// The result of the build started under name, or null when there is none; rethrows its
// failure.
void* takeAhead(const char* name);
// Waits for the builds not taken yet and drops them (the bundle they read is being swapped).
void discardBuildsAhead();

template <typename T>
void startAhead(const char* name, std::unique_ptr<T> (*build)(), std::function<bool()> current) {
  startAhead(name, [build]() -> void* { return build().release(); }, [](void* p) { delete static_cast<T*>(p); },
             std::move(current));
}
// The build started ahead under name, else build() on the calling thread.
template <typename T>
std::unique_ptr<T> takeAheadOr(const char* name, std::unique_ptr<T> (*build)()) {
  if (void* p = takeAhead(name)) return std::unique_ptr<T>(static_cast<T*>(p));
  return build();
}

// For tests: with true, every run() runs its jobs on the calling thread one after the other,
// in the order they were added, and nothing is built ahead (a build as it was before it ran
// side by side).
void runJobsInOrder(bool inOrder);

}  // namespace veltrisa::content
