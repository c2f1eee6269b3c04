// Downloading and verifying a 50 MB pack file from a local static server, side by side with
// curl piped through gunzip and sha256sum on the same file. The verified install should run
// at no less than 80% of the pipeline's speed, and its memory should stay flat (the body is
// streamed: no whole-file buffers).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <zlib.h>

#include "app/packs/pack_directory.h"

using namespace veltrisa;

namespace {

constexpr qint64 kSize = 50'000'000;

// The resident memory now, in MB.
double rssMb() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

// The served file, the server and an empty packs folder, made once.
struct Bench {
  QTemporaryDir dir;
  QProcess nginx;
  PackFile file;
  std::unique_ptr<PackDirectory> packs;
  bool ok = false;
  double peakRss = 0;

  Bench() {
    const QString nginxPath = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"});
    if (nginxPath.isEmpty()) return;
    // Content that compresses to about half, like the model files.
    QByteArray content(kSize, Qt::Uninitialized);
    std::mt19937 rng(1);
    for (qint64 i = 0; i < kSize; ++i) content[i] = (rng() % 2) ? char(rng()) : char('a' + rng() % 4);
    file.path = "assets/model/bench.glb";
    file.size = kSize;
    file.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    QByteArray gz(qsizetype(compressBound(uLong(kSize)) + 64), Qt::Uninitialized);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(content.data());
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef*>(gz.data());
    z.avail_out = uInt(gz.size());
    deflate(&z, Z_FINISH);
    gz.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    file.gz = gz.size();
    QDir(dir.path()).mkpath("www/packs/" + file.sha256);
    QDir(dir.path()).mkpath("temp");
    QFile out(dir.path() + "/www/packs/" + file.sha256 + "/bench.glb.gz");
    out.open(QIODevice::WriteOnly);
    out.write(gz);
    out.close();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    const QString d = dir.path();
    QFile conf(d + "/nginx.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write(QString("master_process off; daemon off; pid %1/nginx.pid; error_log %1/error.log warn;\n"
                       "events { worker_connections 64; }\n"
                       "http { access_log off; client_body_temp_path %1/temp/b; proxy_temp_path %1/temp/p;\n"
                       " fastcgi_temp_path %1/temp/f; uwsgi_temp_path %1/temp/u; scgi_temp_path %1/temp/s;\n"
                       " default_type application/octet-stream; sendfile on;\n"
                       " server { listen 127.0.0.1:%2; root %1/www; } }\n")
                   .arg(d)
                   .arg(port)
                   .toUtf8());
    conf.close();
    nginx.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    nginx.start(nginxPath, {"-p", d, "-c", d + "/nginx.conf"});
    nginx.waitForStarted();
    for (int i = 0; i < 200 && !ok; ++i) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, port);
      ok = s.waitForConnected(50);
      if (!ok) QThread::msleep(10);
    }
    file.base = QString("http://127.0.0.1:%1/packs/").arg(port);
    packs = std::make_unique<PackDirectory>(d);
    QDir().mkpath(packs->folder());
  }
  ~Bench() {
    nginx.terminate();
    nginx.waitForFinished(3000);
  }

  // One verified install from nothing; seconds.
  double install() {
    packs->deleteFile(file);
    QElapsedTimer t;
    t.start();
    QFuture<void> f = packs->download(file, std::make_shared<PackCancelToken>(), {});
    QDeadlineTimer limit(120000);
    while (!f.isFinished() && !limit.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      peakRss = std::max(peakRss, rssMb());
    }
    const double s = t.nsecsElapsed() / 1e9;
    f.waitForFinished();  // throws when the download failed
    if (!packs->isInstalled(file)) throw std::runtime_error("not installed");
    return s;
  }
  // curl | gunzip | sha256sum of the same address; seconds.
  double pipeline() {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start("sh", {"-c", "curl -s " + file.downloadUrl() + " | gunzip | sha256sum"});
    p.waitForFinished(120000);
    const double s = t.nsecsElapsed() / 1e9;
    if (!p.readAllStandardOutput().startsWith(file.sha256.toLatin1())) throw std::runtime_error("pipeline mismatch");
    return s;
  }
};

Bench& bench() {
  static Bench b;
  return b;
}


void BM_VerifiedInstall(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("nginx is not installed");
  const double before = rssMb();
  b.peakRss = before;
  for (auto _ : state) state.SetIterationTime(b.install());
  state.SetBytesProcessed(state.iterations() * kSize);
  // Far below the 50 MB file: nothing holds the file whole.
  state.counters["rss_growth_MB"] = b.peakRss - before;
}
BENCHMARK(BM_VerifiedInstall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurlGunzipSha256sum(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("nginx is not installed");
  for (auto _ : state) state.SetIterationTime(b.pipeline());
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CurlGunzipSha256sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Both, alternating, so that both see the same machine load.
void BM_SideBySide(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("nginx is not installed");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double a = b.install();
    const double c = b.pipeline();
    ours += a;
    theirs += c;
    state.SetIterationTime(a + c);
  }
  state.counters["speed_vs_pipeline"] = theirs / ours;  // 1.0 = as fast; the goal is 0.8 or more
}
BENCHMARK(BM_SideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
