// Reading the content bundle into the catalogs (file texts read, parsed and turned into
// records) against a scripting runtime's JSON parser reading and parsing the same files:
// Node, when it is installed (Debian's nodejs). Ends with content_load_ratio=<our
// throughput ÷ Node's>, or says that Node was not found.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_json.h"
#include "app/content/content_testing.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"

using namespace veltrisa::content;

namespace {

double bundleMs = 0, parseOnlyMs = 0;

// Drops the loaded catalogs and frees them, outside the timed part: each run then loads into
// memory the previous run gave back, as Node's parser reuses its heap.
void freeCatalogs() {
  const BodyCatalog* body = BodyCatalog::instance();
  const StructureCatalog* structures = StructureCatalog::instance();
  const LandmarkCatalog* landmarks = LandmarkCatalog::instance();
  const ConditionCatalog* conditions = ConditionCatalog::instance();
  const DetailCatalog* details = DetailCatalog::instance();
  const CourseCatalog* courses = CourseCatalog::instance();
  testing::resetContent();
  delete body;
  delete structures;
  delete landmarks;
  delete conditions;
  delete details;
  delete courses;
}

void loadBundle() {
  auto f1 = loadStructureCatalog();
  auto f2 = loadConditionCatalog();
  auto f3 = loadDetailCatalog();
  auto f4 = loadCourseCatalog();
  auto f5 = loadBodyCatalog();
  auto f6 = animalContent();
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(f6.isFinished());
}

void BM_ContentBundle(benchmark::State& state) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    freeCatalogs();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    loadBundle();
    runs.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  bundleMs = runs[runs.size() / 2];
  state.counters["median_ms"] = bundleMs;
}
BENCHMARK(BM_ContentBundle)->Iterations(30)->Unit(benchmark::kMillisecond);

// The JSON parse alone, of the same texts, for where the time goes.
void BM_ParseOnly(benchmark::State& state) {
  std::vector<QByteArray> texts;
  for (const QString& p : cachedAssetPaths()) {
    QFile f(p);
    if (f.open(QIODevice::ReadOnly)) texts.push_back(f.readAll());
  }
  std::vector<double> runs;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (const QByteArray& text : texts) benchmark::DoNotOptimize(parseObject(text, QStringLiteral("bench")));
    runs.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  parseOnlyMs = runs[runs.size() / 2];
  state.counters["median_ms"] = parseOnlyMs;
}
BENCHMARK(BM_ParseOnly)->Iterations(30)->Unit(benchmark::kMillisecond);

const char* kNodeScript = R"JS(
const fs = require('fs');
const files = process.argv.slice(2);
const once = () => { for (const f of files) JSON.parse(fs.readFileSync(f, 'utf8')); };
for (let i = 0; i < 10; i++) once();
const runs = [];
for (let i = 0; i < 30; i++) {
  const t0 = process.hrtime.bigint();
  once();
  runs.push(Number(process.hrtime.bigint() - t0) / 1e6);
}
runs.sort((a, b) => a - b);
console.log('node_ms=' + runs[15]);
)JS";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  loadBundle();  // the files the loaders read, for the parse-only run and for Node
  const QStringList files = cachedAssetPaths();
  qint64 bytes = 0;
  for (const QString& p : files) bytes += QFile(p).size();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double mib = bytes / 1048576.0;
  std::printf("bundle: %lld files, %.2f MiB; loaded into the catalogs in %.1f ms (%.1f MiB/s), parsed alone in %.1f ms\n",
              static_cast<long long>(files.size()), mib, bundleMs, mib / (bundleMs / 1000), parseOnlyMs);
  QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
  if (node.isEmpty()) {
    std::printf("content_load_ratio: no Node found (Debian's nodejs), no reference measured\n");
    return 0;
  }
  QTemporaryDir dir;
  QFile script(dir.filePath(QStringLiteral("parse.js")));
  if (!script.open(QIODevice::WriteOnly)) return 1;
  script.write(kNodeScript);
  script.close();
  QProcess p;
  p.start(node, QStringList{script.fileName()} + files);
  p.waitForFinished(120000);
  const QByteArray out = p.readAllStandardOutput().trimmed();
  const double nodeMs = out.startsWith("node_ms=") ? out.mid(8).toDouble() : 0;
  if (nodeMs <= 0) {
    std::printf("content_load_ratio: Node did not answer (%s)\n", out.constData());
    return 0;
  }
  std::printf("reference: Node reads and parses the same files in %.1f ms (%.1f MiB/s)\n", nodeMs, mib / (nodeMs / 1000));
  std::printf("content_load_ratio=%.2f\n", nodeMs / bundleMs);
  return 0;
}
