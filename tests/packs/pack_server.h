#pragma once
// A real static file server for pack files: the distribution's nginx on 127.0.0.1 and a
// free port, serving a temporary folder with byte ranges, started and stopped by the test.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/packs/pack_manifest.h"

namespace veltrisa::testing {

// gzip of the bytes (one member, as the pack tool writes them).
QByteArray gzip(const QByteArray& bytes, int level = 6);
// Reproducible bytes that compress a little (not all zeros, not all noise).
QByteArray sampleBytes(qint64 size, quint32 seed);
QString sha256Hex(const QByteArray& bytes);

class PackServer {
 public:
  // `serverLines` go inside the server block (for example "max_ranges 0;" or "limit_rate 200k;").
  explicit PackServer(QString serverLines = {});
  ~PackServer();

  static bool available();  // nginx is installed

  bool start();
  void stop();
  bool running() const;
  quint16 port() const { return port_; }
  QString base() const;  // "http://127.0.0.1:<port>/packs/"

  // Publishes a file under <hash>/<name>.gz and answers its manifest record.
  PackFile publish(const QString& assetPath, const QByteArray& content);
  // Publishes other bytes as the compressed file of a record (a damaged or wrong file).
  void publishRaw(const PackFile& file, const QByteArray& compressed);

  // The Range header of every request so far ("-" when none), with its status.
  QStringList requests() const;

 private:
  QTemporaryDir dir_;
  QString serverLines_;
  quint16 port_ = 0;
  std::unique_ptr<QProcess> process_;
};

}  // namespace veltrisa::testing
