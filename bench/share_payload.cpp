// Writing and reading the link payload of a typical shared view (a region, four systems,
// a selection, the camera, three pins with labels, a message and a cut), and of a 100-byte
// view. After the benchmarks the program runs the same codec in Node (bench/reference/
// share_payload.js) when `node` is on the PATH and prints both per-call figures side by side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

#include "app/shell/link_payload.h"
#include "app/atlas/shared_view.h"

using namespace veltrisa;

namespace {

SharedView typicalView() {
  SharedView v;
  v.limb = Limb::upper;
  v.systems = {BodySystem::bone, BodySystem::muscle, BodySystem::artery, BodySystem::nerve};
  v.peel = 1;
  v.side = SideFilter::right;
  v.selection = QStringLiteral("biceps_brachii_long_head_R");
  v.focus = Vec3d{0.212, 1.318, 0.034};
  v.eyeOffset = Vec3d{0.45, 0.12, 1.35};
  v.pins = {
      SharedPin{QStringLiteral("biceps_brachii_long_head_R"), 0.21, 1.3, 0.05, QStringLiteral("Long head"),
                QStringLiteral("Crosses the shoulder joint; flexes the arm.")},
      SharedPin{QStringLiteral("humerus_R"), 0.2, 1.25, 0.0, QStringLiteral("Humerus"), {}},
      SharedPin{QStringLiteral("brachial_artery_R"), 0.19, 1.2, 0.04, {}, QStringLiteral("Pulse felt here.")},
  };
  v.message = QStringLiteral("The two heads of biceps, seen from the front.");
  v.cut = SectionCut{SectionAxis::axial, 0.42};
  return v;
}

bool known(const QString&) { return true; }

// A small view of about 100 bytes of JSON: the whole body, two systems, a selection, a camera.
SharedView smallView() {
  SharedView v;
  v.systems = {BodySystem::bone, BodySystem::muscle};
  v.selection = QStringLiteral("deltoid_R");
  v.focus = Vec3d{0.2, 1.3, 0.0};
  v.eyeOffset = Vec3d{0.4, 0.1, 1.3};
  return v;
}

void BM_EncodeSmallView(benchmark::State& state) {
  const ojson j = smallView().toJson();
  for (auto _ : state) benchmark::DoNotOptimize(encodeSharePayload(j));
}
BENCHMARK(BM_EncodeSmallView);

void BM_DecodeSmallView(benchmark::State& state) {
  const QString payload = viewPayload(smallView());
  for (auto _ : state) benchmark::DoNotOptimize(decodeSharePayload(payload));
}
BENCHMARK(BM_DecodeSmallView);

// Mean µs per call of `fn` over a fixed number of rounds, after a warm-up.
template <typename F>
double microsPerCall(F&& fn) {
  for (int i = 0; i < 2000; ++i) fn();
  constexpr int rounds = 20000;
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < rounds; ++i) fn();
  return double(t.nsecsElapsed()) / rounds / 1000.0;
}

// The app's per-call figures for the small view, then Node's on the same JSON text.
void compareWithReference() {
  const ojson j = smallView().toJson();
  const QString payload = encodeSharePayload(j);
  const double enc = microsPerCall([&] { benchmark::DoNotOptimize(encodeSharePayload(j)); });
  const double dec = microsPerCall([&] { benchmark::DoNotOptimize(decodeSharePayload(payload)); });
  std::printf("view_json_bytes=%zu\napp_encode_us=%.2f\napp_decode_us=%.2f\n", j.dump().size(), enc, dec);
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  const QString script = QStringLiteral(VELTRISA_BENCH_DIR "/reference/share_payload.js");
  if (node.isEmpty()) {
    std::printf("reference: node not found\n");
    return;
  }
  QProcess p;
  p.start(node, {script, QString::fromStdString(j.dump())});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    std::printf("reference: node failed\n");
    return;
  }
  std::fputs(p.readAllStandardOutput().constData(), stdout);
}

void BM_EncodeView(benchmark::State& state) {
  const SharedView v = typicalView();
  for (auto _ : state) benchmark::DoNotOptimize(viewPayload(v));
}
BENCHMARK(BM_EncodeView);

void BM_DecodeView(benchmark::State& state) {
  const QString payload = viewPayload(typicalView());
  for (auto _ : state) benchmark::DoNotOptimize(SharedView::fromJson(decodeSharePayload(payload), known));
}
BENCHMARK(BM_DecodeView);

// The worst a receiver does: a payload that inflates past the limit.
void BM_RefuseOversizedPayload(benchmark::State& state) {
  const QString payload = QStringLiteral("1.") + QString::fromLatin1(deflateRaw(QByteArray(5 << 20, ' '))
                                                                         .toBase64(QByteArray::Base64UrlEncoding |
                                                                                   QByteArray::OmitTrailingEquals));
  for (auto _ : state) benchmark::DoNotOptimize(tryDecodeSharePayload(payload).problem);
}
BENCHMARK(BM_RefuseOversizedPayload);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compareWithReference();
  return 0;
}
