#pragma once
// The host's side of the "veltrisa/packs" channel: keeping the packs folder out of backups,
// the free space of a volume, and the state of the network.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/method_channel.h"

namespace veltrisa::runner {

// One report of the network path.
struct NetworkPath {
  bool satisfied = true;
  bool expensive = false;
  bool constrained = false;
};

// Reports every change of the network path, on the UI thread.
class NetworkMonitor {
 public:
  virtual ~NetworkMonitor() = default;
  virtual void start(std::function<void(NetworkPath)> onReport) = 0;
};

// The system's network information (reachability and metering).
std::unique_ptr<NetworkMonitor> makeSystemNetworkMonitor();

class PackStoreChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kChannelName = "veltrisa/packs";
  explicit PackStoreChannel(engine::Messenger& messenger = engine::Messenger::instance(),
                            std::unique_ptr<NetworkMonitor> monitor = makeSystemNetworkMonitor());
  ~PackStoreChannel() override;

  const std::optional<NetworkPath>& path() const { return path_; }

 private:
  void handle(const engine::MethodCall& call, const engine::ReplyCallback& result);
  std::unique_ptr<NetworkMonitor> monitor_;
  std::optional<NetworkPath> path_;
  engine::MethodChannel channel_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Marks a directory as excluded from backups: true on success, the failure's text otherwise.
std::optional<QString> excludeDirectoryFromBackup(const QString& path);

}  // namespace veltrisa::runner
