#pragma once
// Runs an action once things have been quiet for a while: every schedule restarts the wait,
// and a flush runs a pending action at once (screens flush in their release step so that
// nothing scheduled is lost).
#include <QObject>
#include <QTimer>
#include <functional>

namespace veltrisa {

class Debouncer {
 public:
  Debouncer(std::function<void()> action, int delayMs, QObject* context = nullptr);

  // (Re)starts the wait; the action runs when it ends.
  void schedule();
  // When an action is pending: stops the wait and runs it now. Otherwise nothing.
  void flush();
  // Drops a pending action without running it.
  void cancel() { timer_.stop(); }
  bool pending() const { return timer_.isActive(); }
  int delayMs() const { return timer_.interval(); }

 private:
  std::function<void()> action_;
  QTimer timer_;
};

}  // namespace veltrisa
