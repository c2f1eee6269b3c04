// Loads the whole human body into one viewer: time to the first frame with every base file
// registered, then the time of a frame, with the part count. Uses the bundle's model files
// (assets/model/<region>.glb and its .json part lists are not needed: every named node
// counts as a part here).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/shell/enums.h"
#include "platform/files/paths.h"
#include "platform/render/viewer.h"

using namespace veltrisa;

static void waitUntil(const std::function<bool()>& f, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!f() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

static void BM_WholeBodyFirstFrameAndFrameTime(benchmark::State& state) {
  for (auto _ : state) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(800, 1000);
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nItem {}", QUrl(QStringLiteral("qrc:/bench.qml")));
    auto* host = qobject_cast<QQuickItem*>(c.create());
    host->setParentItem(window.contentItem());
    host->setSize(QSizeF(800, 1000));
    window.show();
    QElapsedTimer clock;
    clock.start();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 2.5};
    render::Viewer* v = render::Viewer::create(host, o, host);
    waitUntil([&] { return v->ready(); });
    int parts = 0;
    for (Limb limb : allMembers<Limb>()) {
      const QString path = paths::assetPath(QStringLiteral("model/") + limbKey(limb) + QStringLiteral(".glb"));
      if (!QFile::exists(path)) continue;
      auto f = v->loadAsset(path, true);
      waitUntil([&] { return f.isFinished(); });
      if (f.resultCount()) parts += int(v->entitiesOf(f.result()).size());
    }
    bool swapped = false;
    auto conn = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; }, Qt::QueuedConnection);
    window.update();
    waitUntil([&] { return swapped; });
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;
    const int frames = 20;
    QElapsedTimer ft;
    ft.start();
    for (int i = 0; i < frames; ++i) {
      swapped = false;
      v->lookAt({2.5 * std::sin(i * 0.05), 0.05, 2.5 * std::cos(i * 0.05)}, {0, 0, 0});
      window.update();
      waitUntil([&] { return swapped; });
    }
    QObject::disconnect(conn);
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["frame_ms"] = ft.nsecsElapsed() / 1e6 / frames;
    state.counters["parts"] = parts;
    delete host;
  }
}
BENCHMARK(BM_WholeBodyFirstFrameAndFrameTime)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
