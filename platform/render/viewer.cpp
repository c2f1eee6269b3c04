#include "platform/render/viewer.h"

#include <QFile>
#include <QMetaProperty>
#include <QFutureInterface>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuaternion>
#include <QQuick3DGeometry>
#include <QQuick3DObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVector3D>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/log/log.h"
#include "platform/render/frame_scheduler.h"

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

namespace {

// One primitive of our mesh records as renderer geometry.
class PartGeometry : public QQuick3DGeometry {
 public:
  explicit PartGeometry(const MeshPrimitive& p) {
    const int fpv = p.floatsPerVertex();
    setVertexData(QByteArray(reinterpret_cast<const char*>(p.vertices.data()), qsizetype(p.vertices.size() * sizeof(float))));
    setIndexData(QByteArray(reinterpret_cast<const char*>(p.indices.data()), qsizetype(p.indices.size() * sizeof(quint32))));
    setStride(fpv * int(sizeof(float)));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
    if (p.hasColor) addAttribute(Attribute::ColorSemantic, 6 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setBounds(QVector3D(float(p.boundsMin.x), float(p.boundsMin.y), float(p.boundsMin.z)),
              QVector3D(float(p.boundsMax.x), float(p.boundsMax.y), float(p.boundsMax.z)));
  }
};

const char* kRootQml = R"QML(
import QtQuick
import QtQuick3D
Item {
    id: root
    property bool ready: false
    property color placeholderColor: "black"
    property alias view: view
    property alias env: env
    property alias camera: cam
    property alias sceneRoot: sceneRoot
    View3D {
        id: view
        anchors.fill: parent
        camera: cam
        environment: SceneEnvironment {
            id: env
            backgroundMode: SceneEnvironment.Color
            clearColor: "black"
            tonemapMode: SceneEnvironment.TonemapModeLinear
        }
        PerspectiveCamera { id: cam; fieldOfView: 45; clipNear: 0.05; clipFar: 100 }
        Node { id: sceneRoot }
    }
    Rectangle {
        anchors.fill: parent
        visible: !root.ready
        color: root.placeholderColor
        Rectangle {
            width: 28; height: 28; radius: 14
            anchors.centerIn: parent
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
            Rectangle { width: 8; height: 8; radius: 4; color: Qt.rgba(0.8, 0.8, 0.8, 1); x: 10; y: -2 }
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !root.ready }
        }
    }
}
)QML";

// Tone mapping and colour grading of the quality path, after the scene is drawn in linear
// light: exposure (in stops), the tone mapper, contrast and saturation, a light edge blend
// in place of a separate anti-aliasing pass, and the sRGB encoding. The background (depth
// at the far plane) passes through as it was cleared.
const char* kGradingShader = R"GLSL(
vec3 tmAces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 tmAcesLegacy(vec3 x) { return tmAces(x * 0.6); }
vec3 tmFilmic(vec3 x) {
    x = max(vec3(0.0), x - 0.004);
    vec3 y = (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
    return pow(y, vec3(2.2));
}
vec3 tmNeutral(vec3 c) {
    float x = min(c.r, min(c.g, c.b));
    float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    c -= offset;
    float peak = max(c.r, max(c.g, c.b));
    if (peak < 0.8) return c;
    float d = 0.15;
    float newPeak = 1.0 - d * d / (peak + d - 0.8);
    c *= newPeak / peak;
    float g = 1.0 - 1.0 / (0.15 * (peak - newPeak) + 1.0);
    return mix(c, vec3(newPeak), g);
}
vec3 agxCurve(vec3 x) {
    vec3 x2 = x * x;
    vec3 x4 = x2 * x2;
    return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
}
vec3 tmAgx(vec3 c) {
    const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                            0.0784335999999992, 0.878468636469772, 0.0784336,
                            0.0792237451477643, 0.0791661274605434, 0.879142973793104);
    const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
    c = inset * max(c, vec3(1e-10));
    c = clamp(log2(c), -12.47393, 4.026069);
    c = (c + 12.47393) / 16.49999;
    c = agxCurve(c);
    // the punchy look: a little more saturation and contrast
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = l + 1.4 * (pow(c, vec3(1.35)) - l);
    c = outset * c;
    return pow(max(c, vec3(0.0)), vec3(2.2));
}
vec3 grade(vec3 c) {
    c *= exp2(exposure);
    if (toneMapper == 1) c = tmAces(c);
    else if (toneMapper == 2) c = tmAcesLegacy(c);
    else if (toneMapper == 3) c = tmFilmic(c);
    else if (toneMapper == 4) c = tmNeutral(c);
    else if (toneMapper == 5) c = clamp(c, 0.0, 1.0);
    else c = tmAgx(c);
    vec3 lg = log2(max(c, vec3(1e-6)));
    c = exp2((lg - log2(0.18)) * contrast + log2(0.18));
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = max(vec3(0.0), l + (c - l) * saturation);
    return clamp(c, 0.0, 1.0);
}
vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void MAIN() {
    vec4 src = texture(INPUT, INPUT_UV);
    float depth = texture(DEPTH_TEXTURE, INPUT_UV).r;
    if (depth >= 0.999999) {
        FRAGCOLOR = src;
        return;
    }
    vec3 c = grade(src.rgb);
    if (edgeBlend > 0.5) {
        vec2 px = 1.0 / INPUT_SIZE;
        vec3 n = grade(texture(INPUT, INPUT_UV + vec2(0.0, px.y)).rgb);
        vec3 s = grade(texture(INPUT, INPUT_UV - vec2(0.0, px.y)).rgb);
        vec3 e = grade(texture(INPUT, INPUT_UV + vec2(px.x, 0.0)).rgb);
        vec3 w = grade(texture(INPUT, INPUT_UV - vec2(px.x, 0.0)).rgb);
        vec3 luma = vec3(0.299, 0.587, 0.114);
        float lc = dot(c, luma);
        float range = max(max(abs(dot(n, luma) - lc), abs(dot(s, luma) - lc)), max(abs(dot(e, luma) - lc), abs(dot(w, luma) - lc)));
        float k = smoothstep(0.05, 0.25, range) * 0.5;
        c = mix(c, (n + s + e + w) * 0.25, k);
    }
    FRAGCOLOR = vec4(encode(c), src.a);
}
)GLSL";

QString shaderDir() {
  static QTemporaryDir* dir = new QTemporaryDir();  // lives for the process
  return dir->path();
}

QString writeShader(const QString& name, const QString& source) {
  const QString path = shaderDir() + QLatin1Char('/') + name;
  QFile f(path);
  if (f.exists()) return path;
  if (f.open(QIODevice::WriteOnly)) f.write(source.toUtf8());
  return path;
}

QString localPathOf(const QString& pathOrUri) {
  if (pathOrUri.startsWith(QLatin1String("file:"))) return QUrl(pathOrUri).toLocalFile();
  return pathOrUri;
}

QString num(double v) { return QString::number(v, 'g', 9); }

// Sets an enumeration property by its key name ("Blend", "SkyBoxCubeMap").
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

}  // namespace

Viewer::Viewer(ViewerOptions options, QObject* owner) : QObject(owner), options_(std::move(options)) {}

Viewer::~Viewer() {
  if (window_) FrameScheduler::instance().detachWindow(window_);
  if (root_) root_->deleteLater();
}

Viewer* Viewer::create(QQuickItem* host, ViewerOptions options, QObject* owner) {
  auto* v = new Viewer(std::move(options), owner);
  v->engine_ = qmlEngine(host);
  if (!v->engine_) {
    log::line(QStringLiteral("Renderer"), QStringLiteral("no QML engine for the viewer host"));
    v->active_ = false;
    return v;
  }
  QQmlComponent component(v->engine_);
  component.setData(kRootQml, QUrl(QStringLiteral("qrc:/veltrisa/render/Viewer.qml")));
  QObject* obj = component.create(qmlContext(host));
  v->root_ = qobject_cast<QQuickItem*>(obj);
  if (!v->root_) {
    log::line(QStringLiteral("Renderer"), component.errorString());
    delete obj;
    v->active_ = false;
    return v;
  }
  v->root_->setParentItem(host);
  v->root_->setParent(host);
  QObject::connect(host, &QQuickItem::widthChanged, v->root_, [r = v->root_, host] { r->setWidth(host->width()); });
  QObject::connect(host, &QQuickItem::heightChanged, v->root_, [r = v->root_, host] { r->setHeight(host->height()); });
  v->root_->setSize(host->size());
  v->root_->setProperty("placeholderColor", v->options_.placeholderColor);
  v->view_ = qvariant_cast<QQuickItem*>(v->root_->property("view"));
  v->window_ = host->window();
  if (v->window_) FrameScheduler::instance().attachWindow(v->window_);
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
  if (window_) FrameScheduler::instance().detachWindow(window_);
  window_ = nullptr;
  if (root_) {
    root_->setVisible(false);
    root_->deleteLater();
  }
  root_ = nullptr;
  view_ = nullptr;
}

QQuickWindow* Viewer::window() const { return window_; }

QObject* Viewer::scene() const { return root_ ? qvariant_cast<QObject*>(root_->property("sceneRoot")) : nullptr; }
QObject* Viewer::camera() const { return root_ ? qvariant_cast<QObject*>(root_->property("camera")) : nullptr; }
QObject* Viewer::env() const { return root_ ? qvariant_cast<QObject*>(root_->property("env")) : nullptr; }

QObject* Viewer::makeFromSource(const QString& qml, QObject* parent, bool sceneNode) {
  if (!engine_) return nullptr;
  QQmlComponent*& c = components_[qml];
  if (!c) {
    c = new QQmlComponent(engine_, this);
    c->setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/veltrisa/render/Node.qml")));
    if (c->isError()) log::line(QStringLiteral("Renderer"), c->errorString());
  }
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
  if (view_) view_->setVisible(on);
  if (on) FrameScheduler::instance().requestFrame();
}

// --- assets ---

void Viewer::applyTransform(QObject* node, const Mat4& m) {
  if (!node) return;
  const Decomposed d = decompose(m);
  node->setProperty("position", QVector3D(float(d.translation.x), float(d.translation.y), float(d.translation.z)));
  node->setProperty("rotation", QQuaternion(float(d.rotation[3]), float(d.rotation[0]), float(d.rotation[1]), float(d.rotation[2])));
  node->setProperty("scale", QVector3D(float(d.scale.x), float(d.scale.y), float(d.scale.z)));
}

std::variant<AssetId, QString> Viewer::loadAssetNow(const QString& pathOrUri, bool addToScene) {
  if (!active_) return QStringLiteral("the viewer is no longer active");
  GltfResult r = readGlbFile(localPathOf(pathOrUri));
  if (auto* e = std::get_if<GltfError>(&r)) return e->message;
  return buildAsset(std::get<std::shared_ptr<const MeshFile>>(r), addToScene);
}

QFuture<AssetId> Viewer::loadAsset(const QString& pathOrUri, bool addToScene) {
  auto promise = std::make_shared<QPromise<AssetId>>();
  QFuture<AssetId> result = promise->future();
  promise->start();
  const QString path = localPathOf(pathOrUri);
  QFuture<GltfResult> parsed = QtConcurrent::run([path] { return readGlbFile(path); });
  parsed.then(this, [this, promise, addToScene, path](GltfResult r) {
    if (auto* e = std::get_if<GltfError>(&r)) {
      promise->setException(std::make_exception_ptr(std::runtime_error((path + QStringLiteral(": ") + e->message).toStdString())));
    } else if (!active_) {
      promise->setException(std::make_exception_ptr(std::runtime_error("the viewer is no longer active")));
    } else {
      promise->addResult(buildAsset(std::get<std::shared_ptr<const MeshFile>>(r), addToScene));
    }
    promise->finish();
  });
  return result;
}

AssetId Viewer::buildAsset(const std::shared_ptr<const MeshFile>& file, bool addToScene) {
  const AssetId id = nextAsset_++;
  AssetRec& a = assets_[id];
  a.file = file;
  a.root = make(QStringLiteral("Node"), scene());
  std::vector<Entity> ids(file->nodes.size());
  for (size_t i = 0; i < file->nodes.size(); ++i) ids[i] = nextEntity_++;
  for (size_t i = 0; i < file->nodes.size(); ++i) {
    const MeshNode& n = file->nodes[i];
    EntityRec e;
    e.asset = id;
    e.name = n.name;
    e.local = n.local;
    e.inScene = addToScene;
    e.parent = n.parent >= 0 ? ids[n.parent] : 0;
    QObject* parentNode = n.parent >= 0 ? entities_[ids[n.parent]].node.data() : a.root.data();
    e.renderable = !n.primitives.empty();
    e.node = make(e.renderable ? QStringLiteral("Model") : QStringLiteral("Node"), parentNode);
    applyTransform(e.node, n.local);
    if (e.renderable) {
      Vec3 lo = n.primitives[0].boundsMin, hi = n.primitives[0].boundsMax;
      for (size_t p = 0; p < n.primitives.size(); ++p) {
        const MeshPrimitive& prim = n.primitives[p];
        if (prim.hasColor) e.vertexColours = true;
        lo = {std::min(lo.x, prim.boundsMin.x), std::min(lo.y, prim.boundsMin.y), std::min(lo.z, prim.boundsMin.z)};
        hi = {std::max(hi.x, prim.boundsMax.x), std::max(hi.y, prim.boundsMax.y), std::max(hi.z, prim.boundsMax.z)};
        QObject* model = p == 0 ? e.node.data() : make(QStringLiteral("Model"), e.node);
        if (!model) continue;
        auto* geometry = new PartGeometry(prim);
        geometry->setParent(model);
        model->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry)));
        model->setProperty("pickable", true);
        MaterialInstance* mat = createStandardInstance(prim.material.blend);
        mat->setFloat4(QStringLiteral("baseColorFactor"), prim.material.baseColor[0], prim.material.baseColor[1],
                       prim.material.baseColor[2], prim.material.baseColor[3]);
        mat->setFloat(QStringLiteral("roughnessFactor"), prim.material.roughness);
        mat->setFloat(QStringLiteral("metallicFactor"), prim.material.metallic);
        mat->setFloat3(QStringLiteral("emissive"), prim.material.emissive[0], prim.material.emissive[1], prim.material.emissive[2]);
        if (prim.material.doubleSided) setEnum(mat->object(), "cullMode", "NoCulling");
        QQmlListReference list(model, "materials");
        list.append(mat->object());
        a.fileMaterials.push_back(mat);
        if (p == 0) e.material = mat;
        e.models.push_back(model);
        entityOfModel_.insert(model, ids[i]);
      }
      e.box = Box{(lo + hi) * 0.5, (hi - lo) * 0.5};
    }
    entities_[ids[i]] = std::move(e);
    refreshVisibility(entities_[ids[i]]);
  }
  a.entities = ids;
  return id;
}

std::vector<Entity> Viewer::entitiesOf(AssetId asset) const {
  auto it = assets_.find(asset);
  return it == assets_.end() ? std::vector<Entity>{} : it->second.entities;
}

QString Viewer::nameOf(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() ? QString() : it->second.name;
}

void Viewer::setRootTransform(AssetId asset, const Mat4& m) {
  auto it = assets_.find(asset);
  if (it == assets_.end()) return;
  it->second.rootTransform = m;
  applyTransform(it->second.root, m);
}

void Viewer::setShadowCasting(AssetId asset, bool cast, bool receive) {
  for (Entity id : entitiesOf(asset)) {
    const EntityRec& e = entities_[id];
    for (const auto& m : e.models)
      if (m) {
        m->setProperty("castsShadows", cast);
        m->setProperty("receivesShadows", receive);
      }
  }
}

void Viewer::destroyAsset(AssetId asset) {
  if (!active_) return;  // the view is going; it takes its nodes with it
  auto it = assets_.find(asset);
  if (it == assets_.end()) return;
  for (Entity id : it->second.entities) {
    auto e = entities_.find(id);
    if (e == entities_.end()) continue;
    for (const auto& m : e->second.models) entityOfModel_.remove(m.data());
    entities_.erase(e);
  }
  // The file's own material instances go with it.
  for (MaterialInstance* m : it->second.fileMaterials) destroyInstance(m);
  if (it->second.root) {
    if (auto* n = qobject_cast<QQuick3DObject*>(it->second.root.data())) n->setParentItem(nullptr);
    it->second.root->deleteLater();
  }
  assets_.erase(it);
}

// --- entities ---

bool Viewer::isRenderable(Entity e) const {
  auto it = entities_.find(e);
  return it != entities_.end() && it->second.renderable;
}

bool Viewer::hasVertexColours(Entity e) const {
  auto it = entities_.find(e);
  return it != entities_.end() && it->second.vertexColours;
}

MaterialInstance* Viewer::materialOf(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() ? nullptr : it->second.material;
}

void Viewer::setMaterial(Entity e, MaterialInstance* m) {
  auto it = entities_.find(e);
  if (it == entities_.end() || !it->second.renderable || !m || it->second.models.empty() || !it->second.models[0]) return;
  it->second.material = m;
  QQmlListReference list(it->second.models[0], "materials");
  list.clear();
  list.append(m->object());
}

void Viewer::refreshVisibility(const EntityRec& e) {
  if (!e.node) return;
  const bool drawn = e.inScene && layers_[std::clamp(e.layer, 0, kLayerCount - 1)];
  if (e.light) {
    e.node->setProperty("visible", e.inScene);
    return;
  }
  if (e.renderable) {
    e.node->setProperty("visible", drawn);
    for (const auto& m : e.models)
      if (m) m->setProperty("pickable", drawn);
  } else {
    e.node->setProperty("visible", e.inScene);
  }
}

void Viewer::setLayer(Entity e, int layer) {
  auto it = entities_.find(e);
  if (it == entities_.end() || layer < 0 || layer >= kLayerCount) return;
  it->second.layer = layer;
  refreshVisibility(it->second);
}

int Viewer::layerOf(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() ? -1 : it->second.layer;
}

void Viewer::setLayerEnabled(int layer, bool on) {
  if (layer < 0 || layer >= kLayerCount || layers_[layer] == on) return;
  layers_[layer] = on;
  for (auto& [id, e] : entities_)
    if (e.layer == layer) refreshVisibility(e);
}

void Viewer::addToScene(Entity e) {
  auto it = entities_.find(e);
  if (it == entities_.end() || it->second.inScene) return;
  it->second.inScene = true;
  refreshVisibility(it->second);
}

void Viewer::removeFromScene(Entity e) {
  auto it = entities_.find(e);
  if (it == entities_.end() || !it->second.inScene) return;
  it->second.inScene = false;
  refreshVisibility(it->second);
}

bool Viewer::inScene(Entity e) const {
  auto it = entities_.find(e);
  return it != entities_.end() && it->second.inScene;
}

bool Viewer::isDrawn(Entity e) const {
  auto it = entities_.find(e);
  if (it == entities_.end() || !rendering_ || !active_) return false;
  for (Entity p = e; p != 0;) {
    auto pe = entities_.find(p);
    if (pe == entities_.end()) break;
    if (!pe->second.inScene) return false;
    p = pe->second.parent;
  }
  return layers_[std::clamp(it->second.layer, 0, kLayerCount - 1)];
}

std::optional<Box> Viewer::localBox(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() ? std::nullopt : it->second.box;
}

Mat4 Viewer::localTransform(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() ? Mat4{} : it->second.local;
}

void Viewer::setLocalTransform(Entity e, const Mat4& m) {
  auto it = entities_.find(e);
  if (it == entities_.end()) return;
  it->second.local = m;
  applyTransform(it->second.node, m);
}

Mat4 Viewer::worldTransform(Entity e) const {
  auto it = entities_.find(e);
  if (it == entities_.end()) return {};
  Mat4 m = it->second.local;
  Entity p = it->second.parent;
  while (p != 0) {
    auto pe = entities_.find(p);
    if (pe == entities_.end()) break;
    m = pe->second.local * m;
    p = pe->second.parent;
  }
  if (auto a = assets_.find(it->second.asset); a != assets_.end()) m = a->second.rootTransform * m;
  return m;
}

// --- camera ---

void Viewer::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  cameraModel_ = Mat4::cameraModel(eye, target, up);
  applyTransform(camera(), cameraModel_);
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
  // depth texture (background test of the grading, ambient occlusion) would otherwise still
  // hold the removed surface, seen as a flat grey silhouette where the model was cut.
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

// --- lights and environment ---

Entity Viewer::addLight(const LightDesc& light) {
  const Entity id = nextEntity_++;
  EntityRec e;
  e.light = true;
  e.lightDesc = light;
  e.name = light.type == LightDesc::Type::directional ? QStringLiteral("sun") : QStringLiteral("point");
  e.node = make(light.type == LightDesc::Type::directional ? QStringLiteral("DirectionalLight") : QStringLiteral("PointLight"), scene());
  if (e.node) {
    e.node->setProperty("color", QColor::fromRgbF(float(linearToSrgb(light.color[0])), float(linearToSrgb(light.color[1])),
                                                  float(linearToSrgb(light.color[2]))));
    if (light.castShadows) e.node->setProperty("castsShadow", true);
    if (light.type == LightDesc::Type::directional) {
      e.node->setProperty("brightness", directionalBrightness(light.intensity));
      applyTransform(e.node, Mat4::cameraModel({0, 0, 0}, light.direction, {0, 1, 0}));
    } else {
      e.node->setProperty("brightness", pointBrightness(light.intensity));
      e.node->setProperty("position", QVector3D(float(light.position.x), float(light.position.y), float(light.position.z)));
      const double r = std::max(light.falloff, 1e-3);
      e.node->setProperty("constantFade", 1.0);
      e.node->setProperty("linearFade", 0.0);
      e.node->setProperty("quadraticFade", 1.0 / (r * r));
    }
  }
  entities_[id] = std::move(e);
  return id;
}

void Viewer::setLightDirection(Entity light, const Vec3& direction) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return;
  it->second.lightDesc.direction = direction;
  applyTransform(it->second.node, Mat4::cameraModel({0, 0, 0}, direction, {0, 1, 0}));
}

std::optional<Vec3> Viewer::lightDirection(Entity light) const {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return std::nullopt;
  return it->second.lightDesc.direction;
}

std::optional<LightDesc> Viewer::lightOf(Entity light) const {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return std::nullopt;
  return it->second.lightDesc;
}

void Viewer::setShadowOptions(Entity light, const ShadowOptions& o) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light || !it->second.node) return;
  // Map sizes 256, 512, 1024, 2048 are the renderer's four shadow qualities.
  setEnum(it->second.node, "shadowMapQuality",
          o.mapSize >= 2048 ? "ShadowMapQualityVeryHigh" : o.mapSize >= 1024 ? "ShadowMapQualityHigh"
          : o.mapSize >= 512 ? "ShadowMapQualityMedium" : "ShadowMapQualityLow");
  it->second.node->setProperty("shadowFactor", 60.0);
  it->second.node->setProperty("shadowMapFar", 10.0);
  it->second.node->setProperty("shadowBias", o.screenSpaceContactShadows ? std::max(0.001, o.contactDistance * 0.1) : 0.01);
}

void Viewer::removeLight(Entity light) {
  auto it = entities_.find(light);
  if (it == entities_.end() || !it->second.light) return;
  if (it->second.node) {
    if (auto* n = qobject_cast<QQuick3DObject*>(it->second.node.data())) n->setParentItem(nullptr);
    it->second.node->deleteLater();
  }
  entities_.erase(it);
}

std::vector<Entity> Viewer::lights() const {
  std::vector<Entity> out;
  for (const auto& [id, e] : entities_)
    if (e.light) out.push_back(id);
  return out;
}

void Viewer::setEnv(const char* name, const QVariant& v) {
  if (QObject* e = env()) e->setProperty(name, v);
}

void Viewer::setIndirectLight(const QString& ktxPath, double intensity) {
  if (!env()) return;
  if (!probeTexture_) probeTexture_ = make(QStringLiteral("Texture"), env());
  probeTexture_->setProperty("source", QUrl::fromLocalFile(localPathOf(ktxPath)));
  setEnv("lightProbe", QVariant::fromValue(probeTexture_.data()));
  setEnv("probeExposure", probeExposure(intensity));
  state_.iblPath = ktxPath;
  state_.iblIntensity = intensity;
}

void Viewer::removeIndirectLight() {
  setEnv("lightProbe", QVariant::fromValue<QObject*>(nullptr));
  state_.iblPath.clear();
  state_.iblIntensity = 0;
}

void Viewer::setSkybox(const QString& ktxPath) {
  if (!env()) return;
  if (!skyTexture_) skyTexture_ = make(QStringLiteral("CubeMapTexture"), env());
  skyTexture_->setProperty("source", QUrl::fromLocalFile(localPathOf(ktxPath)));
  setEnv("skyBoxCubeMap", QVariant::fromValue(skyTexture_.data()));
  setEnum(env(), "backgroundMode", "SkyBoxCubeMap");
  state_.sky = true;
  state_.skyPath = ktxPath;
}

void Viewer::setSolidBackground(const QVector4D& c) {
  // The view clears with display values; the scene colour is linear.
  setEnv("clearColor", QColor::fromRgbF(float(linearToSrgb(c.x())), float(linearToSrgb(c.y())), float(linearToSrgb(c.z())), c.w()));
  setEnum(env(), "backgroundMode", "Color");
  state_.sky = false;
  state_.skyPath.clear();
  state_.clearColor = c;
}

void Viewer::setShadows(bool on) {
  state_.shadows = on;
  for (auto& [id, e] : entities_)
    if (e.light && e.node) e.node->setProperty("castsShadow", on && e.lightDesc.castShadows);
}

void Viewer::setAmbientOcclusion(const AmbientOcclusion& ao) {
  state_.ao = ao;
  // The renderer's screen-space occlusion: strength 0..100, distance in scene units,
  // 2 to 4 samples by quality.
  setEnv("aoStrength", ao.enabled ? std::clamp(ao.intensity * 25.0, 0.0, 100.0) : 0.0);
  setEnv("aoDistance", ao.radius);
  setEnv("aoSoftness", std::clamp(50.0 * ao.power / 1.6, 0.0, 50.0));
  setEnv("aoBias", ao.bias);
  setEnv("aoDither", true);
  setEnv("aoSampleRate", ao.quality == AoQuality::low ? 2 : ao.quality == AoQuality::medium ? 3 : 4);
}

void Viewer::setAntiAliasing(const AntiAliasing& aa) {
  state_.aa = aa;
  setEnum(env(), "antialiasingMode", aa.msaa ? "MSAA" : "NoAA");
  setEnum(env(), "antialiasingQuality", "High");
  setEnv("temporalAAEnabled", aa.taa);
  rebuildEffects();
}

void Viewer::setColorGrading(std::optional<ColorGrading> grading) {
  state_.grading = grading;
  rebuildEffects();
}

void Viewer::rebuildEffects() {
  QObject* e = env();
  if (!e) return;
  QQmlListReference effects(e, "effects");
  if (!state_.grading) {
    effects.clear();
    setEnum(env(), "tonemapMode", "TonemapModeLinear");  // sRGB encoding only
    return;
  }
  if (!gradingEffect_) {
    const QString path = writeShader(QStringLiteral("grading.frag"), QString::fromUtf8(kGradingShader));
    const QString qml = QStringLiteral(
                            "import QtQuick3D\nEffect {\n    property real exposure: 0\n    property real contrast: 1\n"
                            "    property real saturation: 1\n    property int toneMapper: 0\n    property real edgeBlend: 0\n"
                            "    passes: Pass { shaders: Shader { stage: Shader.Fragment; shader: \"%1\" } }\n}\n")
                            .arg(QUrl::fromLocalFile(path).toString());
    gradingEffect_ = makeFromSource(qml, e, false);
    if (!gradingEffect_) return;
    effects.append(gradingEffect_);
  }
  const ColorGrading& g = *state_.grading;
  gradingEffect_->setProperty("exposure", g.exposure);
  gradingEffect_->setProperty("contrast", g.contrast);
  gradingEffect_->setProperty("saturation", g.saturation);
  int tm = 0;
  switch (g.toneMapper) {
    case ToneMapper::agx: tm = 0; break;
    case ToneMapper::aces: tm = 1; break;
    case ToneMapper::acesLegacy: tm = 2; break;
    case ToneMapper::filmic: tm = 3; break;
    case ToneMapper::pbrNeutral: tm = 4; break;
    case ToneMapper::linear: tm = 5; break;
  }
  gradingEffect_->setProperty("toneMapper", tm);
  gradingEffect_->setProperty("edgeBlend", state_.aa.fxaa ? 1.0 : 0.0);
  setEnum(env(), "tonemapMode", "TonemapModeNone");  // the effect maps and encodes
}

void Viewer::setRenderQuality(const QString& level) { state_.renderQuality = level; }
void Viewer::setBloom(double strength) { state_.bloom = strength; }
void Viewer::setDithering(bool on) {
  state_.dithering = on;
  setEnv("aoDither", on);
}

// --- picking ---

void Viewer::pick(int x, int yFromBottom, std::function<void(PickAnswer)> answer) {
  if (!active_ || !root_) return;  // a view being torn down never answers
  // Picks are answered after the next frame, when the scene the caller changed is in place.
  pendingPicks_.push_back({x, yFromBottom, std::move(answer)});
  if (pendingPicks_.size() > 1) return;
  if (window_) {
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(
        window_, &QQuickWindow::frameSwapped, this,
        [this, conn] {
          QObject::disconnect(*conn);
          answerPicks();
        },
        Qt::QueuedConnection);
    window_->update();
  } else {
    QTimer::singleShot(0, this, [this] { answerPicks(); });
  }
}

// Picking runs on our own copy of the geometry: a ray from the eye through the pixel centre
// against the triangles of every drawn renderable, nearest hit wins. It never touches the
// render thread's data.
void Viewer::answerPicks() {
  std::vector<PendingPick> picks;
  picks.swap(pendingPicks_);
  if (!active_ || !root_) return;
  const QSize s = viewportSize();
  const Mat4 pv = projectionMatrix() * viewMatrix();
  const std::optional<Mat4> inv = pv.inverted();
  for (PendingPick& p : picks) {
    PickAnswer a;
    a.x = p.x;
    a.y = double(s.height() - p.yFromBottom);
    if (inv && s.width() > 0 && s.height() > 0) {
      const double nx = 2 * a.x / s.width() - 1, ny = 1 - 2 * a.y / s.height();
      const Vec4 n0 = *inv * Vec4{nx, ny, -1, 1}, n1 = *inv * Vec4{nx, ny, 1, 1};
      const Vec3 from{n0.x / n0.w, n0.y / n0.w, n0.z / n0.w}, to{n1.x / n1.w, n1.y / n1.w, n1.z / n1.w};
      if (const auto hit = castRay(from, to)) {
        a.entity = hit->first;
        const Vec4 clip = pv * Vec4{hit->second.x, hit->second.y, hit->second.z, 1};
        if (std::abs(clip.w) > 1e-12) a.depth = (clip.z / clip.w + 1) / 2;
      }
    }
    p.answer(a);
    if (!active_) return;
  }
}

std::optional<std::pair<Entity, Vec3>> Viewer::castRay(const Vec3& from, const Vec3& to) const {
  std::optional<std::pair<Entity, Vec3>> best;
  double bestT = 2;  // along from..to, 0..1
  for (const auto& [id, e] : entities_) {
    if (!e.renderable || !isDrawn(id)) continue;
    auto asset = assets_.find(e.asset);
    if (asset == assets_.end() || !asset->second.file) continue;
    const Mat4 world = worldTransform(id);
    const std::optional<Mat4> toLocal = world.inverted();
    if (!toLocal) continue;
    const Vec3 o = toLocal->transformPoint(from), d = toLocal->transformPoint(to) - o;
    // The box first.
    if (e.box) {
      double t0 = 0, t1 = 1;
      const Vec3 lo = e.box->centre - e.box->halfExtent, hi = e.box->centre + e.box->halfExtent;
      const double oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, la[3] = {lo.x, lo.y, lo.z}, ha[3] = {hi.x, hi.y, hi.z};
      bool miss = false;
      for (int k = 0; k < 3 && !miss; ++k) {
        if (std::abs(da[k]) < 1e-300) {
          miss = oa[k] < la[k] || oa[k] > ha[k];
          continue;
        }
        double ta = (la[k] - oa[k]) / da[k], tb = (ha[k] - oa[k]) / da[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        miss = t0 > t1;
      }
      if (miss || t0 >= bestT) continue;
    }
    const int index = [&] {
      for (size_t i = 0; i < asset->second.entities.size(); ++i)
        if (asset->second.entities[i] == id) return int(i);
      return -1;
    }();
    if (index < 0) continue;
    for (const MeshPrimitive& prim : asset->second.file->nodes[size_t(index)].primitives) {
      const int fpv = prim.floatsPerVertex();
      for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
        auto vtx = [&](size_t k) {
          const float* v = &prim.vertices[size_t(prim.indices[t + k]) * size_t(fpv)];
          return Vec3{v[0], v[1], v[2]};
        };
        const Vec3 v0 = vtx(0), e1 = vtx(1) - v0, e2 = vtx(2) - v0;
        const Vec3 h = d.cross(e2);
        const double det = e1.dot(h);
        if (std::abs(det) < 1e-18) continue;
        const double f = 1 / det;
        const Vec3 sv = o - v0;
        const double u = f * sv.dot(h);
        if (u < 0 || u > 1) continue;
        const Vec3 q = sv.cross(e1);
        const double v = f * d.dot(q);
        if (v < 0 || u + v > 1) continue;
        const double tt = f * e2.dot(q);
        if (tt < 0 || tt > 1 || tt >= bestT) continue;
        bestT = tt;
        best = std::make_pair(id, world.transformPoint(o + d * tt));
      }
    }
  }
  return best;
}

}  // namespace veltrisa::render
