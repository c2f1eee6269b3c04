// The viewer's assets (glTF binaries turned into scene nodes) and their entities:
// transforms, layers, visibility and materials of the parts.
#include <QCoreApplication>
#include <QFuture>
#include <QTimer>
#include <QPromise>
#include <QQmlListReference>
#include <QQuaternion>
#include <QQuick3DGeometry>
#include <QQuick3DObject>
#include <QVector3D>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/render/detail_levels.h"
#include "platform/render/viewer.h"
#include "platform/render/viewer_internal.h"

namespace veltrisa::render {

using detail::localPathOf;
using detail::setEnum;

namespace {

// One primitive of our mesh records as renderer geometry. The data is not copied: the
// geometry holds the records it points into for as long as it lives.
class PartGeometry : public QQuick3DGeometry {
 public:
  PartGeometry(const MeshPrimitive& p, std::shared_ptr<const void> records) : records_(std::move(records)) {
    const int fpv = p.floatsPerVertex();
    setVertexData(QByteArray::fromRawData(reinterpret_cast<const char*>(p.vertices.data()),
                                          qsizetype(p.vertices.size() * sizeof(float))));
    setIndexData(QByteArray::fromRawData(reinterpret_cast<const char*>(p.indices.data()),
                                         qsizetype(p.indices.size() * sizeof(quint32))));
    setStride(fpv * int(sizeof(float)));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
    if (p.hasColor) addAttribute(Attribute::ColorSemantic, 6 * sizeof(float), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setBounds(QVector3D(float(p.boundsMin.x), float(p.boundsMin.y), float(p.boundsMin.z)),
              QVector3D(float(p.boundsMax.x), float(p.boundsMax.y), float(p.boundsMax.z)));
  }
  // A render thread may still be reading the data in the frame under way: the records go
  // a little later.
  ~PartGeometry() override {
    if (records_ && QCoreApplication::instance())
      QTimer::singleShot(2000, QCoreApplication::instance(), [r = std::move(records_)] {});
  }

 private:
  std::shared_ptr<const void> records_;
};

}  // namespace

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

void Viewer::prefetchAsset(const QString& pathOrUri) {
  const QString path = localPathOf(pathOrUri);
  if (!active_ || prefetched_.count(path)) return;
  prefetched_.emplace(path, QtConcurrent::run([path] { return readGlbFile(path); }));
}

QFuture<AssetId> Viewer::loadAsset(const QString& pathOrUri, bool addToScene) {
  auto promise = std::make_shared<QPromise<AssetId>>();
  QFuture<AssetId> result = promise->future();
  promise->start();
  const QString path = localPathOf(pathOrUri);
  QFuture<GltfResult> parsed;
  if (auto it = prefetched_.find(path); it != prefetched_.end()) {
    parsed = it->second;  // already being read on a worker thread
    prefetched_.erase(it);
  } else {
    parsed = QtConcurrent::run([path] { return readGlbFile(path); });
  }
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
        auto* geometry = new PartGeometry(prim, file);
        geometry->setParent(model);
        geometry->setParentItem(qobject_cast<QQuick3DObject*>(model));
        model->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry)));
        model->setProperty("pickable", false);  // picks are answered from our own records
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
        DetailSet d;
        d.geometries.push_back(geometry);
        d.triangles.push_back(qint64(prim.indices.size() / 3));
        e.detail.push_back(std::move(d));
        entityOfModel_.insert(model, ids[i]);
      }
      e.box = Box{(lo + hi) * 0.5, (hi - lo) * 0.5};
    }
    entities_[ids[i]] = std::move(e);
    refreshVisibility(entities_[ids[i]]);
  }
  a.entities = ids;
  // Parts arriving are shown at once in the quick passes; full quality follows at rest.
  noteSceneMoved();
  startDetailLevels(id);
  return id;
}

// --- levels of detail ---

void Viewer::startDetailLevels(AssetId asset) {
  auto it = assets_.find(asset);
  if (it == assets_.end() || !it->second.file) return;
  std::shared_ptr<const MeshFile> file = it->second.file;
  QtConcurrent::run([file] { return makeDetailLevels(*file); })
      .then(this, [this, asset](FileDetailLevels made) {
        auto levels = std::make_shared<FileDetailLevels>(std::move(made));
        auto a = assets_.find(asset);
        if (!active_ || a == assets_.end()) return;  // gone meanwhile
        const auto& ids = a->second.entities;
        for (std::size_t i = 0; i < ids.size() && i < levels->size(); ++i) {
          auto e = entities_.find(ids[i]);
          if (e == entities_.end()) continue;
          EntityRec& rec = e->second;
          for (std::size_t p = 0; p < rec.detail.size() && p < (*levels)[i].size() && p < rec.models.size(); ++p) {
            if (!rec.models[p]) continue;
            for (const DetailLevel& level : (*levels)[i][p]) {
              auto* g = new PartGeometry(level.mesh, levels);
              g->setParent(rec.models[p]);
              // Held in the scene under its model, so that its renderer side (and the
              // uploaded buffers) live on while another level is drawn.
              g->setParentItem(qobject_cast<QQuick3DObject*>(rec.models[p].data()));
              rec.detail[p].geometries.push_back(g);
              rec.detail[p].errors.push_back(level.worldError);
              rec.detail[p].triangles.push_back(qint64(level.mesh.indices.size() / 3));
            }
          }
        }
        a->second.detailLevels = true;
        updateDetailLevels();
        emit detailLevelsReady(asset);
      });
}

void Viewer::applyDetailLevel(EntityRec& e, Entity id, double viewportHeight, const Vec3& eye) {
  if (e.detail.empty()) return;
  int want = 0;
  if (detailLevelsEnabled_ && !e.fullDetail && e.box) {
    const Mat4 w = worldTransform(id);
    const Vec3 centre = w.transformPoint(e.box->centre);
    // The largest scale of the part's world transform bounds how much it enlarges errors.
    double scale = 0;
    for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{w.at(0, c), w.at(1, c), w.at(2, c)}.length());
    const double radius = e.box->halfExtent.length() * scale;
    const double distance = (eye - centre).length() - radius;
    const double maxPixels = moving_ ? kMovingDetailPixels : kRestDetailPixels;
    for (std::size_t p = 0; p < e.detail.size(); ++p) {
      want = chooseDetailLevel(e.detail[p].errors, scale, distance, viewportHeight, fovY_, maxPixels);
      DetailSet& d = e.detail[p];
      if (want != d.current && want < int(d.geometries.size()) && d.geometries[size_t(want)] && p < e.models.size() && e.models[p]) {
        e.models[p]->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(
                                                  qobject_cast<QQuick3DGeometry*>(d.geometries[size_t(want)].data()))));
        d.current = want;
        ++detailSwitches_;
      }
    }
    return;
  }
  for (std::size_t p = 0; p < e.detail.size(); ++p) {
    DetailSet& d = e.detail[p];
    if (d.current != 0 && !d.geometries.empty() && d.geometries[0] && p < e.models.size() && e.models[p]) {
      e.models[p]->setProperty("geometry", QVariant::fromValue(qobject_cast<QQuick3DGeometry*>(d.geometries[0].data())));
      d.current = 0;
      ++detailSwitches_;
    }
  }
}

void Viewer::updateDetailLevels() {
  if (!active_) return;
  const double h = viewportSize().height();
  const Vec3 eye = cameraModel_.translation();
  for (auto& [id, e] : entities_)
    if (e.renderable) applyDetailLevel(e, id, h, eye);
}

void Viewer::setFullDetail(Entity e, bool on) {
  auto it = entities_.find(e);
  if (it == entities_.end() || it->second.fullDetail == on) return;
  it->second.fullDetail = on;
  applyDetailLevel(it->second, e, viewportSize().height(), cameraModel_.translation());
}

bool Viewer::fullDetail(Entity e) const {
  auto it = entities_.find(e);
  return it != entities_.end() && it->second.fullDetail;
}

void Viewer::setDetailLevelsEnabled(bool on) {
  if (detailLevelsEnabled_ == on) return;
  detailLevelsEnabled_ = on;
  updateDetailLevels();
  if (window_) window_->update();
}

bool Viewer::hasDetailLevels(AssetId asset) const {
  auto it = assets_.find(asset);
  return it != assets_.end() && it->second.detailLevels;
}

int Viewer::pendingDetailLevels() const {
  int n = 0;
  for (const auto& [id, a] : assets_)
    if (a.file && !a.detailLevels) ++n;
  return n;
}

int Viewer::detailLevel(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() || it->second.detail.empty() ? 0 : it->second.detail[0].current;
}

int Viewer::detailLevelCount(Entity e) const {
  auto it = entities_.find(e);
  return it == entities_.end() || it->second.detail.empty() ? 0 : int(it->second.detail[0].errors.size());
}

qint64 Viewer::drawnTriangles() const {
  qint64 n = 0;
  for (const auto& [id, e] : entities_) {
    if (!e.renderable || !isDrawn(id)) continue;
    for (const DetailSet& d : e.detail)
      if (d.current >= 0 && d.current < int(d.triangles.size())) n += d.triangles[size_t(d.current)];
  }
  return n;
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

}  // namespace veltrisa::render
