/*
 * Publishes gzip files into a temporary web root and runs nginx over it as a child process. The
 * constructor makes the folders and picks the port, so base() and publish() already work before
 * start(). start() writes the configuration, launches nginx and waits until the port accepts a
 * connection. publish() hashes and compresses the content, then leaves the writing to
 * publishRaw(). nginx logs its requests into the same temporary folder, where requests() reads
 * them back.
 */
#include "pack_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <zlib.h>

namespace veltrisa::testing {

QByteArray gzip(const QByteArray& bytes, int level) {
  z_stream z{};
  // Window bits 15 plus 16 make zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray out;
  // The bound covers the whole input, so one deflate call with Z_FINISH can end the stream without
  // a loop; total_out then gives the length to cut to.
  out.resize(qsizetype(deflateBound(&z, uLong(bytes.size())) + 64));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

QByteArray sampleBytes(qint64 size, quint32 seed) {
  std::mt19937 rng(seed);
  QByteArray out(size, Qt::Uninitialized);
  const char words[] = "muscle bone nerve artery vein ligament organ lymph fat ";
  // About one byte in four is random and the others are letters from the word list; the minus 1
  // keeps its closing zero out. The same size and seed give the same bytes, so a test can call
  // this again to get the expected content.
  for (qint64 i = 0; i < size; ++i) out[i] = (rng() % 4 == 0) ? char(rng() & 0xff) : words[rng() % (sizeof words - 1)];
  return out;
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Only these folders are searched, not PATH, and start() looks in the same ones.
bool PackServer::available() { return !QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/bin", "/sbin"}).isEmpty(); }

PackServer::PackServer(QString serverLines) : serverLines_(std::move(serverLines)) {
  QDir(dir_.path()).mkpath(QStringLiteral("www/packs"));
  QDir(dir_.path()).mkpath(QStringLiteral("temp"));
  QTcpServer probe;
  // Port 0 lets the system choose a free port, and the probe gives it up when the constructor
  // returns. If listening fails, port_ stays 0 and start() refuses.
  if (probe.listen(QHostAddress::LocalHost, 0)) port_ = probe.serverPort();
}

PackServer::~PackServer() { stop(); }

QString PackServer::base() const { return QStringLiteral("http://127.0.0.1:%1/packs/").arg(port_); }

bool PackServer::start() {
  if (running()) return true;
  if (port_ == 0) return false;
  const QString d = dir_.path();
  // With no daemon and no master process, nginx is the one process that QProcess started, so
  // stop() signals the server itself. The caller's lines are filled in last, so a percent sign
  // followed by a digit in them is not taken for a placeholder.
  const QString conf = QStringLiteral(
      "master_process off;\ndaemon off;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
      "events { worker_connections 64; }\n"
      "http {\n"
      "  log_format ranges '$status $http_range $uri';\n"
      "  access_log %1/access.log ranges;\n"
      "  client_body_temp_path %1/temp/body; proxy_temp_path %1/temp/proxy; fastcgi_temp_path %1/temp/fastcgi;\n"
      "  uwsgi_temp_path %1/temp/uwsgi; scgi_temp_path %1/temp/scgi;\n"
      "  default_type application/octet-stream; types { application/gzip gz; }\n"
      "  sendfile on; gzip off;\n"
      "  server {\n    listen 127.0.0.1:%2;\n    root %1/www;\n    %3\n  }\n"
      "}\n")
                           .arg(d)
                           .arg(port_)
                           .arg(serverLines_);
  QFile f(d + QStringLiteral("/nginx.conf"));
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(conf.toUtf8());
  f.close();
  const QString nginx =
      QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/bin", "/sbin"});
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The server goes with the test program, also when the program dies.
  process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_->start(nginx, {QStringLiteral("-p"), d, QStringLiteral("-c"), d + QStringLiteral("/nginx.conf")});
  if (!process_->waitForStarted(5000)) return false;
  // A started process may not be listening yet, so success means an accepted connection.
  for (int i = 0; i < 200; ++i) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port_);
    if (s.waitForConnected(50)) return true;
    if (process_->state() == QProcess::NotRunning) return false;
    QThread::msleep(10);
  }
  return false;
}

void PackServer::stop() {
  if (!process_) return;
  process_->terminate();
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    process_->waitForFinished(2000);
  }
  // Dropping the process lets start() run again, on the same port and with the published files
  // still in place.
  process_.reset();
}

bool PackServer::running() const { return process_ && process_->state() == QProcess::Running; }

PackFile PackServer::publish(const QString& assetPath, const QByteArray& content) {
  PackFile f;
  f.path = assetPath;
  f.size = content.size();
  f.sha256 = sha256Hex(content);
  f.base = base();
  const QByteArray gz = gzip(content);
  f.gz = gz.size();
  publishRaw(f, gz);
  return f;
}

void PackServer::publishRaw(const PackFile& file, const QByteArray& compressed) {
  // The folder is the record's hash, not the hash of the bytes given, so a test can serve content
  // that does not match its record.
  const QString folder = dir_.path() + QStringLiteral("/www/packs/") + file.sha256;
  QDir().mkpath(folder);
  QFile out(folder + QLatin1Char('/') + file.baseName() + QStringLiteral(".gz"));
  out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  out.write(compressed);
}

QStringList PackServer::requests() const {
  QFile f(dir_.path() + QStringLiteral("/access.log"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList out;
  // The text after the last newline is an empty piece, which is skipped.
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) out << QString::fromUtf8(line.trimmed());
  return out;
}

}  // namespace veltrisa::testing
