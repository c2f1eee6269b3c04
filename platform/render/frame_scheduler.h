#pragma once
// The renderer's frame scheduler as the host sees it: the host stops it once at quit,
// through the exported C symbol below, looked up by name like any native entry point.
#include <functional>

extern "C" {
// Stops the frame scheduler for the rest of the process; later calls do nothing.
__attribute__((visibility("default"))) void veltrisa_renderer_stop_frame_scheduler();
}

namespace veltrisa::render {

inline constexpr const char* kRendererLibraryBaseName = "VeltrisaPlatform";
inline constexpr const char* kStopFrameSchedulerSymbol = "veltrisa_renderer_stop_frame_scheduler";

class FrameScheduler {
 public:
  static FrameScheduler& instance();
  bool stopped() const { return stopped_; }
  int stopCalls() const { return stopCalls_; }
  void stop();
  // Called when the scheduler stops (the renderer halts its frame loop there).
  void setOnStop(std::function<void()> f) { onStop_ = std::move(f); }

 private:
  bool stopped_ = false;
  int stopCalls_ = 0;
  std::function<void()> onStop_;
};

}  // namespace veltrisa::render
