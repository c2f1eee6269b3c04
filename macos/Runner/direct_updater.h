#pragma once
// The application updater: started once per process, only when the bundle names a feed.
#include <QString>
#include <optional>

namespace veltrisa::runner {

// The bundle's configuration: the update feed, when the build names one.
std::optional<QString> bundleUpdateFeed();

class DirectUpdater {
 public:
  // Starts the updater once; `feed` is the bundle's feed (none: nothing runs).
  static void start(const std::optional<QString>& feed = bundleUpdateFeed());
  // Whether start went past the feed check (once per process).
  static bool started();
  static int startAttempts();
  static void resetForTesting();
};

}  // namespace veltrisa::runner
