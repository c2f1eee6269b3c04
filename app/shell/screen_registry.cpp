#include "app/shell/screen_registry.h"

#include <algorithm>

namespace veltrisa {

ScreenRegistry& ScreenRegistry::instance() {
  static ScreenRegistry* r = new ScreenRegistry();
  return *r;
}

std::chrono::milliseconds ScreenRegistry::now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch());
}

ScreenHandleRef ScreenRegistry::push(const QString& screenKind) {
  auto handle = std::make_shared<const ScreenHandle>(ScreenHandle{screenKind});
  auto next = open_;
  next.push_back(handle);
  open_ = std::move(next);
  emit openScreensChanged();
  return handle;
}

void ScreenRegistry::remove(const ScreenHandleRef& handle) {
  if (std::find(open_.begin(), open_.end(), handle) == open_.end()) return;
  std::vector<ScreenHandleRef> next;
  for (const auto& h : open_)
    if (h != handle) next.push_back(h);
  open_ = std::move(next);
  emit openScreensChanged();
}

bool ScreenRegistry::isCovered(const ScreenHandleRef& handle) const {
  auto it = std::find(open_.begin(), open_.end(), handle);
  return it != open_.end() && std::next(it) != open_.end();
}

void ScreenRegistry::raiseBusy() {
  ++busy_;
  emit busyChanged();
}

void ScreenRegistry::lowerBusy() {
  if (busy_ == 0) return;
  --busy_;
  emit busyChanged();
}

void ScreenRegistry::stampViewerRelease() { lastRelease_ = now(); }

std::chrono::milliseconds ScreenRegistry::minDisplayRemaining() const {
  const auto remaining = kViewerGap - (now() - lastRelease_);
  return remaining.count() > 0 ? remaining : std::chrono::milliseconds(0);
}

void ScreenRegistry::resetForTesting() {
  open_.clear();
  busy_ = 0;
  lastRelease_ = std::chrono::milliseconds(0);
  clock_ = {};
}

}  // namespace veltrisa
