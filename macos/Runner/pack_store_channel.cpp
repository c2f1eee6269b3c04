/*
 * Answers method calls about keeping a folder out of backups, free disk space and the state of the
 * network. The monitor pushes its reports and the channel keeps the latest in path_, so a network
 * call is answered from memory, while the other two look at the disk when called. Both callbacks
 * hold a weak reference to alive_, which the destructor drops first, so a late report or call does
 * not touch a destroyed channel.
 */
#include "macos/Runner/pack_store_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QStorageInfo>
#include <QVariantMap>

#include "platform/files/save_file.h"

namespace veltrisa::runner {
namespace {

class SystemNetworkMonitor : public NetworkMonitor {
 public:
  void start(std::function<void(NetworkPath)> onReport) override {
    onReport_ = std::move(onReport);
    // instance() is null until a backend is loaded. If none loads, no report is ever made.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return;
    auto report = [this, info] {
      const auto r = info->reachability();
      // An unknown state is dropped, so the receiver keeps the last definite report.
      if (r == QNetworkInformation::Reachability::Unknown) return;  // nothing known yet
      NetworkPath p;
      p.satisfied = r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site;
      p.expensive = info->isMetered();
      p.constrained = false;
      onReport_(p);
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, &guard_, report);
    QObject::connect(info, &QNetworkInformation::isMeteredChanged, &guard_, report);
    // The signals fire only on a change, so the present state is reported by hand. This runs
    // inside start, so onReport_ has to be set before it.
    report();
  }

 private:
  std::function<void(NetworkPath)> onReport_;
  // Declared after onReport_, so it is destroyed first and the connections are cut while the
  // callback still exists.
  QObject guard_;  // disconnects the reports when the monitor goes
};

}  // namespace

std::unique_ptr<NetworkMonitor> makeSystemNetworkMonitor() { return std::make_unique<SystemNetworkMonitor>(); }

// An empty result means the folder is marked; a text is the reason it is not.
std::optional<QString> excludeDirectoryFromBackup(const QString& path) {
  // Backup tools of this platform skip a directory that holds a cache directory tag.
  const QFileInfo dir(path);
  if (!dir.exists() || !dir.isDir())
    return QStringLiteral("The folder \u201C%1\u201D doesn\u2019t exist.").arg(dir.fileName());
  const QString tag = QDir(path).filePath(QStringLiteral("CACHEDIR.TAG"));
  static const QByteArray kTag =
      "Signature: 8a477f597d28d172789f06886806bc55\n"
      "# This folder holds downloaded model packs that can be fetched again.\n";
  QFile existing(tag);
  // A tag cut short by an earlier failed write does not count; it is written again.
  if (existing.open(QIODevice::ReadOnly) && existing.read(kTag.size() + 1) == kTag) return std::nullopt;
  existing.close();
  if (const auto why = files::replaceFile(tag, kTag))
    return QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be marked: %2").arg(dir.fileName(), *why);
  return std::nullopt;
}

PackStoreChannel::PackStoreChannel(engine::Messenger& messenger, std::unique_ptr<NetworkMonitor> monitor)
    : monitor_(std::move(monitor)), channel_(QString::fromLatin1(kChannelName), messenger) {
  std::weak_ptr<bool> alive = alive_;
  if (monitor_) {
    monitor_->start([this, alive](NetworkPath p) {
      if (alive.expired()) return;
      path_ = p;
    });
  }
  channel_.setMethodCallHandler([this, alive](const engine::MethodCall& call, engine::ReplyCallback result) {
    if (alive.expired()) return;  // not answered
    handle(call, result);
  });
}

PackStoreChannel::~PackStoreChannel() {
  alive_.reset();
  channel_.setMethodCallHandler({});
}

void PackStoreChannel::handle(const engine::MethodCall& call, const engine::ReplyCallback& result) {
  const bool isText = call.arguments.typeId() == QMetaType::QString;
  if (call.method == QLatin1String("excludeFromBackup")) {
    // An argument that is not text gets a plain false, not an error.
    if (!isText) {
      result(engine::MethodReply::success(false));
      return;
    }
    if (auto failure = excludeDirectoryFromBackup(call.arguments.toString()))
      result(engine::MethodReply::error(QStringLiteral("backup"), *failure));
    else
      result(engine::MethodReply::success(true));
  } else if (call.method == QLatin1String("freeBytes")) {
    const QString path = isText ? call.arguments.toString() : QDir::homePath();
    QStorageInfo info;
    // A path that doesn't exist leaves info invalid, so the answer is a null value and not a
    // number.
    if (QFileInfo::exists(path)) info.setPath(path);
    if (info.isValid() && info.isReady() && info.bytesAvailable() >= 0)
      result(engine::MethodReply::success(QVariant::fromValue<qint64>(info.bytesAvailable())));
    else
      result(engine::MethodReply::success(QVariant()));
  } else if (call.method == QLatin1String("network")) {
    QVariantMap answer;
    // Before the first report the network counts as online and not expensive.
    if (!path_) {
      answer.insert(QStringLiteral("online"), true);
      answer.insert(QStringLiteral("expensive"), false);
    } else {
      answer.insert(QStringLiteral("online"), path_->satisfied);
      // A constrained path is passed on as expensive: expensive false with constrained true
      // answers true.
      answer.insert(QStringLiteral("expensive"), path_->expensive || path_->constrained);
    }
    result(engine::MethodReply::success(answer));
  } else {
    result(engine::MethodReply::notImplemented());
  }
}

}  // namespace veltrisa::runner
