#pragma once
// The packs folder and everything done to it: where a pack file lives, whether it is
// installed, the resumable download of one compressed file (unpacked and hashed as it
// arrives), deletion, the removal of stray files, and the questions put to the host over
// the "veltrisa/packs" channel (backup exclusion, free space, network state).
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/packs/pack_manifest.h"
#include "app/shell/records.h"

namespace veltrisa {

struct NetworkState {
  bool online = true;
  bool expensive = false;  // metered or constrained
};

// Cancels a download: the first cancel runs every registered callback, in order.
class PackCancelToken {
 public:
  bool cancelled() const { return cancelled_; }
  // Runs at once when already cancelled.
  void onCancel(std::function<void()> callback);
  void cancel();

 private:
  bool cancelled_ = false;
  std::vector<std::function<void()>> callbacks_;
};
using PackCancelTokenRef = std::shared_ptr<PackCancelToken>;

class PackDirectory : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kChannelName = "veltrisa/packs";
  static constexpr int kTimeoutMs = 15000;

  // `supportDir` is the application support directory; its "packs" folder is used.
  explicit PackDirectory(QString supportDir, QObject* parent = nullptr);

  // Creates the folder (throws std::runtime_error when it cannot) and asks the host to keep
  // it out of backups (a refusal is only logged). Completes when the host has answered.
  QFuture<void> prepare();
  bool prepared() const { return prepared_; }
  const QString& folder() const { return folder_; }

  QString localPath(const PackFile& file) const;
  // A file of the right length at the local path (the hash is not recomputed).
  bool isInstalled(const PackFile& file) const;
  // Deletes the installed file, its partial download and its unpacking target.
  // Throws std::runtime_error when one exists and cannot be deleted.
  void deleteFile(const PackFile& file);
  // The installed file's bytes, or none when it is absent; throws when it cannot be read.
  std::optional<QByteArray> readFile(const PackFile& file) const;

  // Removes files the manifest no longer names and unpacking leftovers, on the next turn of
  // the event loop; files of a download in progress are left alone.
  void cleanup(QSet<QString> expectedLocalNames);

  // Downloads, unpacks and verifies one file. Progress reports compressed bytes, including
  // those of earlier attempts kept in the partial file. Fails with PackException.
  QFuture<void> download(const PackFile& file, PackCancelTokenRef token, std::function<void(qint64)> progress);

  // The host's answers; they never fail.
  QFuture<std::optional<qint64>> freeBytes();
  QFuture<NetworkState> networkState();

  // The local names of the files being downloaded right now.
  const QSet<QString>& active() const { return active_; }

 signals:
  void cleanupFinished();

 private:
  friend class FileDownload;
  QString folder_;
  bool prepared_ = false;
  QSet<QString> active_;
};

}  // namespace veltrisa
