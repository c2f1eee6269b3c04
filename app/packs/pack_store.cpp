/*
 * Keeps track of which pack files are on the device, downloads and removes packs, and reads assets
 * from the bundle or the packs folder. loadPackStore() ends in setUp(), or in setUnavailable()
 * when the manifest cannot be read. download() keeps one current job per pack; runJob() checks the
 * free space and runFile() fetches the files in turn. The wanted packs are saved in the
 * preferences, and resumeWanted() works through them in batches that use the same download().
 * installed_ holds asset paths, while size counts and removal go by localName(), since several
 * paths can share one stored file.
 */
#include "app/packs/pack_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPromise>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/packs/pack_wait.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

#ifndef VELTRISA_PACK_BASE
#define VELTRISA_PACK_BASE ""
#endif

namespace veltrisa {

using packs::packErrorOf;
using packs::whenDone;

namespace {
void logLine(const QString& message) { log::line(QStringLiteral("Packs"), message); }

// Shared because QPromise can only be moved, while the callbacks that finish it are copied. Each
// path must call finish(), or those waiting on the future get no normal end.
std::shared_ptr<QPromise<void>> newPromise() {
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  return p;
}
}  // namespace

PackDownloadJob::PackDownloadJob(QString packId, qint64 bytes, QObject* parent)
    : QObject(parent), packId_(std::move(packId)), bytes_(bytes) {}

void PackDownloadJob::setReceived(qint64 v) {
  if (v == received_) return;
  received_ = v;
  emit receivedChanged();
}

// A job with no bytes gives 0 instead of dividing by zero. The clamp keeps the result within 0 and
// 1 if more bytes arrive than were expected.
double PackDownloadJob::fraction() const {
  if (bytes_ < 1) return 0;
  return std::clamp(double(received_) / double(bytes_), 0.0, 1.0);
}

PackStore& PackStore::instance() {
  static PackStore* store = [] {
    auto* s = new PackStore;
    // Without this the QML engine could take ownership of the object and delete it while C++ code
    // still uses it.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    // Until the loader has set it up, the bundle is all there is.
    s->bundled_ = listBundleAssets(paths::assetsDir());
    return s;
  }();
  return *store;
}

PackStore* PackStore::create(QQmlEngine*, QJSEngine*) { return &instance(); }

PackStore::PackStore(QObject* parent) : QObject(parent) {}

// A null manifest becomes an empty one, so lookups need no null check. The manifest must be in
// place before loadWanted(), which drops ids it does not know, and before refreshInstalled(),
// which walks its files.
void PackStore::setUp(std::shared_ptr<const PackManifest> manifest, QSet<QString> bundled, PackDirectory* directory,
                      prefs::StoreRef prefs) {
  manifest_ = manifest ? std::move(manifest) : std::make_shared<const PackManifest>();
  bundled_ = std::move(bundled);
  directory_ = directory;
  prefs_ = std::move(prefs);
  unavailableReason_.clear();
  if (!directory_) unavailableReason_ = QStringLiteral("no packs folder");
  loadWanted();
  refreshInstalled();
}

void PackStore::setUnavailable(const QString& reason, QSet<QString> bundled,
                               std::shared_ptr<const PackManifest> manifest) {
  logLine(QStringLiteral("not available (") + reason + QStringLiteral("); only the bundled content can be used"));
  manifest_ = manifest ? std::move(manifest) : std::make_shared<const PackManifest>();
  bundled_ = std::move(bundled);
  directory_ = nullptr;
  // With no preference store, saveWanted() does nothing from here on, so the saved list is left as
  // it was.
  prefs_.reset();
  unavailableReason_ = reason.isEmpty() ? QStringLiteral("unknown") : reason;
  installed_.clear();
  emit changed();
}

// Reads the saved ids, dropping duplicates and ids the manifest does not know. Parsing does not
// throw; broken text gives a value that is not an object and ends the reading. For wanted ["a", 5,
// "b"] with cellular true, "a" is kept if known, and the permission stays false.
void PackStore::loadWanted() {
  wanted_.clear();
  cellular_ = false;
  if (!prefs_) return;
  const auto text = prefs_->getString(QString::fromLatin1(kPrefKey));
  if (!text) return;
  const nlohmann::json doc = nlohmann::json::parse(text->toStdString(), nullptr, false);
  if (!doc.is_object()) return;
  auto w = doc.find("wanted");
  if (w != doc.end() && !w->is_null()) {
    if (!w->is_array()) return;
    for (const auto& v : *w) {
      if (!v.is_string()) return;  // the reading ends here; the permission stays off
      const QString id = QString::fromStdString(v.get<std::string>());
      if (manifest_->byId(id) && !wanted_.contains(id)) wanted_.append(id);
    }
  }
  auto c = doc.find("cellular");
  if (c != doc.end() && c->is_boolean()) cellular_ = c->get<bool>();
}

void PackStore::saveWanted() {
  if (!prefs_) return;
  // Sorts a copy, so the saved text does not depend on the order of requests while wanted_ keeps
  // the order in which batches run.
  QStringList sorted = wanted_;
  std::sort(sorted.begin(), sorted.end());
  nlohmann::ordered_json doc;
  doc["wanted"] = nlohmann::ordered_json::array();
  for (const QString& id : sorted) doc["wanted"].push_back(id.toStdString());
  doc["cellular"] = cellular_;
  const auto result = prefs_->setString(QString::fromLatin1(kPrefKey), QString::fromStdString(doc.dump()));
  if (!result) logLine(QStringLiteral("could not save ") + QString::fromLatin1(kPrefKey) + QStringLiteral(" (") + result.error + QLatin1Char(')'));
}

void PackStore::refreshInstalled() {
  if (!directory_) return;
  installed_.clear();
  for (const auto& pack : manifest_->packs())
    for (const auto& f : pack.files)
      if (directory_->isInstalled(f)) installed_.insert(f.path);
  emit changed();
}

QString PackStore::assetUri(const QString& path) const {
  if (auto local = localPathOf(path)) return QUrl::fromLocalFile(*local).toString();
  return path;
}

// A bundled file wins over a downloaded one, so this gives a path only for assets that must come
// from the packs folder.
std::optional<QString> PackStore::localPathOf(const QString& path) const {
  if (!available() || bundled_.contains(path) || !installed_.contains(path)) return std::nullopt;
  const PackFile* f = manifest_->fileForAsset(path);
  if (!f) return std::nullopt;
  return directory_->localPath(*f);
}

// With the store available, an asset counts as missing only if some pack lists it and it is not
// installed. A path that neither the bundle nor the manifest knows gives true.
bool PackStore::hasAsset(const QString& path) const {
  if (bundled_.contains(path) || installed_.contains(path)) return true;
  if (!available()) return false;
  return manifest_->packOfAsset(path) == nullptr;
}

// A pack file that is not bundled is read from the packs folder, and everything else from the
// app's assets. A missing file gives nullopt quietly; a failed read is logged and gives nullopt
// too.
std::optional<QByteArray> PackStore::readAssetBytes(const QString& path) const {
  try {
    if (!bundled_.contains(path)) {
      if (const PackFile* f = manifest_->fileForAsset(path)) {
        if (!available() || !installed_.contains(path)) return std::nullopt;
        return directory_->readFile(*f);
      }
    }
    QFile file(paths::assetPath(path));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
  } catch (const std::exception& e) {
    logLine(QStringLiteral("cannot read ") + path + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    return std::nullopt;
  }
}

// A pack with no files counts as ready, because all_of is true for an empty list.
bool PackStore::isPackReady(const QString& id) const {
  const PackEntry* p = manifest_->byId(id);
  if (!p) return available();  // an id no manifest knows needs nothing, unless nothing is known
  return std::all_of(p->files.begin(), p->files.end(), [this](const PackFile& f) { return fileReady(f); });
}

bool PackStore::isPackBuiltIn(const QString& id) const {
  const PackEntry* p = manifest_->byId(id);
  if (!p) return false;
  return std::all_of(p->files.begin(), p->files.end(), [this](const PackFile& f) { return bundled_.contains(f.path); });
}

std::vector<const PackEntry*> PackStore::missingPacks(const QStringList& ids) const {
  std::vector<const PackEntry*> out;
  for (const QString& id : ids)
    if (const PackEntry* p = manifest_->byId(id); p && !isPackReady(id)) out.push_back(p);
  return out;
}

// Adds the compressed sizes of the files still to fetch, counting a shared local file once. Two
// missing packs of 5 MB and 4 MB that also share a 3 MB file need 12 MB, not 15 MB.
qint64 PackStore::bytesNeeded(const QStringList& ids) const {
  qint64 n = 0;
  QSet<QString> counted;
  for (const PackEntry* p : missingPacks(ids))
    for (const auto& f : p->files)
      if (!fileReady(f) && !counted.contains(f.localName())) {
        counted.insert(f.localName());
        n += f.gz;
      }
  return n;
}

// Counts unpacked sizes, unlike bytesNeeded(), and leaves out bundled files, which take no room in
// the packs folder.
qint64 PackStore::installedBytes() const {
  qint64 n = 0;
  QSet<QString> counted;
  for (const auto& p : manifest_->packs())
    for (const auto& f : p.files)
      if (installed_.contains(f.path) && !bundled_.contains(f.path) && !counted.contains(f.localName())) {
        counted.insert(f.localName());
        n += f.size;
      }
  return n;
}

QFuture<NetworkState> PackStore::networkState() {
  if (!directory_) return QtFuture::makeReadyFuture(NetworkState{});
  return directory_->networkState();
}

// A second request for a running pack joins its job and shares the future. An unknown id does not
// reach runJob(): it counts as ready while the store is available and fails with noPackStore
// otherwise. The id is saved as wanted before any file is fetched, so a later resumeWanted() can
// take up an interrupted download.
QFuture<void> PackStore::download(const QString& id) {
  if (isPackReady(id)) return QtFuture::makeReadyFuture();
  if (PackDownloadJob* job = jobs_.value(id); job && !job->token()->cancelled()) {
    job->join();
    return job->future();
  }
  if (!available()) return packs::failedWith(PackError::noPackStore());
  auto* job = new PackDownloadJob(id, bytesNeeded({id}), this);
  auto promise = newPromise();
  job->setFuture(promise->future());
  jobs_.insert(id, job);
  if (!wanted_.contains(id)) {
    wanted_.append(id);
    saveWanted();
  }
  emit changed();
  runJob(job, promise);
  return job->future();
}

// The pack must be in the manifest, as download() makes sure. The space needed is kSpaceMargin
// plus unpacked sizes, because the files are stored unpacked.
void PackStore::runJob(PackDownloadJob* job, std::shared_ptr<QPromise<void>> promise) {
  const PackEntry* pack = manifest_->byId(job->packId());
  std::vector<PackFile> files;
  qint64 need = kSpaceMargin;
  for (const auto& f : pack->files) {
    if (!installed_.contains(f.path)) need += f.size;
    if (!fileReady(f)) files.push_back(f);
  }
  whenDone(directory_->freeBytes(), this, [this, job, promise, files, need](QFuture<std::optional<qint64>> f) {
    const std::optional<qint64> free = f.result();
    // An unknown amount of free space does not stop the download, and exactly the needed amount is
    // enough.
    if (free && *free < need) {
      // After a cancel, a new job may already stand under this id; only this job's own entry may
      // be removed.
      if (jobs_.value(job->packId()) == job) jobs_.remove(job->packId());
      job->deleteLater();
      emit changed();
      promise->setException(PackException({PackErrorKind::noSpace, QString::number(need) + QStringLiteral(" bytes needed, ") +
                                                                      QString::number(*free) + QStringLiteral(" free")}));
      promise->finish();
      return;
    }
    runFile(job, promise, files, 0, 0, 0);
  });
}

// Fetches file i, then calls itself for the next one. done is the compressed size of the files
// before i, and attempt counts the retries of this file. With files of 4 MB and 6 MB, the second
// starts at done = 4 MB and reports 4 MB plus its own count.
void PackStore::runFile(PackDownloadJob* job, std::shared_ptr<QPromise<void>> promise, std::vector<PackFile> files,
                        size_t i, qint64 done, int attempt) {
  // The single way out of a running job. The job leaves jobs_ before the promise finishes, so
  // whoever waits on the future no longer finds it there.
  auto end = [this, job, promise](std::optional<PackError> error) {
    if (jobs_.value(job->packId()) == job) jobs_.remove(job->packId());
    job->deleteLater();
    emit changed();
    if (error) promise->setException(PackException(*error));
    promise->finish();
  };
  if (job->token()->cancelled()) return end(PackError::cancelledError());
  if (i >= files.size()) return end(std::nullopt);
  const PackFile file = files[i];
  auto next = [this, job, promise, files, i, file](qint64 doneBefore) {
    const qint64 d = doneBefore + file.gz;
    job->setReceived(d);
    // Marks this asset path as present even if another path had already brought the same stored
    // file.
    installed_.insert(file.path);
    runFile(job, promise, files, i + 1, d, 0);
  };
  if (directory_ && directory_->isInstalled(file)) return next(done);  // shared with a pack already here
  if (!directory_) return end(PackError::noPackStore());
  // Progress may still be reported after the job is deleted; the guarded pointer turns that into a
  // no-op.
  QPointer<PackDownloadJob> guard(job);
  QFuture<void> f = directory_->download(file, job->token(), [guard, done](qint64 count) {
    if (guard) guard->setReceived(done + count);
  });
  whenDone(f, this, [this, job, promise, files, i, done, attempt, next, end](QFuture<void> r) {
    const auto error = packErrorOf(r);
    if (!error) return next(done);
    if (job->token()->cancelled()) return end(PackError::cancelledError());
    // Network and http errors get two retries, a checksum error one, and others none, so a file is
    // tried three times at most. A retry keeps done, so progress falls back to the start of this
    // file.
    const int allowed = (error->kind == PackErrorKind::network || error->kind == PackErrorKind::http) ? 2
                        : error->kind == PackErrorKind::checksum                                       ? 1
                                                                                                       : 0;
    if (attempt >= allowed) return end(error);
    QTimer::singleShot(retryDelays_[std::min(attempt, 1)], this, [this, job, promise, files, i, done, attempt, end] {
      if (job->token()->cancelled()) return end(PackError::cancelledError());
      runFile(job, promise, files, i, done, attempt + 1);
    });
  });
}

// Does nothing without a job, even if the id is wanted. Otherwise the pack also leaves the wanted
// list, or the next background pass would fetch it again.
void PackStore::cancel(const QString& id) {
  PackDownloadJob* job = jobs_.value(id);
  if (!job) return;
  job->token()->cancel();
  jobs_.remove(id);  // the job ends on its own; a new download starts afresh
  emit changed();
  if (wanted_.removeAll(id) > 0) saveWanted();
}

// Only the last caller to leave cancels the download; while others still wait, the job goes on.
void PackStore::leave(const QString& id) {
  PackDownloadJob* job = jobs_.value(id);
  if (!job) return;
  if (job->callers() > 1) {
    job->leave();
    return;
  }
  cancel(id);
}

void PackStore::remove(const QString& id) {
  cancel(id);
  const PackEntry* pack = manifest_->byId(id);
  if (pack && directory_) {
    // Files that another pack on this device (or on its way) lists stay.
    QSet<QString> keepNames, keepPaths;
    // Gathered before anything is removed, because isPackReady() of the other packs depends on
    // installed_. Names decide which stored files stay and paths decide which assets stay
    // installed: a file shared under another path is kept while this pack's own path is dropped.
    for (const auto& other : manifest_->packs()) {
      if (other.id == id || !(isPackReady(other.id) || jobs_.contains(other.id))) continue;
      for (const auto& f : other.files) {
        keepNames.insert(f.localName());
        keepPaths.insert(f.path);
      }
    }
    for (const auto& f : pack->files) {
      if (bundled_.contains(f.path)) continue;
      if (!keepNames.contains(f.localName())) {
        try {
          directory_->deleteFile(f);
        } catch (const std::exception& e) {
          logLine(QStringLiteral("could not remove ") + f.path + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
        }
      }
      if (!keepPaths.contains(f.path)) installed_.remove(f.path);
    }
  }
  if (wanted_.removeAll(id) > 0) saveWanted();
  emit changed();
}

// Turning the permission on starts the packs that were waiting for it. Turning it off does not
// stop a running download, but batchStep() checks it before each later pack.
void PackStore::setCellular(bool on) {
  cellular_ = on;
  saveWanted();
  emit changed();
  if (on) resumeWanted();
}

QFuture<void> PackStore::requestPacks(const QStringList& ids) {
  if (!available()) return QtFuture::makeReadyFuture();
  bool grew = false;
  for (const QString& id : ids) {
    if (!manifest_->byId(id) || isPackReady(id) || wanted_.contains(id)) continue;
    wanted_.append(id);
    grew = true;
  }
  if (grew) {
    saveWanted();
    emit changed();
  }
  return resumeWanted();
}

// Runs one batch at a time with at most one more pass queued. Two calls during a batch get the
// same queued future, and the single pass after it covers the ids added by both.
QFuture<void> PackStore::resumeWanted() {
  if (!available()) return QtFuture::makeReadyFuture();
  if (!runningBatch_) {
    QFuture<void> f = downloadWanted();
    if (f.isFinished()) return f;
    runningBatch_ = f;
    whenDone(f, this, [this](QFuture<void>) { runningBatch_.reset(); });
    return f;
  }
  if (queuedPass_) return *queuedPass_;
  auto promise = newPromise();
  queuedPass_ = promise->future();
  whenDone(*runningBatch_, this, [this, promise](QFuture<void>) {
    // Cleared before the call below, which could otherwise return this same queued future and wait
    // for itself.
    queuedPass_.reset();
    runningBatch_.reset();  // it has ended; its own watcher may not have run yet
    whenDone(resumeWanted(), this, [promise](QFuture<void>) { promise->finish(); });
  });
  return *queuedPass_;
}

// Sorts the wanted packs that are not ready into those to fetch now and those waiting for a
// cheaper connection or the permission. waiting_ is updated even when offline, and the future then
// finishes without an error.
QFuture<void> PackStore::downloadWanted() {
  auto promise = newPromise();
  QFuture<void> future = promise->future();
  whenDone(networkState(), this, [this, promise](QFuture<NetworkState> f) {
    const NetworkState net = f.result();
    QStringList batch;
    waiting_.clear();
    for (const QString& id : wanted_) {
      if (!manifest_->byId(id) || isPackReady(id)) continue;
      if (net.expensive && !cellular_ && bytesNeeded({id}) > kBackgroundLimit)
        waiting_.append(id);
      else
        batch.append(id);
    }
    emit changed();
    if (batch.isEmpty() || !net.online) {
      promise->finish();
      return;
    }
    batch_ = new PackBatchProgress(batch, bytesNeeded(batch), this);
    emit batchChanged();
    batchStep(promise, batch, 0);
  });
  return future;
}

// The ids were fixed when the batch began, so each is checked again: it may have been removed,
// cancelled or downloaded since. The network is also asked again for each pack, as it can change
// between downloads.
void PackStore::batchStep(std::shared_ptr<QPromise<void>> promise, QStringList ids, int i) {
  if (i >= ids.size()) return endBatch(promise);
  const QString id = ids[i];
  if (!manifest_->byId(id) || isPackReady(id) || !wanted_.contains(id)) return batchStep(promise, ids, i + 1);
  whenDone(networkState(), this, [this, promise, ids, i, id](QFuture<NetworkState> f) {
    const NetworkState net = f.result();
    if (!net.online) return endBatch(promise);
    if (net.expensive && !cellular_ && bytesNeeded({id}) > kBackgroundLimit) return batchStep(promise, ids, i + 1);
    if (!batch_) return endBatch(promise);
    const qint64 base = batch_->received();
    QFuture<void> d = download(id);
    PackDownloadJob* job = jobFor(id);
    // Read now, because the job deletes itself when it ends and must not be used in the callback
    // below.
    const qint64 bytes = job ? job->bytes() : 0;
    QMetaObject::Connection follow;
    if (job) {
      follow = connect(job, &PackDownloadJob::receivedChanged, this, [this, job, base] {
        if (batch_) batch_->setReceived(base + job->received());
      });
    }
    whenDone(d, this, [this, promise, ids, i, id, base, bytes, follow](QFuture<void> r) {
      disconnect(follow);
      // Sets the batch to the end of this pack's share whatever the outcome: with base 10 MB and a
      // 6 MB job that stopped at 2 MB, progress goes from 12 MB to 16 MB.
      if (batch_) batch_->setReceived(base + bytes);
      if (const auto error = packErrorOf(r)) {
        logLine(QStringLiteral("background download of ") + id + QStringLiteral(" stopped (") + nameOf(error->kind) +
                QStringLiteral(": ") + error->message + QLatin1Char(')'));
        // A full device ends the batch, while after other errors the next pack is tried. A pack
        // that failed without being cancelled stays wanted for a later pass.
        if (error->kind == PackErrorKind::noSpace) return endBatch(promise);
      }
      batchStep(promise, ids, i + 1);
    });
  });
}

// Clears batch_ before the signals, so listeners see no running batch, and finishes the promise
// last. Download errors are logged in batchStep() and do not reach this future.
void PackStore::endBatch(const std::shared_ptr<QPromise<void>>& promise) {
  if (batch_) {
    batch_->deleteLater();
    batch_ = nullptr;
  }
  emit batchChanged();
  emit changed();
  promise->finish();
}

// The environment variable, when set, wins over the value built in. A slash is added to a base
// that lacks one, so "packs/base" becomes "packs/base/".
QString packBaseOverride() {
  QString base = qEnvironmentVariableIsSet("VELTRISA_PACK_BASE") ? qEnvironmentVariable("VELTRISA_PACK_BASE")
                                                                  : QStringLiteral(VELTRISA_PACK_BASE);
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base;
}

// Gives paths in the form the rest of the store uses: packs/manifest.json under the folder becomes
// assets/packs/manifest.json.
QSet<QString> listBundleAssets(const QString& assetsDir) {
  QSet<QString> out;
  const QDir root(assetsDir);
  QDirIterator it(assetsDir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out.insert(QStringLiteral("assets/") + root.relativeFilePath(it.next()));
  return out;
}

// The returned future finishes without an error in both outcomes, so callers must ask the store
// whether packs are available.
QFuture<void> loadPackStore() {
  PackStore& store = PackStore::instance();
  auto promise = newPromise();
  QFuture<void> future = promise->future();
  QSet<QString> bundled = listBundleAssets(paths::assetsDir());
  std::shared_ptr<const PackManifest> manifest;
  try {
    QFile file(paths::assetPath(QStringLiteral("packs/manifest.json")));
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error(("cannot read assets/packs/manifest.json: " + file.errorString()).toStdString());
    manifest = readPackManifest(file.readAll(), packBaseOverride());
    for (const auto& p : manifest->packs())
      for (const auto& f : p.files) bundled.remove(f.path);  // pack files come from the packs folder only
    auto* directory = new PackDirectory(paths::appDataDir(), &store);
    // Started before the preferences are loaded so that both can go on together; setUp() waits for
    // the two.
    QFuture<void> prepared = directory->prepare();
    whenDone(prefs::instance(), &store, [&store, promise, manifest, bundled, directory, prepared](QFuture<prefs::StoreRef> p) {
      prefs::StoreRef prefsRef;
      try {
        prefsRef = p.result();
      } catch (const std::exception& e) {
        // Packs still work without preferences, but the wanted list and the permission then last
        // only until the app ends.
        logLine(QStringLiteral("no preference store (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
      }
      whenDone(prepared, &store, [&store, promise, manifest, bundled, directory, prefsRef](QFuture<void>) {
        store.setUp(manifest, bundled, directory, prefsRef);
        QSet<QString> names;
        for (const auto& pack : manifest->packs())
          for (const auto& f : pack.files) names.insert(f.localName());
        // Runs after setUp() and gets the local names of all packs in the manifest, not only of
        // the installed ones.
        directory->cleanup(names);
        promise->finish();
      });
    });
  } catch (const std::exception& e) {
    store.setUnavailable(QString::fromUtf8(e.what()), bundled, manifest);
    promise->finish();
  }
  return future;
}

}  // namespace veltrisa
