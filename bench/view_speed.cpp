// How fast the 3D view is, against reference scenes measured in the same run and window
// size (1200×800):
// - turning: the median time between frames that show a new camera step, for a trivial lit
//   cube, for a plain scene of the four region files (default materials, no effects; one
//   draw a part, and merged into one draw a file) and for the app's own viewer on the whole
//   body (its lighting profile, materials and effects; also with every part in full detail
//   and with every part drawn on its own);
// - start: an empty 3D window's first frame, and the whole body on screen after the app's
//   viewer is opened, each in a fresh process (run again as a child of this program); the
//   body's start is the second in one data folder (the first, which makes and keeps the
//   coarser levels, is reported beside it);
// - the time from the camera coming to rest to the app's full-quality frame;
// - peak memory of the process showing the whole body;
// - while the app's viewer turns, how long the UI thread waits for the render thread on
//   average per step shown (input handled on it waits as long).
// Ends with lines a script can read: turn_frame_ratio=, body_start_ratio=, peak_rss_mib=.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuaternion>
#include <QQuick3DGeometry>
#include <QQuick3DObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVector3D>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/highlights.h"
#include "app/viewer/model_controller.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/rendering_profile.h"
#include "app/viewer/viewer_settings.h"
#include "app/wiring/scene_catalog_setup.h"
#include "platform/files/paths.h"
#include "platform/render/detail_levels.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/gltf_io.h"
#include "platform/render/merged_draws.h"
#include "platform/render/viewer.h"

using namespace veltrisa;

namespace {

constexpr int kWidth = 1200, kHeight = 800;
constexpr int kWarmFrames = 4, kTurnFrames = 96;  // a turn of about 230 degrees

std::map<std::string, double> results;

bool waitUntil(const std::function<bool()>& f, int ms = 180000) {
  QElapsedTimer t;
  t.start();
  // The UI thread sleeps between events, as the app's does: a loop that polls would keep a
  // core from the software rasteriser's threads. The timer wakes it at least every
  // millisecond, for conditions set from another thread without an event.
  QTimer poll;
  poll.start(1);
  while (!f()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double peakRssMib() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// A window with a QML item filling it.
struct Window {
  explicit Window(const QByteArray& qml) {
    window.resize(kWidth, kHeight);
    QQmlComponent c(&engine);
    c.setData(qml, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    root = qobject_cast<QQuickItem*>(c.create());
    if (!root) {
      std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
      std::abort();
    }
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(kWidth, kHeight));
  }
  ~Window() { delete root; }
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
};

// Waits for the first frame that was synchronised after this call and has been shown.
bool waitForNextFrame(QQuickWindow& w, int ms = 180000) {
  auto synced = std::make_shared<std::atomic<bool>>(false);
  auto shown = std::make_shared<std::atomic<bool>>(false);
  auto a = QObject::connect(&w, &QQuickWindow::afterSynchronizing, [synced] { *synced = true; });
  auto b = QObject::connect(&w, &QQuickWindow::frameSwapped, [synced, shown] {
    if (*synced) *shown = true;
  });
  w.update();
  const bool ok = waitUntil([&] { return shown->load(); }, ms);
  QObject::disconnect(a);
  QObject::disconnect(b);
  return ok;
}

// The processor time of a turning step, which a busy machine stretches less than the time
// between frames.
struct TurnCpu {
  double processMs = 0, uiMs = 0, renderThreadMs = 0;
  void count(benchmark::State& state) const {
    state.counters["cpu_ms_per_step"] = processMs;
    state.counters["ui_cpu_ms_per_step"] = uiMs;
    state.counters["render_thread_cpu_ms_per_step"] = renderThreadMs;
  }
};

qint64 cpuNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Turns the camera one step a frame and gives the median time between frames that show a
// new step: the next step is taken as soon as a frame showing the last one is on screen.
// Frames drawn meanwhile without the new step (a repaint of the same view) do not count.
// `uiBlockedMs`: the time the UI thread spent waiting for the render thread to take a frame
// from it, on average per step shown (input waits that long too). `cpu`: the processor time
// a step costs.
double medianTurnFrameMs(QQuickWindow& w, const std::function<void(int)>& step, double* uiBlockedMs = nullptr,
                         TurnCpu* cpu = nullptr) {
  struct Run {
    std::vector<qint64> shownAt;
    QElapsedTimer clock;
    int i = 0;
    bool done = false;  // calls still queued when the run has ended are dropped
    std::atomic<int> applied{0}, synced{-1};
    std::atomic<qint64> blockedSince{-1}, blockedNs{0};
    std::atomic<qint64> renderCpuNs{0};  // the render thread's processor time at its last synchronisation
  };
  auto run = std::make_shared<Run>();
  run->clock.start();
  // On the UI thread, just before it waits for the render thread to synchronise.
  auto c = QObject::connect(&w, &QQuickWindow::afterAnimating, &w, [run] { run->blockedSince = run->clock.nsecsElapsed(); },
                            Qt::DirectConnection);
  // Both on the render thread (the UI thread under the single-threaded loop).
  auto a = QObject::connect(&w, &QQuickWindow::afterSynchronizing, &w, [run] {
    run->renderCpuNs = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    run->synced = run->applied.load();
    const qint64 since = run->blockedSince.exchange(-1);
    if (since >= 0 && !run->done) run->blockedNs += run->clock.nsecsElapsed() - since;
  }, Qt::DirectConnection);
  auto b = QObject::connect(
      &w, &QQuickWindow::frameSwapped, &w,
      [&w, &step, run] {
        const int shown = run->synced.load();
        QMetaObject::invokeMethod(
            &w,
            [&w, &step, run, shown] {
              if (run->done || shown != run->i) return;  // the run is over, or an older step
              run->shownAt.push_back(run->clock.nsecsElapsed());
              step(++run->i);
              run->applied = run->i;
              w.update();
            },
            Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  step(0);
  w.update();
  // The warm frames are left out of the processor time as they are of the frame times; the
  // render thread's is read at its synchronisations, a step apart.
  waitUntil([&] { return int(run->shownAt.size()) >= kWarmFrames + 1; });
  const qint64 process0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID), ui0 = cpuNs(CLOCK_THREAD_CPUTIME_ID), render0 = run->renderCpuNs;
  waitUntil([&] { return int(run->shownAt.size()) >= kWarmFrames + kTurnFrames + 1; });
  if (cpu) {
    cpu->processMs = (cpuNs(CLOCK_PROCESS_CPUTIME_ID) - process0) / 1e6 / kTurnFrames;
    cpu->uiMs = (cpuNs(CLOCK_THREAD_CPUTIME_ID) - ui0) / 1e6 / kTurnFrames;
    cpu->renderThreadMs = (run->renderCpuNs - render0) / 1e6 / kTurnFrames;
  }
  run->done = true;
  QObject::disconnect(a);
  QObject::disconnect(b);
  QObject::disconnect(c);
  if (uiBlockedMs) *uiBlockedMs = run->blockedNs / 1e6 / double(std::max<std::size_t>(1, run->shownAt.size()));
  std::vector<double> frames;
  for (size_t k = kWarmFrames + 1; k < run->shownAt.size(); ++k) frames.push_back((run->shownAt[k] - run->shownAt[k - 1]) / 1e6);
  return median(frames);
}

const QByteArray kCubeQml = R"QML(
import QtQuick
import QtQuick3D
Item {
    property alias spin: spin
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { backgroundMode: SceneEnvironment.Color; clearColor: "#202020" }
        PerspectiveCamera { position: Qt.vector3d(0, 0, 300) }
        DirectionalLight { eulerRotation.x: -30; eulerRotation.y: -20 }
        Node {
            id: spin
            Model { source: "#Cube"; eulerRotation.x: 25; materials: PrincipledMaterial { baseColor: "#c08a64" } }
        }
    }
}
)QML";

const QByteArray kEmptyQml = R"QML(
import QtQuick
import QtQuick3D
Item {
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { backgroundMode: SceneEnvironment.Color; clearColor: "#202020" }
        PerspectiveCamera { position: Qt.vector3d(0, 0, 300) }
    }
}
)QML";

const QByteArray kPlainQml = R"QML(
import QtQuick
import QtQuick3D
Item {
    property alias camera: cam
    property alias scene: scene
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { backgroundMode: SceneEnvironment.Color; clearColor: "#202020" }
        PerspectiveCamera { id: cam; fieldOfView: 45; clipNear: 0.05; clipFar: 100 }
        DirectionalLight { eulerRotation.x: -30; eulerRotation.y: -20 }
        Node { id: scene }
    }
}
)QML";

class MeshGeometry : public QQuick3DGeometry {
 public:
  explicit MeshGeometry(const render::MeshPrimitive& p) {
    setVertexData(QByteArray(reinterpret_cast<const char*>(p.vertices.data()), qsizetype(p.vertices.size() * sizeof(float))));
    setIndexData(QByteArray(reinterpret_cast<const char*>(p.indices.data()), qsizetype(p.indices.size() * sizeof(quint32))));
    setStride(p.floatsPerVertex() * int(sizeof(float)));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setBounds(QVector3D(float(p.boundsMin.x), float(p.boundsMin.y), float(p.boundsMin.z)),
              QVector3D(float(p.boundsMax.x), float(p.boundsMax.y), float(p.boundsMax.z)));
  }
};

QStringList regionFiles() {
  QStringList out;
  for (const char* n : {"trunk", "upper_limb", "lower_limb", "head_neck"}) {
    const QString p = paths::assetPath(QStringLiteral("model/") + QLatin1String(n) + QStringLiteral(".glb"));
    if (QFile::exists(p)) out << p;
  }
  return out;
}

void turnCamera(const std::function<void(render::Vec3)>& set, int i) {
  const double a = 0.04 * i;
  set({2.5 * std::sin(a), 0.05, 2.5 * std::cos(a)});
}

// --- turning ---

void BM_TrivialCubeTurn(benchmark::State& state) {
  for (auto _ : state) {
    Window w(kCubeQml);
    w.window.show();
    QObject* spin = qvariant_cast<QObject*>(w.root->property("spin"));
    TurnCpu cpu;
    const double ms = medianTurnFrameMs(w.window, [&](int i) { spin->setProperty("eulerRotation", QVector3D(0, 3.0f * i, 0)); },
                                        nullptr, &cpu);
    state.counters["median_frame_ms"] = ms;
    cpu.count(state);
    results["cube_cpu_ms"] = cpu.processMs;
    results["cube_turn_ms"] = ms;
  }
}

// The plain scene: meshes with the default material, one model each.
struct PlainScene {
  PlainScene() {
    model.setData("import QtQuick3D\nModel {}\n", QUrl(QStringLiteral("qrc:/bench/Model.qml")));
    material.setData("import QtQuick3D\nPrincipledMaterial {}\n", QUrl(QStringLiteral("qrc:/bench/Material.qml")));
  }
  void add(const render::MeshPrimitive& p, const render::Mat4& local) {
    QObject* m = model.create();
    qobject_cast<QQuick3DObject*>(m)->setParentItem(qobject_cast<QQuick3DObject*>(scene));
    m->setParent(scene);
    const render::Decomposed d = render::decompose(local);
    m->setProperty("position", QVector3D(float(d.translation.x), float(d.translation.y), float(d.translation.z)));
    m->setProperty("scale", QVector3D(float(d.scale.x), float(d.scale.y), float(d.scale.z)));
    m->setProperty("rotation", QQuaternion(float(d.rotation[3]), float(d.rotation[0]), float(d.rotation[1]), float(d.rotation[2])));
    auto* g = new MeshGeometry(p);
    g->setParent(m);
    m->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(g)));
    QObject* mat = material.create();
    mat->setParent(m);
    QQmlListReference(m, "materials").append(mat);
    ++draws;
    triangles += p.indices.size() / 3.0;
  }
  double turn() {
    w.window.show();
    auto look = [&](render::Vec3 eye) {
      const render::Decomposed d = render::decompose(render::Mat4::cameraModel(eye, {0, 0, 0}, {0, 1, 0}));
      camera->setProperty("position", QVector3D(float(d.translation.x), float(d.translation.y), float(d.translation.z)));
      camera->setProperty("rotation", QQuaternion(float(d.rotation[3]), float(d.rotation[0]), float(d.rotation[1]), float(d.rotation[2])));
    };
    look({0, 0.05, 2.5});
    waitForNextFrame(w.window);
    return medianTurnFrameMs(w.window, [&](int i) { turnCamera(look, i); });
  }
  Window w{kPlainQml};
  QObject* scene = qvariant_cast<QObject*>(w.root->property("scene"));
  QObject* camera = qvariant_cast<QObject*>(w.root->property("camera"));
  QQmlComponent model{&w.engine}, material{&w.engine};
  int draws = 0;
  double triangles = 0;
};

std::vector<std::shared_ptr<const render::MeshFile>> readRegionFiles() {
  std::vector<std::shared_ptr<const render::MeshFile>> files;
  for (const QString& path : regionFiles()) {
    auto r = render::readGlbFile(path);
    if (std::holds_alternative<std::shared_ptr<const render::MeshFile>>(r))
      files.push_back(std::get<std::shared_ptr<const render::MeshFile>>(r));
  }
  return files;
}

void BM_PlainRegionsTurn(benchmark::State& state) {
  for (auto _ : state) {
    PlainScene plain;
    const auto files = readRegionFiles();
    for (const auto& file : files)
      for (const render::MeshNode& n : file->nodes)
        for (const render::MeshPrimitive& p : n.primitives) plain.add(p, n.local);
    const double ms = plain.turn();
    state.counters["median_frame_ms"] = ms;
    state.counters["draws"] = plain.draws;
    state.counters["ktriangles"] = plain.triangles / 1000;
    results["plain_turn_ms"] = ms;
  }
}

// The same files, each drawn as one merged mesh (the parts' transforms baked in).
void BM_PlainRegionsMergedTurn(benchmark::State& state) {
  for (auto _ : state) {
    PlainScene plain;
    for (const auto& file : readRegionFiles()) {
      const auto merged = render::planMergedDraws(file, nullptr);
      for (const render::MergePlan::Group& g : merged->groups) {
        render::MeshPrimitive p;
        p.vertices = g.vertices[0];
        p.hasColor = g.hasColor;
        p.boundsMin = g.boundsMin;
        p.boundsMax = g.boundsMax;
        for (const render::MergePlan::Member& m : g.members) merged->appendIndices(p.indices, m, 0);
        plain.add(p, {});
      }
    }
    const double ms = plain.turn();
    state.counters["median_frame_ms"] = ms;
    state.counters["draws"] = plain.draws;
    state.counters["ktriangles"] = plain.triangles / 1000;
    results["plain_merged_turn_ms"] = ms;
  }
}

// The app's viewer on the whole body, as the atlas opens it.
struct AppBody {
  explicit AppBody(bool separateDraws = false) {
    QElapsedTimer opened;
    opened.start();
    w.window.show();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 2.5};
    o.initialModel = paths::assetPath(QStringLiteral("env/stub.glb"));
    o.warmUpModel = paths::assetPath(QStringLiteral("env/warmup.glb"));
    viewer = render::Viewer::create(w.root, o, w.root);
    waitUntil([&] { return viewer->ready(); });
    if (separateDraws) viewer->setDrawMerging(false);
    const auto& env = AtlasViewerEnvironment::instance();
    controller = ModelController::create(viewer, env.catalog, {true, Limb::trunk, false}, SideFilter::both, std::nullopt,
                                         env.services, w.root);
    controller->setDistance(2.5);
    controller->setViewDirection(ViewDir::anterior);
    auto loaded = controller->loadVisibleParts();
    waitUntil([&] { return loaded.isFinished(); });
    waitForNextFrame(w.window);
    onScreenMs = opened.nsecsElapsed() / 1e6;  // the whole body is on screen
    fullTriangles = viewer->drawnTriangles();
    // The coarser levels follow on worker threads; then the body rests at full quality, as
    // the atlas shows it before the learner turns it.
    waitUntil([&] { return viewer->pendingDetailLevels() == 0; });
    waitUntil([&] { return !viewer->cameraMoving() && !viewer->steppedDown(); });
    waitForNextFrame(w.window);
  }
  void look(render::Vec3 eye) {
    viewer->lookAt(eye, {0, 0, 0});
    updateCameraLight(*viewer);
  }
  void turnAt(int i) {
    turnCamera([this](render::Vec3 e) { look(e); }, i);
  }
  // A turn of the whole body, and what its last step drew.
  double turn(double* uiBlockedMs = nullptr, TurnCpu* cpu = nullptr) {
    const double ms = medianTurnFrameMs(w.window, [this](int i) { turnAt(i); }, uiBlockedMs, cpu);
    turningTriangles = viewer->drawnTriangles();
    return ms;
  }
  // Milliseconds from now to the full-quality frame on screen; `letGo`: the camera is settled
  // at once, as the gesture layer does when a drag is let go.
  double msToFullQuality(bool letGo) {
    QElapsedTimer t;
    const quint64 before = viewer->fullQualityFrames();
    t.start();
    if (letGo) viewer->settle();
    waitUntil([&] { return viewer->fullQualityFrames() > before; }, 30000);
    return t.nsecsElapsed() / 1e6;
  }
  qint64 fullTriangles = 0, turningTriangles = 0;
  double onScreenMs = 0;
  Window w{"import QtQuick\nItem {}\n"};
  render::Viewer* viewer = nullptr;
  ModelController* controller = nullptr;
};

void BM_AppBodyTurn(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    const quint64 switches = body.viewer->detailSwitches();
    double blocked = 0;
    TurnCpu cpu;
    const double ms = body.turn(&blocked, &cpu);
    cpu.count(state);
    results["app_cpu_ms"] = cpu.processMs;
    state.counters["level_switches"] = double(body.viewer->detailSwitches() - switches);
    state.counters["median_frame_ms"] = ms;
    state.counters["ui_blocked_ms_per_step"] = blocked;
    results["ui_blocked_ms"] = blocked;
    state.counters["full_ktriangles"] = double(body.fullTriangles) / 1000;
    state.counters["turning_ktriangles"] = double(body.turningTriangles) / 1000;
    state.counters["draws"] = body.viewer->drawCount();
    results["app_turn_ms"] = ms;
    // The camera stops without a word (a wheel, steps with no end given): the rest delay
    // included.
    const double restMs = body.msToFullQuality(false);
    state.counters["rest_to_full_quality_ms"] = restMs;
    state.counters["rest_ktriangles"] = double(body.viewer->drawnTriangles()) / 1000;  // the frame at rest
    results["rest_full_ms"] = restMs;
    // The same turn let go, as a drag is.
    medianTurnFrameMs(body.w.window, [&](int i) { body.turnAt(i); });
    const double letGoMs = body.msToFullQuality(true);
    state.counters["let_go_to_full_quality_ms"] = letGoMs;
    results["let_go_full_ms"] = letGoMs;
    // A frame at full quality, the camera standing still.
    QElapsedTimer full;
    full.start();
    waitForNextFrame(body.w.window);
    state.counters["still_full_quality_frame_ms"] = full.nsecsElapsed() / 1e6;
    // What a full-quality frame costs when it is really drawn: a few camera steps with the
    // step-down off, the median of their frames.
    body.viewer->setInteractionQuality(false);
    std::vector<double> frames;
    for (int k = 1; k <= 5; ++k) {
      body.turnAt(k);
      QElapsedTimer f;
      f.start();
      waitForNextFrame(body.w.window);
      frames.push_back(f.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["full_quality_frame_ms"] = frames[frames.size() / 2];
    body.viewer->setInteractionQuality(true);
  }
}

// The same on the light background: a solid one, with no sky for the grading pass to draw.
void BM_AppBodyTurnLightBackground(benchmark::State& state) {
  ViewerBackgroundStore::instance().setDark(false);
  for (auto _ : state) {
    AppBody body;
    state.counters["median_frame_ms"] = medianTurnFrameMs(body.w.window, [&](int i) { body.turnAt(i); });
    state.counters["rest_to_full_quality_ms"] = body.msToFullQuality(false);
  }
  ViewerBackgroundStore::instance().setDark(true);
}

// The same without the studio's image light (lit by the key light alone, so it looks
// flatter): what the light probe's lookups in every fragment cost while turning.
void BM_AppBodyTurnNoLightProbe(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    body.viewer->removeIndirectLight();
    waitForNextFrame(body.w.window);
    TurnCpu cpu;
    state.counters["median_frame_ms"] = body.turn(nullptr, &cpu);
    cpu.count(state);
  }
}

// The same with a wider bound for the levels while moving (the table's "movingdetail"):
// what a lighter moving picture would win, against the cube in the same run.
void BM_AppBodyTurnWiderMovingBound(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    body.viewer->setMovingDetailPixels(double(state.range(0)));
    TurnCpu cpu;
    const double ms = body.turn(nullptr, &cpu);
    cpu.count(state);
    state.counters["median_frame_ms"] = ms;
    state.counters["turning_ktriangles"] = double(body.turningTriangles) / 1000;
    if (results.count("cube_turn_ms") && results["cube_turn_ms"] > 0)
      state.counters["turn_frame_ratio"] = ms / results["cube_turn_ms"];
  }
}

// The same, every part in full detail: what the levels of detail save.
void BM_AppBodyTurnFullDetail(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    body.viewer->setDetailLevelsEnabled(false);
    waitForNextFrame(body.w.window);
    const double ms = body.turn();
    state.counters["median_frame_ms"] = ms;
    state.counters["turning_ktriangles"] = double(body.turningTriangles) / 1000;
  }
}

// The same, every part drawn on its own: what the merged draws save.
void BM_AppBodyTurnSeparateDraws(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    body.viewer->setDrawMerging(false);
    waitForNextFrame(body.w.window);
    const double ms = medianTurnFrameMs(body.w.window, [&](int i) { body.turnAt(i); });
    state.counters["median_frame_ms"] = ms;
    state.counters["draws"] = body.viewer->drawCount();
  }
}

// A click on a part of the body at rest, as the atlas answers it: the part picked, then
// selected (its highlight, which then pulses). Counted from the click to the frame on screen
// with the highlight: the frames shown meanwhile, that one included, and the milliseconds.
void BM_AppBodyClick(benchmark::State& state) {
  for (auto _ : state) {
    AppBody body;
    PartLooks* looks = PartLooks::of(body.controller);
    struct Marks {
      std::atomic<int> applied{0}, synced{0}, swaps{0};
      std::atomic<qint64> shownNs{-1};
      int target = 0;
      QElapsedTimer clock;
    };
    auto m = std::make_shared<Marks>();
    m->clock.start();
    auto a = QObject::connect(&body.w.window, &QQuickWindow::afterSynchronizing, &body.w.window,
                              [m] { m->synced = m->applied.load(); }, Qt::DirectConnection);
    auto b = QObject::connect(&body.w.window, &QQuickWindow::frameSwapped, &body.w.window, [m] {
      ++m->swaps;
      if (m->shownNs.load() < 0 && m->target > 0 && m->synced.load() >= m->target) m->shownNs = m->clock.nsecsElapsed();
    }, Qt::DirectConnection);
    std::vector<double> ms, frames;
    int picked = 0;
    for (QPointF p : {QPointF(600, 250), QPointF(600, 380), QPointF(560, 520), QPointF(640, 300), QPointF(600, 120)}) {
      // The last highlight has stopped pulsing and its frames are on screen.
      waitUntil([&] { return !looks->pulsing(); }, 5000);
      waitForNextFrame(body.w.window);
      m->shownNs = -1;
      m->target = m->applied.load() + 1;
      const int swapsBefore = m->swaps.load();
      const qint64 clickedNs = m->clock.nsecsElapsed();
      auto hit = std::make_shared<std::optional<bool>>();
      pick(body.controller, p, 1.0).then(looks, [m, hit, looks](PickResult r) {
        *hit = r.part.has_value();
        if (!r.part) return;
        looks->applyColors({{*r.part, kAmber}}, true);
        m->applied = m->target;
      });
      waitUntil([&] { return hit->has_value(); }, 5000);  // a pick answers within its time-out
      if (!hit->value_or(false)) continue;
      ++picked;
      waitUntil([&] { return m->shownNs.load() >= 0; }, 10000);
      // The frame that shows it is counted once its swap is: the swaps up to it.
      ms.push_back((m->shownNs.load() - clickedNs) / 1e6);
      frames.push_back(m->swaps.load() - swapsBefore);
    }
    QObject::disconnect(a);
    QObject::disconnect(b);
    state.counters["parts_clicked"] = picked;
    if (!ms.empty()) {
      state.counters["median_click_to_screen_ms"] = median(ms);
      state.counters["most_frames_to_screen"] = *std::max_element(frames.begin(), frames.end());
      results["click_ms"] = median(ms);
      results["click_frames"] = *std::max_element(frames.begin(), frames.end());
    }
  }
}

// Reading the four region files (one thread, one after another), planning their merged
// draws and making their coarser levels: what the start spends off the UI thread.
void BM_RegionFilesRead(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const auto files = readRegionFiles();
    const double readMs = t.nsecsElapsed() / 1e6;
    t.restart();
    for (const auto& f : files) benchmark::DoNotOptimize(render::planMergedDraws(f, nullptr));
    state.counters["read_ms"] = readMs;
    state.counters["plan_ms"] = t.nsecsElapsed() / 1e6;
    t.restart();
    for (const auto& f : files) benchmark::DoNotOptimize(render::makeDetailLevels(*f));
    state.counters["levels_ms"] = t.nsecsElapsed() / 1e6;
  }
}

// --- start, each in a fresh process ---

// In a data folder of its own (by default a fresh one: nothing kept from earlier starts).
std::map<QString, double> runChild(const QString& what, const QString& dataDir = {}) {
  QTemporaryDir fresh;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELTRISA_DATA_DIR"), dataDir.isEmpty() ? fresh.path() : dataDir);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start=") + what});
  p.waitForFinished(300000);
  std::map<QString, double> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const int eq = line.indexOf('=');
    if (eq > 0) out[QString::fromUtf8(line.left(eq))] = line.mid(eq + 1).toDouble();
  }
  return out;
}

void BM_EmptyWindowFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto r = runChild(QStringLiteral("empty"));
    state.counters["first_frame_ms"] = r.count("start_ms") ? r.at("start_ms") : 0;
    state.counters["peak_rss_mib"] = r.count("rss_mib") ? r.at("rss_mib") : 0;
    results["empty_start_ms"] = state.counters["first_frame_ms"];
  }
}

// A start as a learner has it: the body seen before (its coarser levels kept from the first
// start, which is measured too).
void BM_AppBodyStart(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir data;
    const auto first = runChild(QStringLiteral("body"), data.path());
    const auto r = runChild(QStringLiteral("body"), data.path());
    state.counters["first_start_on_screen_ms"] = first.count("start_ms") ? first.at("start_ms") : 0;
    state.counters["first_start_peak_rss_mib"] = first.count("rss_mib") ? first.at("rss_mib") : 0;
    state.counters["body_on_screen_ms"] = r.count("start_ms") ? r.at("start_ms") : 0;
    state.counters["peak_rss_mib"] = r.count("rss_mib") ? r.at("rss_mib") : 0;
    results["first_body_start_ms"] = state.counters["first_start_on_screen_ms"];
    results["body_start_ms"] = state.counters["body_on_screen_ms"];
    results["peak_rss_mib"] = state.counters["peak_rss_mib"];
  }
}

// The same with every part drawn on its own.
void BM_AppBodyStartSeparateDraws(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir data;
    runChild(QStringLiteral("body-separate"), data.path());
    const auto r = runChild(QStringLiteral("body-separate"), data.path());
    state.counters["body_on_screen_ms"] = r.count("start_ms") ? r.at("start_ms") : 0;
    state.counters["peak_rss_mib"] = r.count("rss_mib") ? r.at("rss_mib") : 0;
  }
}

void prepareContent() {
  if (content::BodyCatalog::instance()) return;
  if (auto e = async::errorOf(content::loadBodyCatalog())) {
    std::fprintf(stderr, "the body catalog did not load: %s\n", qPrintable(*e));
    std::exit(1);
  }
  installAtlasViewerEnvironment();
}

int child(const QString& what) {
  QElapsedTimer clock;
  if (what == QLatin1String("empty")) {
    clock.start();
    Window w(kEmptyQml);
    w.window.show();
    waitForNextFrame(w.window);
    std::printf("start_ms=%.1f\nrss_mib=%.1f\n", clock.nsecsElapsed() / 1e6, peakRssMib());
    return 0;
  }
  // The body: from opening the viewer (the catalogs already read at start-up) to the whole
  // body's first frame; then a turn, for the memory it takes.
  prepareContent();
  AppBody body(what == QLatin1String("body-separate"));
  const double ms = body.onScreenMs;  // not the coarser levels made after it, on worker threads
  medianTurnFrameMs(body.w.window, [&](int i) { body.turnAt(i); });
  std::printf("start_ms=%.1f\nrss_mib=%.1f\n", ms, peakRssMib());
  return 0;
}

}  // namespace

BENCHMARK(BM_TrivialCubeTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRegionsTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRegionsMergedTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurnLightBackground)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurnNoLightProbe)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurnWiderMovingBound)->Arg(8)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurnFullDetail)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyTurnSeparateDraws)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyClick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionFilesRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyWindowFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyStart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppBodyStartSeparateDraws)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--start=")) return child(QString::fromUtf8(QByteArray(argv[i]).mid(8)));
  prepareContent();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto at = [](const char* k) { return results.count(k) ? results.at(k) : 0.0; };
  std::printf("reference: trivial cube %.1f ms a frame, plain four regions %.1f ms a frame (merged into one draw a file: %.1f ms), empty window first frame %.1f ms\n",
              at("cube_turn_ms"), at("plain_turn_ms"), at("plain_merged_turn_ms"), at("empty_start_ms"));
  std::printf("app: whole body %.1f ms a frame turning, full quality %.0f ms after a drag is let go (%.0f ms after the last step of a turn that just stops), on screen %.0f ms after opening (the very first start: %.0f ms); while turning the UI thread waits %.1f ms a step for the render thread\n",
              at("app_turn_ms"), at("let_go_full_ms"), at("rest_full_ms"), at("body_start_ms"), at("first_body_start_ms"), at("ui_blocked_ms"));
  std::printf("processor time a step while turning (all threads): whole body %.1f ms, trivial cube %.1f ms\n", at("app_cpu_ms"),
              at("cube_cpu_ms"));
  std::printf("app: a click on a part at rest shows it highlighted %.0f ms later (the median); frames shown from the click to that one, it included: %.0f at the most\n",
              at("click_ms"), at("click_frames"));
  std::printf("turn_frame_ratio=%.2f\n", at("cube_turn_ms") > 0 ? at("app_turn_ms") / at("cube_turn_ms") : 0.0);
  std::printf("body_start_ratio=%.2f\n", at("empty_start_ms") > 0 ? at("body_start_ms") / at("empty_start_ms") : 0.0);
  std::printf("peak_rss_mib=%.0f\n", at("peak_rss_mib"));
  return 0;
}
