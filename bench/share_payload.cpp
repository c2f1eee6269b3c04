// Writing and reading the link payload of a typical shared view (a region, four systems,
// a selection, the camera, three pins with labels, a message and a cut).
#include <benchmark/benchmark.h>

#include "app/atlas/link_payload.h"
#include "app/atlas/shared_view.h"
#include "app/courses/payload_reader.h"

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

BENCHMARK_MAIN();
