#include "platform/render/frame_scheduler.h"

namespace veltrisa::render {

FrameScheduler& FrameScheduler::instance() {
  static FrameScheduler s;
  return s;
}

void FrameScheduler::stop() {
  ++stopCalls_;
  if (stopped_) return;
  stopped_ = true;
  if (onStop_) onStop_();
}

}  // namespace veltrisa::render

extern "C" void veltrisa_renderer_stop_frame_scheduler() { veltrisa::render::FrameScheduler::instance().stop(); }
