// One keystroke of the search page: the search of a query over the whole name index (every
// record's names, Latin names, search names and what else it is found by), and the same over
// an index made ten times larger with synthetic names. The index is built once.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include "app/atlas/search_index.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"

using namespace veltrisa;

namespace {

void waitFor(QFuture<void> f) {
  while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const SearchIndex& bundled() {
  static const SearchIndex* index = [] {
    for (QFuture<void> f : {content::loadBodyCatalog(), content::loadStructureCatalog(),
                            content::loadConditionCatalog(), content::loadDetailCatalog(), content::animalContent()}) {
      try {
        waitFor(f);
        f.waitForFinished();
      } catch (...) {
      }
    }
    return new SearchIndex(SearchIndex::fromCatalogs());
  }();
  return *index;
}

// The bundled entries ten times, each copy's names made its own.
const SearchIndex& tenTimes() {
  static const SearchIndex* index = [] {
    std::vector<SearchEntry> entries;
    for (int copy = 0; copy < 10; ++copy)
      for (SearchEntry e : bundled().entries()) {
        const QString tag = QStringLiteral(" syn") + QString::number(copy);
        e.id += tag;
        e.title += tag;
        e.nameKey += tag;
        e.fullKey += tag;
        entries.push_back(std::move(e));
      }
    return new SearchIndex(std::move(entries));
  }();
  return *index;
}

// The keystrokes of typing "radial nerve" and "scapula".
const QStringList& keystrokes() {
  static const QStringList ks = [] {
    QStringList out;
    for (const QString& word : {QStringLiteral("radial nerve"), QStringLiteral("scapula")})
      for (int i = 1; i <= word.size(); ++i) out << word.left(i);
    return out;
  }();
  return ks;
}

void runKeystrokes(benchmark::State& state, const SearchIndex& index) {
  std::size_t i = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    const SearchResults r = index.search(keystrokes().at(int(i++ % std::size_t(keystrokes().size()))));
    found += r.total();
    benchmark::DoNotOptimize(found);
  }
  state.counters["entries"] = double(index.entries().size());
}

void BM_SearchKeystroke(benchmark::State& state) { runKeystrokes(state, bundled()); }
void BM_SearchKeystroke10x(benchmark::State& state) { runKeystrokes(state, tenTimes()); }
void BM_BuildIndex(benchmark::State& state) {
  bundled();
  for (auto _ : state) benchmark::DoNotOptimize(SearchIndex::fromCatalogs().entries().size());
}

}  // namespace

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchKeystroke10x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
