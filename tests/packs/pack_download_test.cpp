// One pack file over a real HTTP server: verified download, resume, the server's odd
// answers, damaged and oversized files, and what stays on disk after each failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <random>

#include "pack_fixture.h"

using namespace veltrisa;
using namespace veltrisa::testing;

namespace {

class PackDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackServer::available()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps)";
    dir = std::make_unique<PackDirectory>(data.path());
    ASSERT_TRUE(waitFor(dir->prepare()));
  }
  std::optional<PackError> fetch(const PackFile& f, PackCancelTokenRef token = std::make_shared<PackCancelToken>()) {
    progress.clear();
    return finishAndError(dir->download(f, token, [this](qint64 n) { progress.push_back(n); }));
  }
  QString part(const PackFile& f) const { return dir->localPath(f) + ".gz.part"; }
  QString tmp(const PackFile& f) const { return dir->localPath(f) + ".tmp"; }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  static QByteArray readAll(const QString& path) {
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
  }

  HostChannel host;
  QTemporaryDir data;
  std::unique_ptr<PackDirectory> dir;
  std::vector<qint64> progress;
};

TEST_F(PackDownload, AWholeFileArrivesVerifiedWithProgress) {
  PackServer server;
  const QByteArray content = sampleBytes(3'000'000, 1);
  const PackFile f = server.publish("assets/model/detail_heart.glb", content);
  ASSERT_TRUE(server.start());
  ASSERT_FALSE(fetch(f));
  EXPECT_TRUE(dir->isInstalled(f));
  EXPECT_EQ(readAll(dir->localPath(f)), content);
  EXPECT_FALSE(QFileInfo::exists(part(f)));
  EXPECT_FALSE(QFileInfo::exists(tmp(f)));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), f.gz);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(server.requests(), QStringList{"200 - /packs/" + f.sha256 + "/detail_heart.glb.gz"}) << "no range header";
  EXPECT_EQ(host.exclusions, 1) << "the folder was excluded from backup once";
}

TEST_F(PackDownload, APartialFileResumesWithARangeFromAnyCut) {
  PackServer server;
  const QByteArray content = sampleBytes(1'500'000, 2);
  const PackFile f = server.publish("assets/animals/dog_skeletal.glb", content);
  const QByteArray gz = gzip(content);
  ASSERT_TRUE(server.start());
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    const qint64 cut = round == 0 ? 1000 : qint64(rng() % (gz.size() - 1)) + 1;
    writeFile(part(f), gz.left(cut));
    QFile::remove(dir->localPath(f));
    ASSERT_FALSE(fetch(f)) << "cut at " << cut;
    EXPECT_EQ(progress.front(), cut) << "the first progress report counts what was kept";
    EXPECT_EQ(server.requests().last(), QString("206 bytes=%1- /packs/%2/dog_skeletal.glb.gz").arg(cut).arg(f.sha256));
    EXPECT_EQ(readAll(dir->localPath(f)), content);
  }
}

TEST_F(PackDownload, CancelKeepsThePartialAndALaterDownloadResumesIt) {
  PackServer server("limit_rate 400k;");
  const QByteArray content = sampleBytes(2'000'000, 3);
  const PackFile f = server.publish("assets/model/detail_teeth.glb", content);
  ASSERT_TRUE(server.start());
  auto token = std::make_shared<PackCancelToken>();
  QFuture<void> running = dir->download(f, token, [&](qint64 n) {
    if (n > 100'000) token->cancel();
  });
  const auto error = finishAndError(running);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::cancelled);
  EXPECT_EQ(error->message, "cancelled");
  const qint64 kept = QFileInfo(part(f)).size();
  EXPECT_GT(kept, 0);
  EXPECT_FALSE(dir->isInstalled(f));
  // A new directory over the same folder, as after a restart of the app.
  dir = std::make_unique<PackDirectory>(data.path());
  ASSERT_TRUE(waitFor(dir->prepare()));
  server.stop();
  PackServer fast;  // the same files, now at full speed
  fast.publishRaw(PackFile{f.path, f.size, f.sha256, f.gz, fast.base()}, gzip(content));
  ASSERT_TRUE(fast.start());
  PackFile again = f;
  again.base = fast.base();
  ASSERT_FALSE(fetch(again));
  EXPECT_EQ(progress.front(), kept);
  EXPECT_TRUE(fast.requests().first().startsWith(QString("206 bytes=%1-").arg(kept)));
  EXPECT_EQ(readAll(dir->localPath(f)), content);
}

TEST_F(PackDownload, AServerThatIgnoresTheRangeIsWrittenFromTheStart) {
  PackServer server("max_ranges 0;");
  const QByteArray content = sampleBytes(400'000, 4);
  const PackFile f = server.publish("a/x.glb", content);
  ASSERT_TRUE(server.start());
  writeFile(part(f), gzip(content).left(5000));
  ASSERT_FALSE(fetch(f));
  EXPECT_EQ(progress.front(), 0) << "progress starts again at 0";
  EXPECT_TRUE(server.requests().last().startsWith("200 bytes=5000-"));
  EXPECT_EQ(readAll(dir->localPath(f)), content);
}

TEST_F(PackDownload, ServerAnswersThatFail) {
  PackServer server;
  const QByteArray content = sampleBytes(200'000, 5);
  PackFile f = server.publish("a/y.glb", content);
  ASSERT_TRUE(server.start());

  // 416: the kept bytes reach past the file the server has; they go, so a retry starts over.
  PackFile longer = f;
  longer.gz = f.gz + 10;
  writeFile(part(longer), gzip(content));
  auto error = fetch(longer);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::network);
  EXPECT_EQ(error->message, "range not satisfiable");
  EXPECT_FALSE(QFileInfo::exists(part(longer)));

  // 404 leaves a partial file untouched.
  PackFile missing = f;
  missing.path = "a/none.glb";
  writeFile(part(missing), "abc");
  error = fetch(missing);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::http);
  EXPECT_EQ(error->message, "HTTP 404 for " + missing.downloadUrl());
  EXPECT_EQ(readAll(part(missing)), "abc");
}

TEST_F(PackDownload, DamagedFilesFailTheCheckAndLeaveNothing) {
  PackServer server;
  const QByteArray content = sampleBytes(300'000, 6);
  const PackFile good = server.publish("a/good.glb", content);
  ASSERT_TRUE(server.start());
  struct Case {
    const char* what;
    PackFile file;
    QByteArray served;
    QString messageStart;
  };
  PackFile wrongHash = good;
  wrongHash.sha256 = QString(64, 'c');
  PackFile shortSize = good;
  shortSize.size = good.size + 1;  // the file is one byte shorter than the manifest says
  PackFile bomb = good;
  bomb.path = "a/bomb.glb";
  bomb.size = 1000;
  bomb.sha256 = QString(64, 'd');
  const QByteArray bombGz = gzip(QByteArray(50'000'000, '\0'), 9);
  bomb.gz = bombGz.size();
  PackFile notGzip = good;
  notGzip.path = "a/plain.glb";
  notGzip.sha256 = QString(64, 'e');
  PackFile oversized = good;
  oversized.path = "a/over.glb";
  oversized.sha256 = QString(64, 'f');
  const QByteArray overGz = gzip(sampleBytes(2'000'000, 9));
  oversized.gz = 100'000;  // the server sends far more than the manifest's compressed size
  const std::vector<Case> cases = {
      {"wrong hash", wrongHash, gzip(content), "sha256 mismatch for a/good.glb"},
      {"one byte short", shortSize, gzip(content), "sha256 mismatch for a/good.glb"},
      {"gzip bomb", bomb, bombGz, "sha256 mismatch for a/bomb.glb"},
      {"not gzip", notGzip, content.left(notGzip.gz), "not a gzip file: "},
      {"oversized body", oversized, overGz, "sha256 mismatch for a/over.glb"},
  };
  for (const auto& c : cases) {
    server.publishRaw(c.file, c.served);
    const auto error = fetch(c.file);
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->kind, PackErrorKind::checksum) << c.what;
    EXPECT_TRUE(error->message.startsWith(c.messageStart)) << c.what << ": " << error->message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(part(c.file))) << c.what;
    EXPECT_FALSE(QFileInfo::exists(tmp(c.file))) << c.what;
    EXPECT_FALSE(dir->isInstalled(c.file)) << c.what;
    EXPECT_LE(QFileInfo(dir->localPath(c.file)).size(), 0) << c.what;
  }
}

TEST_F(PackDownload, ATruncatedBodyIsKeptForAResume) {
  PackServer server;
  const QByteArray content = sampleBytes(500'000, 10);
  PackFile f = server.publish("a/t.glb", content);
  const QByteArray gz = gzip(content);
  server.publishRaw(f, gz.left(gz.size() / 2));  // the server has only half
  ASSERT_TRUE(server.start());
  const auto error = fetch(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::network);
  EXPECT_EQ(QFileInfo(part(f)).size(), gz.size() / 2) << "what arrived stays";
  EXPECT_FALSE(QFileInfo::exists(tmp(f)));
  server.publishRaw(f, gz);  // the whole file is back
  ASSERT_FALSE(fetch(f));
  EXPECT_EQ(progress.front(), gz.size() / 2);
  EXPECT_EQ(readAll(dir->localPath(f)), content);
}

TEST_F(PackDownload, NoServerIsOfflineUnlessBytesWereKept) {
  PackServer server;
  const PackFile f = server.publish("a/o.glb", sampleBytes(100'000, 11));  // never started
  auto error = fetch(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::offline);
  writeFile(part(f), gzip(sampleBytes(100'000, 11)).left(100));
  error = fetch(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::network);
  EXPECT_EQ(QFileInfo(part(f)).size(), 100);
}

TEST_F(PackDownload, AServerThatStopsMidwayIsANetworkFailureThatKeepsTheBytes) {
  PackServer server("limit_rate 300k;");
  const QByteArray content = sampleBytes(3'000'000, 12);
  const PackFile f = server.publish("a/m.glb", content);
  ASSERT_TRUE(server.start());
  bool stopped = false;
  QFuture<void> running = dir->download(f, std::make_shared<PackCancelToken>(), [&](qint64 n) {
    if (n > 200'000 && !stopped) {
      stopped = true;
      QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { server.stop(); }, Qt::QueuedConnection);
    }
  });
  const auto error = finishAndError(running, 30000);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::network) << error->message.toStdString();
  EXPECT_GT(QFileInfo(part(f)).size(), 200'000);
}

TEST_F(PackDownload, AFullDiskIsNoSpaceAndKeepsThePartial) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PackServer server;
  const QByteArray content = sampleBytes(600'000, 13);
  const PackFile f = server.publish("a/full.glb", content);
  ASSERT_TRUE(server.start());
  writeFile(part(f), gzip(content).left(2000));
  // The unpacking target lands on a device that is always full.
  ASSERT_TRUE(QFile::link("/dev/full", tmp(f)));
  const auto error = fetch(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::noSpace) << error->message.toStdString();
  EXPECT_GE(QFileInfo(part(f)).size(), 2000) << "the partial download stays";
}

TEST_F(PackDownload, CleanupKeepsWhatTheManifestNamesAndWhatIsDownloading) {
  const PackFile listed{"a/k.glb", 3, QString(64, '1'), 3, "http://127.0.0.1:9/"};
  const QString folder = dir->folder();
  const QString local = dir->localPath(listed);
  writeFile(local, "abc");
  writeFile(local + ".gz.part", "ab");
  writeFile(local + ".tmp", "a");
  writeFile(folder + "/" + QString(64, '2') + ".glb", "old");
  QSignalSpy done(dir.get(), &PackDirectory::cleanupFinished);
  dir->cleanup({listed.localName()});
  ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
  QStringList left = QDir(folder).entryList(QDir::Files);
  left.removeAll("CACHEDIR.TAG");
  left.sort();
  EXPECT_EQ(left, (QStringList{listed.localName(), listed.localName() + ".gz.part"}));
}

TEST_F(PackDownload, CleanupLeavesTheFilesOfARunningDownloadAlone) {
  PackServer server("limit_rate 300k;");
  const QByteArray content = sampleBytes(1'500'000, 14);
  const PackFile f = server.publish("a/busy.glb", content);
  ASSERT_TRUE(server.start());
  QFuture<void> running = dir->download(f, std::make_shared<PackCancelToken>(), {});
  ASSERT_TRUE(waitUntil([&] { return QFileInfo(tmp(f)).size() > 0; }));
  QSignalSpy done(dir.get(), &PackDirectory::cleanupFinished);
  dir->cleanup({});  // even a manifest that no longer names the file
  ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
  EXPECT_TRUE(QFileInfo::exists(tmp(f))) << "the unpacking target of the running download stays";
  EXPECT_TRUE(QFileInfo::exists(part(f)));
  EXPECT_FALSE(finishAndError(running, 30000));
  EXPECT_EQ(readAll(dir->localPath(f)), content);
}

// A server that answers every request with a 206 whose range starts at 10, whatever was
// asked: the kept bytes cannot be continued from there, so they go and the next attempt
// starts over.
TEST_F(PackDownload, ARangeThatStartsElsewhereStartsOver) {
  QTcpServer liar;
  ASSERT_TRUE(liar.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&liar, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = liar.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
      s->readAll();
      s->write("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-19/100\r\nContent-Length: 10\r\n"
               "Connection: close\r\n\r\n0123456789");
      s->disconnectFromHost();
    });
  });
  const QByteArray content = sampleBytes(5000, 15);
  const QByteArray gz = gzip(content);
  const PackFile f{"a/liar.glb", content.size(), sha256Hex(content), gz.size(),
                   QString("http://127.0.0.1:%1/").arg(liar.serverPort())};
  writeFile(part(f), gz.left(500));
  const auto error = fetch(f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, PackErrorKind::network);
  EXPECT_TRUE(error->message.contains("from 10 instead of 500")) << error->message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(part(f))) << "the kept bytes are dropped";
}

TEST_F(PackDownload, TheHostsSilenceMeansOnlineAndUnknownSpace) {
  engine::Messenger::instance().setHandler(QStringLiteral("veltrisa/packs"), {});
  auto net = dir->networkState();
  ASSERT_TRUE(waitFor(net));
  EXPECT_TRUE(net.result().online);
  EXPECT_FALSE(net.result().expensive);
  auto free = dir->freeBytes();
  ASSERT_TRUE(waitFor(free));
  EXPECT_FALSE(free.result().has_value());
}

}  // namespace
