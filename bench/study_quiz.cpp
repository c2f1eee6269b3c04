// The quiz on the bundled body: judging one typed answer against every accepted answer of
// an item, building an 80-question quiz with its name-mode options, and a question change
// on a live region viewer (the new tint and camera applied, then one frame drawn).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/study/answer_matcher.h"
#include "app/study/human_quiz_state.h"
#include "app/study/quiz_items.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"

using namespace veltrisa;

namespace {

bool loadBody() {
  static const bool ok = !async::errorOf(content::loadBodyCatalog());
  return ok;
}

void waitUntil(const std::function<bool()>& f, int ms = 120000) {
  QElapsedTimer t;
  t.start();
  while (!f() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

// A typed answer with two typing errors against every accepted answer of a muscle (it
// matches none of them exactly, so each one is normalised and measured).
static void BM_JudgeTypedAnswer(benchmark::State& state) {
  if (!loadBody()) {
    state.SkipWithError("no body content");
    return;
  }
  const content::Muscle* m = content::BodyCatalog::instance()->muscleById(QStringLiteral("flexor_digitorum_profundus"));
  if (!m) m = content::BodyCatalog::instance()->muscles().front().get();
  const StudyItem item = StudyItem::muscle(*m);
  const QStringList accepted = item.acceptedAnswers();
  const QString typed = QStringLiteral("M. flexor digitorun profondus, right");
  for (auto _ : state) benchmark::DoNotOptimize(matchesTypedAnswer(typed, accepted));
  state.counters["answers"] = double(accepted.size());
}
BENCHMARK(BM_JudgeTypedAnswer)->Unit(benchmark::kMicrosecond);

// A dense-script answer that is wrong: every rule runs.
static void BM_JudgeTypedAnswerJapanese(benchmark::State& state) {
  const QStringList accepted{QStringLiteral("深指屈筋"), QStringLiteral("Flexor digitorum profundus"),
                             QStringLiteral("Musculus flexor digitorum profundus"), QStringLiteral("深指屈筋（ふかしくっきん）")};
  const QString typed = QStringLiteral("浅指屈筋の腱");
  for (auto _ : state) benchmark::DoNotOptimize(matchesTypedAnswer(typed, accepted));
}
BENCHMARK(BM_JudgeTypedAnswerJapanese)->Unit(benchmark::kMicrosecond);

// 80 muscles of the whole body drawn, ordered by region and given their options.
static void BM_Build80ItemQuiz(benchmark::State& state) {
  if (!loadBody()) {
    state.SkipWithError("no body content");
    return;
  }
  QuizRandom r(1);
  for (auto _ : state) {
    const auto items = humanQuizOrder(quizItemsFor(QuizKind::muscles, std::nullopt, 80, r));
    std::size_t options = 0;
    for (const StudyItem& i : items) options += humanChoices(r, i).size();
    benchmark::DoNotOptimize(options);
  }
}
BENCHMARK(BM_Build80ItemQuiz)->Unit(benchmark::kMillisecond);

// The quiz page on the upper limb: one question change (peel, camera, amber highlight)
// and the frame that shows it.
static void BM_QuestionChangeToFrame(benchmark::State& state) {
  if (!loadBody()) {
    state.SkipWithError("no body content");
    return;
  }
  installAtlasViewerEnvironment();
  RenderIdleController::instance().setActionsForTesting([] {}, [] {});
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQuickWindow window;
  window.resize(1000, 700);
  QuizRandom r(2);
  const QStringList keys = keysOf(quizItemsFor(QuizKind::muscles, Limb::upper, 80, r));
  QQmlComponent c(&engine);
  c.setData("import QtQuick\nimport Veltrisa.App\nHumanQuizPage { title: \"Bench\"; mode: 0 }",
            QUrl(QStringLiteral("qrc:/bench/QuizBench.qml")));
  auto* page = qobject_cast<QQuickItem*>(c.create());
  if (!page) {
    state.SkipWithError("the quiz page did not load");
    return;
  }
  page->setParentItem(window.contentItem());
  page->setSize(QSizeF(1000, 700));
  auto* quiz = page->findChild<HumanQuizState*>();
  quiz->setItemKeys(keys);
  window.show();
  waitUntil([&] { return quiz->controller() && !quiz->loading(); });
  int frames = 0;
  QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
  for (auto _ : state) {
    if (quiz->lastQuestion()) {
      state.PauseTiming();
      quiz->setItemKeys(keys);
      waitUntil([&] { return quiz->controller() && !quiz->loading(); });
      state.ResumeTiming();
    }
    quiz->choose(0);
    const int before = frames;
    quiz->next();
    window.update();
    waitUntil([&] { return frames > before; }, 5000);
  }
  delete page;
}
BENCHMARK(BM_QuestionChangeToFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
