// Loading the whole content bundle into the catalogs, from cached file texts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_testing.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"

using namespace veltrisa::content;

static void BM_LoadContentBundle(benchmark::State& state) {
  for (auto _ : state) {
    testing::resetContent();
    auto f1 = loadStructureCatalog();
    auto f2 = loadConditionCatalog();
    auto f3 = loadDetailCatalog();
    auto f4 = loadCourseCatalog();
    auto f5 = loadBodyCatalog();  // fails without the human model descriptions
    auto f6 = animalContent();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(f6.isFinished());
  }
  state.SetLabel(BodyCatalog::instance() ? "with the human models" : "without the human models");
}
BENCHMARK(BM_LoadContentBundle)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
