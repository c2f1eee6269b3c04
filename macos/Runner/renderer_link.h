#pragma once
// Finds the renderer's native entry points by name, and stops its frame scheduler once.
#include <QString>

namespace veltrisa::runner {

class RendererLink {
 public:
  // Address of the named function in a loaded image whose file name contains the
  // renderer library's base name, else in the process's global scope; null when absent.
  static void* lookup(const char* symbol, const char* libraryBaseName = nullptr);
  // Stops the frame scheduler at most once per process.
  static void stopOnce();
  static bool stopped();
  static void resetForTesting();
};

// The application's answers at quit.
class AppDelegate {
 public:
  enum class TerminateReply { now, cancel, later };
  bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
  bool applicationSupportsSecureRestorableState() const { return true; }
  // Given the base reply, stops the frame scheduler when the reply is terminate-now.
  TerminateReply applicationShouldTerminate(TerminateReply baseReply);
  void applicationWillTerminate();
};

}  // namespace veltrisa::runner
