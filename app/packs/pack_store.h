#pragma once
// The app-wide keeper of model packs: which asset paths are on the device and where, which
// packs are ready and what is still missing, the download jobs (one per pack, shared by
// every caller), the wanted packs and the mobile-data permission ("packs.v1"), and the
// background download of the wanted packs.
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/packs/pack_directory.h"
#include "app/packs/pack_manifest.h"
#include "platform/prefs/preference_store.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

// One running pack download.
class PackDownloadJob : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 received READ received NOTIFY receivedChanged)
  Q_PROPERTY(qint64 bytes READ bytes CONSTANT)
 public:
  PackDownloadJob(QString packId, qint64 bytes, QObject* parent = nullptr);
  const QString& packId() const { return packId_; }
  qint64 bytes() const { return bytes_; }  // compressed bytes still to fetch when it began
  qint64 received() const { return received_; }
  void setReceived(qint64 v);
  // Received over bytes, limited to 0..1; 0 for a job of no bytes.
  double fraction() const;
  const PackCancelTokenRef& token() const { return token_; }
  // How many callers wait on this job (the one that started it and every one that joined).
  int callers() const { return callers_; }
  void join() { ++callers_; }
  void leave() { callers_ = std::max(0, callers_ - 1); }
  QFuture<void> future() const { return future_; }
  void setFuture(QFuture<void> f) { future_ = std::move(f); }
 signals:
  void receivedChanged();

 private:
  QString packId_;
  qint64 bytes_;
  qint64 received_ = 0;
  int callers_ = 1;
  PackCancelTokenRef token_ = std::make_shared<PackCancelToken>();
  QFuture<void> future_;
};

// The running background batch.
class PackBatchProgress : public QObject {
  Q_OBJECT
 public:
  PackBatchProgress(QStringList packIds, qint64 total, QObject* parent = nullptr)
      : QObject(parent), packIds_(std::move(packIds)), total_(total) {}
  const QStringList& packIds() const { return packIds_; }
  qint64 total() const { return total_; }
  qint64 received() const { return received_; }
  void setReceived(qint64 v) {
    if (v == received_) return;
    received_ = v;
    emit receivedChanged();
  }
 signals:
  void receivedChanged();

 private:
  QStringList packIds_;
  qint64 total_;
  qint64 received_ = 0;
};

class PackStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool available READ available NOTIFY changed)
  Q_PROPERTY(bool cellular READ cellular WRITE setCellular NOTIFY changed)
 public:
  static constexpr const char* kPrefKey = "packs.v1";
  static constexpr qint64 kSpaceMargin = 50'000'000;
  static constexpr qint64 kBackgroundLimit = 2'000'000;  // bytes a held-back pack may exceed

  // The app-wide store. Until the start-up loader has set it up its packs are unavailable.
  static PackStore& instance();
  static PackStore* create(QQmlEngine*, QJSEngine*);

  explicit PackStore(QObject* parent = nullptr);

  // Sets the store up with a manifest, the assets that ship in the bundle, the prepared
  // packs folder and the preference store (may be null), reads "packs.v1" and the
  // installed set, and notifies.
  void setUp(std::shared_ptr<const PackManifest> manifest, QSet<QString> bundled, PackDirectory* directory,
             prefs::StoreRef prefs);
  // Packs cannot be had (no manifest or no packs folder): bundled assets still work, no
  // pack is ready and nothing downloads. The reason is logged and kept.
  void setUnavailable(const QString& reason, QSet<QString> bundled,
                      std::shared_ptr<const PackManifest> manifest = nullptr);

  bool available() const { return directory_ && unavailableReason_.isEmpty(); }
  const QString& unavailableReason() const { return unavailableReason_; }
  const PackManifest& manifest() const { return *manifest_; }
  PackDirectory* directory() const { return directory_; }
  const QSet<QString>& bundled() const { return bundled_; }
  const QSet<QString>& installed() const { return installed_; }
  const QStringList& wanted() const { return wanted_; }
  bool cellular() const { return cellular_; }

  // Asset resolution, for the viewers and the content loaders.
  QString assetUri(const QString& path) const;  // "file://…" of an installed pack file, else the path
  std::optional<QString> localPathOf(const QString& path) const;
  bool hasAsset(const QString& path) const;
  const PackEntry* packOfAsset(const QString& path) const { return manifest_->packOfAsset(path); }
  const PackEntry* byId(const QString& id) const { return manifest_->byId(id); }
  // The bytes of a bundled asset or an installed pack file; none when not on the device or
  // unreadable (logged).
  std::optional<QByteArray> readAssetBytes(const QString& path) const;

  // Pack questions.
  bool isPackReady(const QString& id) const;
  // Every file of the pack ships in the bundle (false for an unknown id).
  bool isPackBuiltIn(const QString& id) const;
  std::vector<const PackEntry*> missingPacks(const QStringList& ids) const;
  // Compressed bytes still to fetch for the missing packs among the ids (a file shared by
  // two of them counts once).
  qint64 bytesNeeded(const QStringList& ids) const;
  // Unpacked bytes of the installed pack files on this device, each local file once.
  qint64 installedBytes() const;
  QFuture<NetworkState> networkState();

  // Jobs.
  QFuture<void> download(const QString& id);
  PackDownloadJob* jobFor(const QString& id) const { return jobs_.value(id); }
  void cancel(const QString& id);
  // One caller gives up on the pack: the job stops only when nobody else waits on it.
  void leave(const QString& id);
  void remove(const QString& id);
  void setCellular(bool on);
  void saveWanted();
  // Adds the known, not ready ids to the wanted set, then runs or joins the background batch.
  QFuture<void> requestPacks(const QStringList& ids);

  // Background batch.
  QFuture<void> resumeWanted();
  PackBatchProgress* batchProgress() const { return batch_; }
  const QStringList& waitingPacks() const { return waiting_; }

  // Tests shorten the waits before the retries of a file.
  void setRetryDelays(std::array<int, 2> ms) { retryDelays_ = ms; }

 signals:
  void changed();
  void batchChanged();

 private:
  bool fileReady(const PackFile& f) const { return bundled_.contains(f.path) || installed_.contains(f.path); }
  void loadWanted();
  void refreshInstalled();
  void runJob(PackDownloadJob* job, std::shared_ptr<QPromise<void>> promise);
  void runFile(PackDownloadJob* job, std::shared_ptr<QPromise<void>> promise, std::vector<PackFile> files, size_t i,
               qint64 done, int attempt);
  QFuture<void> downloadWanted();
  void batchStep(std::shared_ptr<QPromise<void>> promise, QStringList ids, int i);
  void endBatch(const std::shared_ptr<QPromise<void>>& promise);

  std::shared_ptr<const PackManifest> manifest_ = std::make_shared<const PackManifest>();
  QSet<QString> bundled_;
  QPointer<PackDirectory> directory_;
  prefs::StoreRef prefs_;
  QString unavailableReason_ = QStringLiteral("not set up yet");
  QSet<QString> installed_;
  QStringList wanted_;
  bool cellular_ = false;
  QHash<QString, PackDownloadJob*> jobs_;
  PackBatchProgress* batch_ = nullptr;
  QStringList waiting_;
  std::optional<QFuture<void>> runningBatch_;
  std::optional<QFuture<void>> queuedPass_;
  std::array<int, 2> retryDelays_{1000, 4000};
};

// The start-up loader: reads the bundled manifest, lists the bundle, prepares the packs
// folder under the application support directory and sets up PackStore::instance(). Never
// fails: when packs cannot be had the store says so and the bundle still works.
QFuture<void> loadPackStore();

// The pack host of this deployment: the build setting, or VELTRISA_PACK_BASE when set.
QString packBaseOverride();

// The bundle's asset paths ("assets/…"), listed from the assets folder.
QSet<QString> listBundleAssets(const QString& assetsDir);

}  // namespace veltrisa
