// The viewer's core: creation and teardown of the view, the scene nodes made at run time,
// the camera and the materials. Assets and entities, lighting and effects, and picking
// have their own files (viewer_assets.cpp, viewer_lighting.cpp, viewer_picking.cpp).
#include "platform/render/viewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuick3DObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>

#include "platform/log/log.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer_internal.h"

namespace veltrisa::render {

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linearToSrgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// The scene code speaks in physical light units (a sun of about 140000 lux, an image-based
// light of about 24000); the renderer's lights and probe take a brightness near 1.
double directionalBrightness(double lux) { return lux / 175000.0; }
double pointBrightness(double intensity) { return intensity / 1000000.0; }
double probeExposure(double intensity) { return intensity / 60000.0; }

namespace detail {

namespace {

QString shaderDir() {
  static QTemporaryDir* dir = new QTemporaryDir();  // lives for the process
  return dir->path();
}

// A file the renderer reads by path (a custom material's shader), written once per process
// into a private temporary folder; returns its path.
QString writeShader(const QString& name, const QString& source) {
  const QString path = shaderDir() + QLatin1Char('/') + name;
  QFile f(path);
  if (f.exists()) return path;
  if (f.open(QIODevice::WriteOnly)) f.write(source.toUtf8());
  return path;
}

}  // namespace

QString localPathOf(const QString& pathOrUri) {
  if (pathOrUri.startsWith(QLatin1String("file:"))) return QUrl(pathOrUri).toLocalFile();
  return pathOrUri;
}

QString num(double v) { return QString::number(v, 'g', 9); }

void setEnum(QObject* o, const char* prop, const char* key) {
  if (!o) return;
  const int i = o->metaObject()->indexOfProperty(prop);
  if (i < 0) return;
  const QMetaProperty mp = o->metaObject()->property(i);
  bool ok = false;
  const int v = mp.enumerator().keyToValue(key, &ok);
  if (ok) mp.write(o, v);
  else log::line(QStringLiteral("Renderer"), QStringLiteral("no value %1 of %2").arg(QLatin1String(key), QLatin1String(prop)));
}

void clearObjectProperty(QObject* o, const char* prop) {
  if (!o) return;
  const int i = o->metaObject()->indexOfProperty(prop);
  if (i < 0) return;
  const QMetaProperty mp = o->metaObject()->property(i);
  if (!mp.write(o, QVariant(mp.metaType())))
    log::line(QStringLiteral("Renderer"), QStringLiteral("%1 could not be emptied").arg(QLatin1String(prop)));
}

void afterNextFrame(QQuickWindow* window, QObject* context, std::function<void()> done) {
  struct Pending {
    std::atomic<bool> synced{false}, queued{false};
    std::vector<QMetaObject::Connection> connections;
  };
  auto p = std::make_shared<Pending>();
  QPointer<QObject> guard(context);
  auto finish = [p, guard, done = std::move(done)] {
    for (const auto& c : p->connections) QObject::disconnect(c);
    p->connections.clear();
    if (guard) done();
  };
  // Both signals come on the render thread (the UI thread under the single-threaded loop);
  // a frame that was already on its way when this was asked for does not count.
  p->connections.push_back(QObject::connect(window, &QQuickWindow::afterSynchronizing, [p] { p->synced = true; }));
  p->connections.push_back(QObject::connect(window, &QQuickWindow::frameSwapped, [p, finish] {
    if (!p->synced || p->queued.exchange(true)) return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
  }));
  // A window that goes takes its render thread with it: nothing can draw any more.
  p->connections.push_back(QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(), [p, finish] {
    if (!p->queued.exchange(true)) finish();
  }));
  window->update();
}

// A view leaves its window first; it is deleted only once the window's render thread has
// synchronised a frame without it and finished drawing that frame. Deleting a 3D view
// frees its scene's render nodes on the calling thread at once, so deleting it while a
// render thread still draws the previous frame would pull the scene from under that
// thread. A window that is not on screen (no frame in flight) lets the view go at once.
void retireView(QQuickItem* root, QQuickWindow* window) {
  if (!root) return;
  root->setVisible(false);
  root->setParentItem(nullptr);
  root->setParent(nullptr);
  if (!window || !window->isExposed()) {
    delete root;
    return;
  }
  QPointer<QQuickItem> view(root);
  auto release = std::make_shared<std::function<void()>>([view] { delete view.data(); });
  afterNextFrame(window, QCoreApplication::instance(), [release] {
    if (*release) std::exchange(*release, nullptr)();
  });
  // A window hidden meanwhile never draws again: the view goes all the same.
  QPointer<QQuickWindow> w(window);
  auto check = std::make_shared<std::function<void()>>();
  *check = [w, release, check] {
    if (!*release) {
      *check = nullptr;
      return;
    }
    if (w && w->isExposed()) {
      w->update();
      QTimer::singleShot(2000, QCoreApplication::instance(), *check);
      return;
    }
    std::exchange(*release, nullptr)();
    *check = nullptr;
  };
  QTimer::singleShot(2000, QCoreApplication::instance(), *check);
}

}  // namespace detail

using detail::num;
using detail::setEnum;
using detail::writeShader;

Viewer::Viewer(ViewerOptions options, QObject* owner) : QObject(owner), options_(std::move(options)) {}

Viewer::~Viewer() {
  if (window_) FrameScheduler::instance().detachWindow(window_);
  detail::retireView(root_, lastWindow_);
}

void Viewer::useWindow(QQuickWindow* w) {
  if (window_ == w) return;
  if (window_) FrameScheduler::instance().detachWindow(window_);
  QObject::disconnect(beforeSync_);
  QObject::disconnect(stepSynced_);
  QObject::disconnect(stepShown_);
  window_ = w;
  if (window_) {
    lastWindow_ = window_;
    FrameScheduler::instance().attachWindow(window_);
    // Both on the render thread (the UI thread under the single-threaded loop), the first
    // while the UI thread waits.
    stepSynced_ = connect(window_, &QQuickWindow::afterSynchronizing, this,
                          [s = steps_] { s->synced.store(s->taken.load()); }, Qt::DirectConnection);
    stepShown_ = connect(window_, &QQuickWindow::frameSwapped, this, [s = steps_] { s->shown.store(s->synced.load()); },
                         Qt::DirectConnection);
    // On the UI thread, just before a frame is synchronised: the merged draws catch up
    // with what changed, so that no frame shows a part both merged and on its own.
    beforeSync_ = connect(window_, &QQuickWindow::afterAnimating, this, [this] {
      flushMerges();
      aimSky();  // the sky's rays follow the camera
      aimGradedArea();
    }, Qt::DirectConnection);
  }
}

Viewer* Viewer::create(QQuickItem* host, ViewerOptions options, QObject* owner) {
  auto* v = new Viewer(std::move(options), owner);
  v->engine_ = qmlEngine(host);
  if (!v->engine_) {
    log::line(QStringLiteral("Renderer"), QStringLiteral("no QML engine for the viewer host"));
    v->active_ = false;
    return v;
  }
  QQmlComponent component(v->engine_, QUrl(QStringLiteral("qrc:/veltrisa/render/qml/Viewer.qml")));
  QObject* obj = component.create(qmlContext(host));
  v->root_ = qobject_cast<QQuickItem*>(obj);
  if (!v->root_) {
    log::line(QStringLiteral("Renderer"), component.errorString());
    delete obj;
    v->active_ = false;
    return v;
  }
  // The viewer owns its view (see retireView): the host only shows it.
  QQmlEngine::setObjectOwnership(obj, QQmlEngine::CppOwnership);
  v->root_->setParentItem(host);
  QObject::connect(host, &QQuickItem::widthChanged, v->root_, [r = v->root_, host] { r->setWidth(host->width()); });
  QObject::connect(host, &QQuickItem::heightChanged, v->root_, [r = v->root_, host] { r->setHeight(host->height()); });
  v->root_->setSize(host->size());
  v->root_->setProperty("placeholderColor", v->options_.placeholderColor);
  v->view_ = qvariant_cast<QQuickItem*>(v->root_->property("view"));
  v->movingView_ = qvariant_cast<QQuickItem*>(v->root_->property("movingView"));
  // The host may join a window only later (a page made before it is shown).
  v->useWindow(host->window());
  QObject::connect(v->root_, &QQuickItem::windowChanged, v, [v](QQuickWindow* w) {
    if (v->active_) v->useWindow(w);
  });
  v->setSolidBackground(v->options_.clearColor);
  v->lookAt(v->options_.eye, v->options_.target);
  if (!v->options_.initialModel.isEmpty()) {
    const auto r = v->loadAssetNow(v->options_.initialModel, true);
    if (auto* e = std::get_if<QString>(&r)) log::line(QStringLiteral("Renderer"), QStringLiteral("start scene: ") + *e);
  }
  // Ready once a frame with the start scene has been drawn (or soon, without a window).
  if (v->window_) {
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(v->window_, &QQuickWindow::frameSwapped, v, [v, conn] {
      QObject::disconnect(*conn);
      QTimer::singleShot(0, v, [v] { v->becomeReady(); });
    });
    v->window_->update();
  } else {
    QTimer::singleShot(0, v, [v] { v->becomeReady(); });
  }
  return v;
}

void Viewer::becomeReady() {
  if (!active_ || ready_) return;
  ready_ = true;
  if (root_) root_->setProperty("ready", true);
  emit readyChanged();
  if (options_.onCreated) options_.onCreated(this);
}

void Viewer::teardown() {
  if (!active_) return;
  active_ = false;
  prefetched_.clear();
  if (window_) FrameScheduler::instance().detachWindow(window_);
  QObject::disconnect(beforeSync_);
  QObject::disconnect(stepSynced_);
  QObject::disconnect(stepShown_);
  window_ = nullptr;
  detail::retireView(root_, lastWindow_);
  root_ = nullptr;
  view_ = nullptr;
  movingView_ = nullptr;
}

QQuickWindow* Viewer::window() const { return window_; }

QObject* Viewer::scene() const { return root_ ? qvariant_cast<QObject*>(root_->property("sceneRoot")) : nullptr; }
QObject* Viewer::camera() const { return root_ ? qvariant_cast<QObject*>(root_->property("camera")) : nullptr; }
QObject* Viewer::env() const { return root_ ? qvariant_cast<QObject*>(root_->property("env")) : nullptr; }
QObject* Viewer::movingEnv() const { return root_ ? qvariant_cast<QObject*>(root_->property("movingEnv")) : nullptr; }

QObject* Viewer::makeFromSource(const QString& qml, QObject* parent, bool sceneNode) {
  if (!engine_) return nullptr;
  QQmlComponent*& c = components_[qml];
  if (!c) {
    c = new QQmlComponent(engine_, this);
    c->setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/veltrisa/render/Node.qml")));
    if (c->isError()) log::line(QStringLiteral("Renderer"), c->errorString());
  }
  return instantiate(c, parent, sceneNode);
}

QObject* Viewer::instantiate(QQmlComponent* c, QObject* parent, bool sceneNode) {
  QObject* o = c->create();
  if (!o) {
    log::line(QStringLiteral("Renderer"), c->errorString());
    return nullptr;
  }
  QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
  // Nodes join the scene tree; materials, textures and effects are only owned.
  if (auto* n = qobject_cast<QQuick3DObject*>(o); n && sceneNode) {
    if (auto* p = qobject_cast<QQuick3DObject*>(parent)) n->setParentItem(p);
  }
  o->setParent(parent ? parent : static_cast<QObject*>(this));
  return o;
}

QObject* Viewer::make(const QString& type, QObject* parent) {
  static const QStringList nodes{QStringLiteral("Node"), QStringLiteral("Model"), QStringLiteral("DirectionalLight"),
                                 QStringLiteral("PointLight")};
  return makeFromSource(QStringLiteral("import QtQuick3D\n") + type + QStringLiteral(" {}\n"), parent, nodes.contains(type));
}

void Viewer::setRendering(bool on) {
  if (rendering_ == on) return;
  rendering_ = on;
  drawnBoundsDirty_ = true;  // what is drawn
  showView();
  if (on) FrameScheduler::instance().requestFrame();
}

void Viewer::showView() {
  // One view draws at a time; the other keeps its targets for when it is back.
  const bool moving = movingViewDrawn();
  // Warming up, the moving view draws, behind the placeholder.
  const bool drawn = rendering_ && (!held_ || warmingUp_);
  if (view_) view_->setVisible(drawn && !moving && !warmingUp_);
  if (movingView_) movingView_->setVisible(drawn && (moving || warmingUp_));
  if (root_) root_->setProperty("moving", moving);
  if (root_) root_->setProperty("held", held_);
}

void Viewer::warmUp() {
  if (warmedUp_ || !active_ || !window_ || options_.warmUpModel.isEmpty()) return;
  warmedUp_ = true;
  const auto r = loadAssetNow(options_.warmUpModel, true);
  if (auto* e = std::get_if<QString>(&r)) {
    log::line(QStringLiteral("Renderer"), QStringLiteral("warm-up scene: ") + *e);
    return;
  }
  const AssetId asset = std::get<AssetId>(r);
  warmingUp_ = true;
  showView();
  detail::afterNextFrame(window_, this, [this, asset] {
    warmingUp_ = false;
    destroyAsset(asset);
    showView();
  });
}

void Viewer::holdFrames(int maxMs) {
  if (!active_) return;
  held_ = true;
  warmUp();
  showView();
  QTimer::singleShot(maxMs, this, [this, g = ++holdGeneration_] {
    if (g == holdGeneration_) releaseFrames();
  });
}

void Viewer::releaseFrames() {
  if (!held_) return;
  held_ = false;
  ++holdGeneration_;
  showView();
  FrameScheduler::instance().requestFrame();
}

// --- camera ---

void Viewer::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  const Mat4 m = Mat4::cameraModel(eye, target, up);
  const bool moved = !std::equal(std::begin(m.m), std::end(m.m), std::begin(cameraModel_.m));
  cameraModel_ = m;
  if (moved) {
    noteSceneMoved(true);
    updateDetailLevels();  // the distances changed
    for (const auto& [id, a] : assets_)
      if (!a.draws.empty()) markMergeDirty(id, true);  // and with them the order of the merged parts
  }
  applyTransform(camera(), cameraModel_);
  // The sky's rays and what the grading pass covers with the camera, in the same frame: set
  // just before the frame is synchronised, they would ask for one more frame after it.
  aimSky();
  aimGradedArea();
}

Mat4 Viewer::viewMatrix() const { return cameraModel_.inverted().value_or(Mat4{}); }

QSize Viewer::viewportSize() const {
  if (!root_) return {};
  const double dpr = devicePixelRatio();
  return QSize(int(std::lround(root_->width() * dpr)), int(std::lround(root_->height() * dpr)));
}

double Viewer::devicePixelRatio() const { return window_ ? window_->effectiveDevicePixelRatio() : 1.0; }

Mat4 Viewer::projectionMatrix() const {
  const QSize s = viewportSize();
  const double aspect = s.height() > 0 ? double(s.width()) / s.height() : 1.0;
  return Mat4::perspective(fovY_, aspect, zNear_, zFar_);
}

// --- materials ---

std::variant<std::shared_ptr<Material>, QString> Viewer::createMaterial(const QByteArray& bytes) {
  auto parsed = parseMaterialFile(bytes);
  if (auto* e = std::get_if<MaterialFileError>(&parsed)) return e->message;
  auto m = std::make_shared<Material>();
  m->desc_ = std::get<MaterialDescription>(std::move(parsed));
  const auto& d = m->desc_;
  const QString stem = d.name + QLatin1Char('_') + QString::number(qHash(bytes), 16);
  QString qml = QStringLiteral("import QtQuick\nimport QtQuick3D\nCustomMaterial {\n    shadingMode: CustomMaterial.Shaded\n");
  qml += QStringLiteral("    fragmentShader: \"%1\"\n").arg(QUrl::fromLocalFile(writeShader(stem + QStringLiteral(".frag"), d.fragmentShader)).toString());
  if (!d.vertexShader.trimmed().isEmpty())
    qml += QStringLiteral("    vertexShader: \"%1\"\n").arg(QUrl::fromLocalFile(writeShader(stem + QStringLiteral(".vert"), d.vertexShader)).toString());
  if (d.blended)
    qml += QStringLiteral("    sourceBlend: CustomMaterial.SrcAlpha\n    destinationBlend: CustomMaterial.OneMinusSrcAlpha\n");
  if (d.twoSided) qml += QStringLiteral("    cullMode: Material.NoCulling\n");
  // A material that cuts its surface away must draw its depth with the cut as well: the
  // ambient occlusion's depth texture would otherwise still hold the removed surface, seen
  // as a flat grey silhouette where the model was cut.
  if (!d.blended && d.fragmentShader.contains(QLatin1String("discard")))
    qml += QStringLiteral("    depthDrawMode: Material.OpaquePrePassDepthDraw\n");
  for (const auto& p : d.params) {
    const QVector4D& v = p.value;
    if (p.size == 1) qml += QStringLiteral("    property real %1: %2\n").arg(p.name, num(v.x()));
    else if (p.size == 3)
      qml += QStringLiteral("    property vector3d %1: Qt.vector3d(%2, %3, %4)\n").arg(p.name, num(v.x()), num(v.y()), num(v.z()));
    else
      qml += QStringLiteral("    property vector4d %1: Qt.vector4d(%2, %3, %4, %5)\n").arg(p.name, num(v.x()), num(v.y()), num(v.z()), num(v.w()));
  }
  qml += QStringLiteral("}\n");
  m->qml_ = qml;
  materials_.push_back(m);
  return m;
}

MaterialInstance* Viewer::createInstance(const std::shared_ptr<Material>& material) {
  if (!material || material->destroyed_) return nullptr;
  auto inst = std::make_unique<MaterialInstance>();
  inst->kind_ = MaterialInstance::Kind::custom;
  inst->blended_ = material->desc_.blended;
  inst->material_ = material.get();
  inst->object_ = makeFromSource(material->qml_, scene(), false);
  for (const auto& p : material->desc_.params) inst->values_[p.name] = p.value;
  instances_.push_back(std::move(inst));
  return instances_.back().get();
}

MaterialInstance* Viewer::createStandardInstance(bool blended) {
  auto inst = std::make_unique<MaterialInstance>();
  inst->kind_ = MaterialInstance::Kind::standard;
  inst->blended_ = blended;
  inst->object_ = make(QStringLiteral("PrincipledMaterial"), scene());
  if (inst->object_) {
    setEnum(inst->object_, "alphaMode", blended ? "Blend" : "Opaque");
  }
  instances_.push_back(std::move(inst));
  return instances_.back().get();
}

void Viewer::destroyInstance(MaterialInstance* instance) {
  for (auto it = instances_.begin(); it != instances_.end(); ++it)
    if (it->get() == instance) {
      if ((*it)->object_) (*it)->object_->deleteLater();
      instances_.erase(it);
      return;
    }
}

void Viewer::destroyMaterial(const std::shared_ptr<Material>& material) {
  if (!material) return;
  material->destroyed_ = true;
  std::erase(materials_, material);
}

}  // namespace veltrisa::render
