#pragma once
// The app-wide record of which full screens are open, in the order they opened, how many
// heavy 3D pages are being opened, and when a 3D view was last torn down.
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/records.h"

namespace veltrisa {

// One per registered screen; compared by identity.
using ScreenHandleRef = std::shared_ptr<const ScreenHandle>;

class ScreenRegistry : public QObject {
  Q_OBJECT
  Q_PROPERTY(int busy READ busy NOTIFY busyChanged)
 public:
  static ScreenRegistry& instance();

  const std::vector<ScreenHandleRef>& openScreens() const { return open_; }
  ScreenHandleRef push(const QString& screenKind);
  void remove(const ScreenHandleRef& handle);
  // True when a screen registered after `handle` is still open.
  bool isCovered(const ScreenHandleRef& handle) const;

  int busy() const { return busy_; }
  void raiseBusy();
  void lowerBusy();

  void stampViewerRelease();
  std::chrono::milliseconds lastViewerReleaseMs() const { return lastRelease_; }
  // 800 ms minus the time since the last viewer teardown, never below zero.
  std::chrono::milliseconds minDisplayRemaining() const;

  using Clock = std::function<std::chrono::milliseconds()>;  // ms since the epoch
  void setClock(Clock clock) { clock_ = std::move(clock); }
  void resetForTesting();

 signals:
  void openScreensChanged();
  void busyChanged();

 private:
  ScreenRegistry() = default;
  std::chrono::milliseconds now() const;
  std::vector<ScreenHandleRef> open_;
  int busy_ = 0;
  std::chrono::milliseconds lastRelease_{0};
  Clock clock_;
};

inline constexpr std::chrono::milliseconds kViewerGap{800};

}  // namespace veltrisa
