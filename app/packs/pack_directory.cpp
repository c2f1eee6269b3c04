/*
 * Downloads gzip-packed files into a "packs" folder and manages what lies there. A download
 * streams the compressed bytes into a ".gz.part" file and at the same time unpacks and hashes them
 * into a ".tmp" file; the final name appears only after size and SHA-256 match. The partial file
 * is what a later attempt resumes from, so the way a download ends decides which files stay. The
 * set of active names is shared between downloads and cleanup(), which leaves those files alone.
 * Results and download errors travel through futures, while plain file operations throw.
 */
#include "app/packs/pack_directory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <zlib.h>

#include "platform/engine/method_channel.h"
#include "platform/log/log.h"

namespace veltrisa {

// A callback registered after the cancel runs at once, so a late listener does not miss it.
void PackCancelToken::onCancel(std::function<void()> callback) {
  if (cancelled_) {
    callback();
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void PackCancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // The list is moved out before it is run, and the flag is already set. A callback that registers
  // another one therefore gets it run directly, and the loop's list does not change under it. A
  // second cancel() does nothing.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& c : callbacks) c();
}

namespace {

const QString kPart = QStringLiteral(".gz.part");
const QString kTmp = QStringLiteral(".tmp");

void logLine(const QString& message) { log::line(QStringLiteral("Packs"), message); }

// QPromise cannot be copied, so the reply callback and the calling function share one through the
// pointer.
template <typename T>
void fulfil(const std::shared_ptr<QPromise<T>>& p, T value) {
  p->addResult(std::move(value));
  p->finish();
}

// A failed write: no space (or quota) is its own kind, anything else is a write error.
PackError writeError(const QFile& file, int err) {
  if (err == ENOSPC || err == EDQUOT)
    return {PackErrorKind::noSpace, QStringLiteral("no space left to write ") + QFileInfo(file).fileName()};
  // Other write failures share the network kind; only the message tells them apart from a transfer
  // error.
  return {PackErrorKind::network, QStringLiteral("write error on ") + QFileInfo(file).fileName() + QStringLiteral(": ") +
                                      file.errorString()};
}

}  // namespace

// One download of one file: request, stream to the partial file, unpack and hash on the fly
// into the ".tmp" file, then check and install.
class FileDownload : public QObject {
 public:
  FileDownload(PackDirectory* dir, PackFile file, PackCancelTokenRef token, std::function<void(qint64)> progress)
      : QObject(dir), dir_(dir), file_(std::move(file)), token_(std::move(token)), progress_(std::move(progress)) {
    promise_.start();
    local_ = dir_->localPath(file_);
    part_.setFileName(local_ + kPart);
    tmp_.setFileName(local_ + kTmp);
    out_.resize(256 * 1024);
  }
  // Covers a download destroyed together with its directory before finish() could release the
  // decoder.
  ~FileDownload() override {
    if (inflating_) inflateEnd(&z_);
  }

  QFuture<void> future() { return promise_.future(); }

  void start() {
    // Nothing has been opened yet, so files from earlier attempts stay as they are.
    if (token_->cancelled()) return fail(PackError::cancelledError(), Keep::all);
    // Entered before the files are touched, so that a cleanup() running later skips this name.
    // finish() takes it out again.
    dir_->active_.insert(file_.localName());
    const qint64 have = QFileInfo(part_.fileName()).isFile() ? QFileInfo(part_.fileName()).size() : 0;
    have_ = have;
    if (have_ > file_.gz) {  // more than the whole file: it cannot be a prefix of it
      QFile::remove(part_.fileName());
      have_ = 0;
    }
    if (have_ > 0 && have_ == file_.gz) {
      // Everything arrived in an earlier run; only the check is left.
      count_ = have_;
      if (progress_) progress_(count_);
      if (!beginUnpack() || !feedExistingPart()) return;
      return complete();
    }
    manager_ = new QNetworkAccessManager(this);
    manager_->setTransferTimeout(PackDirectory::kTimeoutMs);
    QNetworkRequest request{QUrl(file_.downloadUrl())};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Veltrisa"));
    // The body is the gzip file itself; nothing may unpack it on the way.
    request.setRawHeader("Accept-Encoding", "identity");
    // An open-ended range asks for the rest: with 400 of 1000 bytes kept, "bytes=400-" requests
    // the last 600. The server may still answer with the whole file, which onHeaders() sorts out.
    if (have_ > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(have_) + "-");
    reply_ = manager_->get(request);
    // Limits what the reply holds in memory to 1 MiB when the disk is slower than the network.
    reply_->setReadBufferSize(1 << 20);
    QPointer<FileDownload> self(this);
    // The token may outlive this object, hence the guarded pointer. The abort makes the reply emit
    // finished, and onFinished() then reports the cancellation.
    token_->onCancel([self] {
      if (self && self->reply_) self->reply_->abort();
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] { onData(); });
    connect(reply_, &QNetworkReply::finished, this, [this] { onFinished(); });
  }

 private:
  // What fail() leaves on disk: `all` keeps both working files, `partOnly` drops the unpacked
  // ".tmp", `nothing` drops both.
  enum class Keep { all, partOnly, nothing };

  bool headersDone() const { return started_; }

  // Reads the status once the headers are in; false when the download has ended.
  bool onHeaders() {
    if (started_) return true;
    // Set before the checks, because both onData() and onFinished() come through here and the
    // files must be set up once.
    started_ = true;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qint64 start = 0;
    // A partial answer is accepted if it starts where the kept bytes end, or at 0. With 400 bytes
    // kept, "bytes 400-999/1000" continues the file and "bytes 0-999/1000" starts it over; a start
    // at 300 would put wrong bytes into the file and ends the download.
    if (status == 206) {
      start = have_;
      const QByteArray range = reply_->rawHeader("Content-Range");
      static const QRegularExpression shape(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
      const auto m = shape.match(QString::fromLatin1(range).trimmed());
      const qint64 from = m.hasMatch() ? m.captured(1).toLongLong() : -1;
      if (from == 0) {
        start = 0;  // the whole file after all
      } else if (from != have_) {
        QFile::remove(part_.fileName());
        fail({PackErrorKind::network, QStringLiteral("the server answered the range from ") +
                                          (from < 0 ? QStringLiteral("an unreadable start") : QString::number(from)) +
                                          QStringLiteral(" instead of ") + QString::number(have_)},
             Keep::nothing);
        return false;
      }
    } else if (status == 416) {
      // The server refuses the range, so the kept bytes are of no use; without them the next
      // attempt asks for the whole file.
      QFile::remove(part_.fileName());
      fail(PackError::rangeNotSatisfiable(), Keep::nothing);
      return false;
    } else if (status != 200) {
      if (status == 0) return true;  // no HTTP answer: the transfer error speaks in onFinished
      fail({PackErrorKind::http, QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(" for ") +
                                     file_.downloadUrl()},
           Keep::partOnly);
      return false;
    }
    // For a status 200, start is still 0 even if a range was requested: the body is the whole
    // file, and the partial file is truncated below instead of appended to.
    if (!beginUnpack()) return false;
    if (start > 0) {
      // The decoder and hash cannot be resumed from disk, so the kept bytes are run through them
      // first. This has to happen before new data arrives, as the gzip stream must be decoded in
      // order.
      if (!feedExistingPart()) return false;
      if (!part_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(writeError(part_, errno), Keep::partOnly);
        return false;
      }
    } else if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      fail(writeError(part_, errno), Keep::partOnly);
      return false;
    }
    // Counts the kept bytes too, so progress after a resume goes on from 400 rather than from 0.
    count_ = start;
    if (progress_) progress_(count_);
    return true;
  }

  bool beginUnpack() {
    if (inflating_) inflateEnd(&z_);
    z_ = {};
    // In zlib, 15 is the largest window and the added 16 accepts a gzip wrapper only, so raw or
    // zlib-wrapped data is refused.
    if (inflateInit2(&z_, 15 + 16) != Z_OK) {
      fail({PackErrorKind::checksum, QStringLiteral("not a gzip file: the decoder did not start")}, Keep::nothing);
      return false;
    }
    inflating_ = true;
    // The unpacked output restarts from the first byte, so the counter, the hash and the ".tmp"
    // file are reset together; keeping one of them would break the final check.
    ended_ = false;
    unpacked_ = 0;
    hash_.reset();
    tmp_.close();
    if (!tmp_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      fail(writeError(tmp_, errno), Keep::partOnly);
      return false;
    }
    return true;
  }

  // Runs the bytes kept from an earlier attempt through the decoder.
  bool feedExistingPart() {
    QFile in(part_.fileName());
    if (!in.open(QIODevice::ReadOnly)) {
      fail({PackErrorKind::network, QStringLiteral("cannot read ") + in.fileName() + QStringLiteral(": ") + in.errorString()},
           Keep::nothing);
      return false;
    }
    QByteArray chunk;
    while (!(chunk = in.read(256 * 1024)).isEmpty())
      if (!unpack(chunk)) return false;
    return true;
  }

  // Decodes, hashes and writes one compressed chunk; false when the download has ended.
  bool unpack(const QByteArray& chunk) {
    // Catches data that arrives in a later chunk than the end of the stream; the check after the
    // loop catches it within the same chunk.
    if (ended_) {
      fail({PackErrorKind::checksum, QStringLiteral("not a gzip file: data after the end of the stream")},
           Keep::nothing);
      return false;
    }
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
    z_.avail_in = uInt(chunk.size());
    // One compressed chunk can unpack to far more than the 256 KiB buffer, so the buffer is
    // emptied and offered again until the input is used up.
    while (z_.avail_in > 0 && !ended_) {
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = uInt(out_.size());
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        const QString why = z_.msg ? QString::fromLatin1(z_.msg) : QStringLiteral("zlib error ") + QString::number(rc);
        fail({PackErrorKind::checksum, QStringLiteral("not a gzip file: ") + why}, Keep::nothing);
        return false;
      }
      // The decoder lowers avail_out by what it wrote, so the difference is the number of new
      // bytes.
      const qint64 n = qint64(out_.size()) - z_.avail_out;
      unpacked_ += n;
      // Checked before writing, so a stream that unpacks to too much cannot fill the disk. With a
      // size of 1000 and 900 bytes done, another 200 make 1100 and end the download without being
      // written.
      if (unpacked_ > file_.size) {
        fail({PackErrorKind::checksum, QStringLiteral("sha256 mismatch for ") + file_.path +
                                           QStringLiteral(" (more than ") + QString::number(file_.size) +
                                           QStringLiteral(" unpacked bytes)")},
             Keep::nothing);
        return false;
      }
      if (n > 0) {
        hash_.addData(QByteArrayView(out_.constData(), n));
        // Cleared first, so that writeError() does not take an older errno for the cause of this
        // failure.
        errno = 0;
        if (tmp_.write(out_.constData(), n) != n) {
          fail(writeError(tmp_, errno), Keep::partOnly);
          return false;
        }
      }
      if (rc == Z_STREAM_END) ended_ = true;
    }
    if (ended_ && z_.avail_in > 0) {
      fail({PackErrorKind::checksum, QStringLiteral("not a gzip file: data after the end of the stream")},
           Keep::nothing);
      return false;
    }
    return true;
  }

  void onData() {
    if (done_ || token_->cancelled()) return;
    if (!onHeaders()) return;
    if (!part_.isOpen()) return;  // no HTTP answer yet
    // The progress callback may cancel the token, which aborts the reply and can end this download
    // inside the loop. So done_ and reply_ are tested again on each round.
    while (!done_ && reply_ && reply_->bytesAvailable() > 0) {
      if (token_->cancelled()) return;
      const QByteArray chunk = reply_->read(256 * 1024);
      if (chunk.isEmpty()) break;
      // More compressed bytes than announced can't be the right file, so it stops before storing
      // them.
      if (count_ + chunk.size() > file_.gz) {
        fail({PackErrorKind::checksum, QStringLiteral("sha256 mismatch for ") + file_.path +
                                           QStringLiteral(" (more than ") + QString::number(file_.gz) +
                                           QStringLiteral(" compressed bytes)")},
             Keep::nothing);
        return;
      }
      errno = 0;
      // Stored before decoding, so the partial file holds what a resume has to replay.
      if (part_.write(chunk) != chunk.size()) {
        fail(writeError(part_, errno), Keep::partOnly);
        return;
      }
      if (!unpack(chunk)) return;
      count_ += chunk.size();
      if (progress_) progress_(count_);
    }
  }

  void onFinished() {
    if (done_) return;
    if (token_->cancelled()) return fail(PackError::cancelledError(), Keep::partOnly);
    const auto error = reply_->error();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Judges the status before the transfer error, so a 404 is reported as an HTTP error with its
    // number.
    if (status != 0 && !onHeaders()) return;
    // The last bytes may still be waiting in the reply when finished arrives; they are also read
    // after a broken transfer, so that a resume has more to build on.
    if (error == QNetworkReply::NoError || status == 200 || status == 206) onData();
    if (done_) return;
    if (error != QNetworkReply::NoError) {
      if (error == QNetworkReply::OperationCanceledError && token_->cancelled())
        return fail(PackError::cancelledError(), Keep::partOnly);
      // Qt numbers its network-layer errors from 1 to 99; proxy, content and protocol errors come
      // above.
      const bool socket = int(error) >= 1 && int(error) < 100;
      // Counts as offline only if there was no kept data and nothing arrived. A connection that
      // breaks after 400 bytes is a network error instead.
      const PackErrorKind kind = socket && have_ == 0 && count_ == 0 ? PackErrorKind::offline : PackErrorKind::network;
      return fail({kind, reply_->errorString()}, Keep::partOnly);
    }
    if (!part_.flush()) return fail(writeError(part_, errno), Keep::partOnly);
    part_.close();
    if (!ended_) {
      // Fewer bytes than expected, such as 600 of 1000, are a good beginning and stay for a
      // resume. With the full count and still no end of stream the content itself is wrong, so
      // nothing stays.
      if (count_ < file_.gz)
        return fail({PackErrorKind::network, QStringLiteral("the download stopped after ") + QString::number(count_) +
                                                 QStringLiteral(" of ") + QString::number(file_.gz) +
                                                 QStringLiteral(" bytes")},
                    Keep::partOnly);
      return fail({PackErrorKind::checksum, QStringLiteral("not a gzip file: unexpected end of data")}, Keep::nothing);
    }
    complete();
  }

  // The stream is whole: check it and put it in place.
  void complete() {
    errno = 0;
    // Buffered bytes must reach the disk before the length is read from the file system below.
    if (!tmp_.flush()) return fail(writeError(tmp_, errno), Keep::partOnly);
    tmp_.close();
    part_.close();
    const QString digest = QString::fromLatin1(hash_.result().toHex());
    const qint64 length = QFileInfo(tmp_.fileName()).size();
    // The hash covers the bytes as they were decoded, while the length is that of the file on
    // disk; both have to match, and the gzip stream must have ended properly.
    if (!ended_ || digest != file_.sha256 || length != file_.size)
      return fail({PackErrorKind::checksum, QStringLiteral("sha256 mismatch for ") + file_.path}, Keep::nothing);
    // QFile::rename does not replace an existing file, so an older copy has to go first.
    QFile::remove(local_);
    if (!QFile::rename(tmp_.fileName(), local_))
      return fail({PackErrorKind::network, QStringLiteral("cannot install ") + local_}, Keep::partOnly);
    QFile::remove(part_.fileName());
    // Cleans up before the promise finishes, so the name is no longer active when the caller hears
    // of the result.
    finish();
    promise_.finish();
  }

  // Ends the download with an error. What stays on disk: the partial file for a later
  // resume (`partOnly`, `all`), or nothing for a download that cannot be right.
  void fail(const PackError& error, Keep keep) {
    // The first ending wins; a later error from the same download is dropped.
    if (done_) return;
    if (reply_ && reply_->isRunning()) {
      done_ = true;  // the abort's own finished signal is not ours to read
      reply_->abort();
    }
    // Closed before the removal, since some systems refuse to delete an open file.
    part_.close();
    tmp_.close();
    if (keep != Keep::all) QFile::remove(tmp_.fileName());
    if (keep == Keep::nothing) QFile::remove(part_.fileName());
    finish();
    promise_.setException(PackException(error));
    promise_.finish();
  }

  void finish() {
    done_ = true;
    dir_->active_.remove(file_.localName());
    if (inflating_) {
      inflateEnd(&z_);
      inflating_ = false;
    }
    if (manager_) {
      // This can run inside one of the reply's own signals, so the objects are deleted later, and
      // disconnecting keeps further signals out until then. The reply belongs to the manager and
      // goes with it.
      if (reply_) reply_->disconnect(this);
      manager_->deleteLater();
      manager_ = nullptr;
      reply_ = nullptr;
    }
    deleteLater();
  }

  // Also the QObject parent, so the directory outlives its downloads.
  PackDirectory* dir_;
  PackFile file_;
  PackCancelTokenRef token_;
  std::function<void(qint64)> progress_;
  QPromise<void> promise_;
  QString local_;
  QFile part_, tmp_;
  QNetworkAccessManager* manager_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  // have_ is the compressed size kept from earlier, count_ the compressed bytes accepted so far
  // including those, and unpacked_ the decoder's output.
  qint64 have_ = 0, count_ = 0, unpacked_ = 0;
  bool started_ = false, done_ = false;
  z_stream z_{};
  // inflating_ means z_ holds zlib memory that must be released once; ended_ means the end of the
  // gzip stream was reached.
  bool inflating_ = false, ended_ = false;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  QByteArray out_;
};

PackDirectory::PackDirectory(QString supportDir, QObject* parent)
    : QObject(parent), folder_(std::move(supportDir) + QStringLiteral("/packs")) {}

// A folder that cannot be made throws right here and not through the future. Backup exclusion is
// less strict: a refusal is logged and the future still finishes.
QFuture<void> PackDirectory::prepare() {
  if (!QDir().mkpath(folder_) || !QFileInfo(folder_).isDir())
    throw std::runtime_error(("cannot create the packs folder " + folder_).toStdString());
  prepared_ = true;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const QString path = folder_;
  engine::MethodChannel(QString::fromLatin1(kChannelName))
      .invokeMethod(QStringLiteral("excludeFromBackup"), path, [promise, path](engine::MethodReply reply) {
        if (reply.kind != engine::MethodReply::Kind::success) {
          const QString why = reply.kind == engine::MethodReply::Kind::notImplemented
                                  ? QStringLiteral("not implemented")
                                  : reply.code + (reply.message.isEmpty() ? QString() : QStringLiteral(": ") + reply.message);
          logLine(QStringLiteral("could not exclude ") + path + QStringLiteral(" from backup (") + why + QLatin1Char(')'));
        }
        promise->finish();
      });
  return promise->future();
}

QString PackDirectory::localPath(const PackFile& file) const { return folder_ + QLatin1Char('/') + file.localName(); }

bool PackDirectory::isInstalled(const PackFile& file) const {
  const QFileInfo info(localPath(file));
  // Compares the size only, which keeps this cheap; the hash was checked before the file got its
  // final name.
  return info.isFile() && info.size() == file.size;
}

void PackDirectory::deleteFile(const PackFile& file) {
  const QString local = localPath(file);
  // Files that don't exist are skipped, so deleting twice does no harm. The first file that cannot
  // be removed throws and leaves the rest in place.
  for (const QString& p : {local, local + kPart, local + kTmp}) {
    if (QFileInfo::exists(p) && !QFile::remove(p))
      throw std::runtime_error(("cannot delete " + p).toStdString());
  }
}

// A missing file gives nullopt, an empty one gives an empty array, and one that cannot be opened
// throws.
std::optional<QByteArray> PackDirectory::readFile(const PackFile& file) const {
  QFile f(localPath(file));
  if (!f.exists()) return std::nullopt;
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
  return f.readAll();
}

void PackDirectory::cleanup(QSet<QString> expected) {
  // Runs from the event loop after the caller has returned, so the caller can still connect to
  // cleanupFinished.
  QTimer::singleShot(0, this, [this, expected = std::move(expected)] {
    static const QRegularExpression suffix(QStringLiteral("(\\.gz\\.part|\\.tmp)$"));
    try {
      QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || info.isSymLink()) continue;
        const QString name = info.fileName();
        if (name == QLatin1String("CACHEDIR.TAG")) continue;
        QString stem = name;
        // Maps working files to the name they belong to: "a.bin.gz.part" and "a.bin.tmp" both
        // become "a.bin".
        stem.remove(suffix);
        if (active_.contains(stem)) continue;  // a download of it runs now
        // With "a.bin" expected and idle, "a.bin" and "a.bin.gz.part" stay, the latter for a
        // resume. "a.bin.tmp" goes, because a new attempt rebuilds it, and so does an unexpected
        // "b.bin.gz.part".
        if (name.endsWith(kTmp) || !expected.contains(stem)) {
          if (!QFile::remove(info.filePath())) throw std::runtime_error(("cannot delete " + name).toStdString());
        }
      }
    } catch (const std::exception& e) {
      logLine(QStringLiteral("cleanup failed (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
    // Sent after a failure as well, so a listener does not wait forever; the first failed removal
    // ends the sweep.
    emit cleanupFinished();
  });
}

QFuture<void> PackDirectory::download(const PackFile& file, PackCancelTokenRef token,
                                      std::function<void(qint64)> progress) {
  auto* d = new FileDownload(this, file, std::move(token), std::move(progress));
  // Taken before start(), which can already end the download, for example when the token is
  // cancelled. The object deletes itself later, and its errors arrive through this future.
  QFuture<void> f = d->future();
  d->start();
  return f;
}

QFuture<std::optional<qint64>> PackDirectory::freeBytes() {
  auto promise = std::make_shared<QPromise<std::optional<qint64>>>();
  promise->start();
  engine::MethodChannel(QString::fromLatin1(kChannelName))
      .invokeMethod(QStringLiteral("freeBytes"), folder_, [promise](engine::MethodReply reply) {
        std::optional<qint64> v;
        if (reply.kind == engine::MethodReply::Kind::success && reply.value.isValid() && !reply.value.isNull()) {
          bool ok = false;
          const double d = reply.value.toDouble(&ok);
          // Converting NaN or infinity to an integer is undefined, so such values count as
          // unknown, as do a failed call and a missing value.
          if (ok && std::isfinite(d)) v = qint64(d);
        }
        fulfil(promise, v);
      });
  return promise->future();
}

QFuture<NetworkState> PackDirectory::networkState() {
  auto promise = std::make_shared<QPromise<NetworkState>>();
  promise->start();
  engine::MethodChannel(QString::fromLatin1(kChannelName))
      .invokeMethod(QStringLiteral("network"), QVariant(), [promise](engine::MethodReply reply) {
        NetworkState s;
        if (reply.kind == engine::MethodReply::Kind::success && reply.value.typeId() == QMetaType::QVariantMap) {
          const QVariantMap m = reply.value.toMap();
          // Takes real booleans only; a missing key or another type leaves the default of
          // NetworkState in place.
          if (m.value(QStringLiteral("online")).typeId() == QMetaType::Bool) s.online = m.value(QStringLiteral("online")).toBool();
          if (m.value(QStringLiteral("expensive")).typeId() == QMetaType::Bool)
            s.expensive = m.value(QStringLiteral("expensive")).toBool();
        }
        fulfil(promise, s);
      });
  return promise->future();
}

}  // namespace veltrisa
