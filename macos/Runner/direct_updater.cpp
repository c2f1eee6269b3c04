#include "macos/Runner/direct_updater.h"

#include "platform/log/log.h"

namespace veltrisa::runner {
namespace {
bool g_started = false;
int g_attempts = 0;
}  // namespace

std::optional<QString> bundleUpdateFeed() {
  const QString feed = QStringLiteral(VELTRISA_UPDATE_FEED);
  if (feed.isEmpty()) return std::nullopt;
  return feed;
}

void DirectUpdater::start(const std::optional<QString>& feed) {
  if (g_started) return;
  if (!feed) return;  // no feed: no updater and no menu item
  g_started = true;
  ++g_attempts;
  // There is no updater framework on this platform: the program carries on without update checks.
  log::line(QStringLiteral("Updater"), QStringLiteral("no updater framework on this platform; update checks are off"));
}

bool DirectUpdater::started() { return g_started; }
int DirectUpdater::startAttempts() { return g_attempts; }
void DirectUpdater::resetForTesting() {
  g_started = false;
  g_attempts = 0;
}

}  // namespace veltrisa::runner
