/*
 * Searches the images loaded in the process for a native function and calls one such function, the
 * frame scheduler's stop routine, at quit. Both quit callbacks of AppDelegate lead to stopOnce(),
 * and the process-wide flag g_stopped lets the first of them through and turns the second into a
 * no-op.
 */
#include "macos/Runner/renderer_link.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/render/frame_scheduler.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <link.h>
#endif

namespace veltrisa::runner {
namespace {
bool g_stopped = false;

std::vector<std::string> loadedImages() {
  std::vector<std::string> out;
#if defined(__APPLE__)
  const uint32_t n = _dyld_image_count();
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = _dyld_get_image_name(i);
    out.emplace_back(name ? name : "");
  }
#else
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name ? info->dlpi_name : "");
        return 0;
      },
      &out);
#endif
  return out;
}
}  // namespace

void* RendererLink::lookup(const char* symbol, const char* libraryBaseName) {
  const char* base = libraryBaseName ? libraryBaseName : render::kRendererLibraryBaseName;
  for (const std::string& path : loadedImages()) {
    if (path.empty()) continue;
    const auto slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.find(base) == std::string::npos) continue;
    // RTLD_NOLOAD yields a handle just for an image that is already loaded, so the search never
    // brings in a second renderer.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);  // never closed
    if (!handle) continue;
    if (void* addr = dlsym(handle, symbol)) return addr;
  }
  return dlsym(RTLD_DEFAULT, symbol);
}

void RendererLink::stopOnce() {
  if (g_stopped) return;
  // Set before the lookup, so a process without the symbol also counts as stopped and does not
  // search again.
  g_stopped = true;
  if (void* fn = lookup(render::kStopFrameSchedulerSymbol)) reinterpret_cast<void (*)()>(fn)();
}

bool RendererLink::stopped() { return g_stopped; }
void RendererLink::resetForTesting() { g_stopped = false; }

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(TerminateReply baseReply) {
  // With cancel or later the application keeps running for now, so its scheduler is left alone.
  if (baseReply == TerminateReply::now) RendererLink::stopOnce();
  return baseReply;
}

void AppDelegate::applicationWillTerminate() { RendererLink::stopOnce(); }

}  // namespace veltrisa::runner
