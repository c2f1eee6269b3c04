// The viewer's assets (glTF binaries turned into scene nodes) and their entities:
// transforms, layers, visibility and materials of the parts.
#include <algorithm>
#include <cmath>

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

#include "platform/render/detail_cache.h"
#include "platform/render/detail_levels.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/merged_draws.h"
#include "platform/render/viewer.h"
#include "platform/render/viewer_internal.h"

namespace veltrisa::render {

using detail::localPathOf;
using detail::setEnum;

namespace {

// Interleaved float vertices (position, normal, colour when there is one) and 32-bit
// triangle indices, as our mesh records hold them.
void describe(QQuick3DGeometry* g, int floatsPerVertex, bool hasColor, const Vec3& lo, const Vec3& hi) {
  g->setStride(floatsPerVertex * int(sizeof(float)));
  g->setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
  g->addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
  g->addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, 3 * sizeof(float), QQuick3DGeometry::Attribute::F32Type);
  if (hasColor)
    g->addAttribute(QQuick3DGeometry::Attribute::ColorSemantic, 6 * sizeof(float), QQuick3DGeometry::Attribute::F32Type);
  g->addAttribute(QQuick3DGeometry::Attribute::IndexSemantic, 0, QQuick3DGeometry::Attribute::U32Type);
  g->setBounds(QVector3D(float(lo.x), float(lo.y), float(lo.z)), QVector3D(float(hi.x), float(hi.y), float(hi.z)));
}

QByteArray rawBytes(const void* data, std::size_t bytes) {
  return QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(bytes));
}

// Geometry over records it does not copy: it holds them for as long as it lives. A render
// thread may still be reading the data in the frame under way: the records go a little later.
class RecordGeometry : public QQuick3DGeometry {
 public:
  explicit RecordGeometry(std::shared_ptr<const void> records) : records_(std::move(records)) {}
  ~RecordGeometry() override {
    if (records_ && QCoreApplication::instance())
      QTimer::singleShot(2000, QCoreApplication::instance(), [r = std::move(records_)] {});
  }

 private:
  std::shared_ptr<const void> records_;
};

// One primitive of our mesh records.
RecordGeometry* partGeometry(const MeshPrimitive& p, std::shared_ptr<const void> records) {
  auto* g = new RecordGeometry(std::move(records));
  g->setVertexData(rawBytes(p.vertices.data(), p.vertices.size() * sizeof(float)));
  g->setIndexData(rawBytes(p.indices.data(), p.indices.size() * sizeof(quint32)));
  describe(g, p.floatsPerVertex(), p.hasColor, p.boundsMin, p.boundsMax);
  return g;
}

bool samePlacement(const Mat4& a, const Mat4& b) {
  for (int i = 0; i < 16; ++i)
    if (std::abs(a.m[size_t(i)] - b.m[size_t(i)]) > 1e-9 * (1 + std::abs(b.m[size_t(i)]))) return false;
  return true;
}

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
  LoadedFile r = readAndPlan(localPathOf(pathOrUri));
  if (auto* e = std::get_if<GltfError>(&r.file)) return e->message;
  return buildAsset(r, addToScene);
}

Viewer::LoadedFile Viewer::readAndPlan(const QString& path) {
  LoadedFile out{readGlbFile(path), nullptr, nullptr, path};
  if (auto* f = std::get_if<std::shared_ptr<const MeshFile>>(&out.file)) {
    out.levels = readCachedLevels(path, **f);
    out.plan = planMergedDraws(*f, out.levels);
  }
  return out;
}

void Viewer::prefetchAsset(const QString& pathOrUri) {
  const QString path = localPathOf(pathOrUri);
  if (!active_ || prefetched_.count(path)) return;
  prefetched_.emplace(path, QtConcurrent::run([path] { return readAndPlan(path); }));
}

QFuture<AssetId> Viewer::loadAsset(const QString& pathOrUri, bool addToScene) {
  auto promise = std::make_shared<QPromise<AssetId>>();
  QFuture<AssetId> result = promise->future();
  promise->start();
  const QString path = localPathOf(pathOrUri);
  QFuture<LoadedFile> parsed;
  if (auto it = prefetched_.find(path); it != prefetched_.end()) {
    parsed = it->second;  // already being read on a worker thread
    prefetched_.erase(it);
  } else {
    parsed = QtConcurrent::run([path] { return readAndPlan(path); });
  }
  parsed.then(this, [this, promise, addToScene, path](LoadedFile r) {
    if (auto* e = std::get_if<GltfError>(&r.file)) {
      promise->setException(std::make_exception_ptr(std::runtime_error((path + QStringLiteral(": ") + e->message).toStdString())));
    } else if (!active_) {
      promise->setException(std::make_exception_ptr(std::runtime_error("the viewer is no longer active")));
    } else {
      promise->addResult(buildAsset(r, addToScene));
    }
    promise->finish();
  });
  return result;
}

MaterialInstance* Viewer::makeFileMaterial(const MaterialDesc& m) {
  MaterialInstance* mat = createStandardInstance(m.blend);
  mat->setFloat4(QStringLiteral("baseColorFactor"), m.baseColor[0], m.baseColor[1], m.baseColor[2], m.baseColor[3]);
  mat->setFloat(QStringLiteral("roughnessFactor"), m.roughness);
  mat->setFloat(QStringLiteral("metallicFactor"), m.metallic);
  mat->setFloat3(QStringLiteral("emissive"), m.emissive[0], m.emissive[1], m.emissive[2]);
  if (m.doubleSided) setEnum(mat->object(), "cullMode", "NoCulling");
  mat->pristine_ = mat->values_;
  return mat;
}

AssetId Viewer::buildAsset(const LoadedFile& loaded, bool addToScene) {
  const std::shared_ptr<const MeshFile>& file = std::get<std::shared_ptr<const MeshFile>>(loaded.file);
  const AssetId id = nextAsset_++;
  AssetRec& a = assets_[id];
  a.file = file;
  a.plan = loaded.plan;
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
        auto* geometry = partGeometry(prim, file);
        geometry->setParent(model);
        geometry->setParentItem(qobject_cast<QQuick3DObject*>(model));
        model->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry)));
        model->setProperty("pickable", false);  // picks are answered from our own records
        MaterialInstance* mat = makeFileMaterial(prim.material);
        mat->changed_ = [this, id] { markMergeDirty(id); };  // a file look changed: it may leave its merged draw
        e.fileMaterials.push_back(mat);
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
    showNode(entities_[ids[i]]);
  }
  a.entities = ids;
  drawnBoundsDirty_ = true;
  markMergeDirty(id);
  // Parts arriving are shown at once in the quick passes; full quality follows at rest.
  noteSceneMoved();
  if (loaded.levels) attachDetailLevels(id, loaded.levels, loaded.plan);
  else startDetailLevels(id, loaded.path);
  return id;
}

// --- levels of detail ---

void Viewer::startDetailLevels(AssetId asset, const QString& path) {
  auto it = assets_.find(asset);
  if (it == assets_.end() || !it->second.file) return;
  std::shared_ptr<const MeshFile> file = it->second.file;
  struct Made {
    std::shared_ptr<const FileDetailLevels> levels;
    std::shared_ptr<const MergePlan> plan;
  };
  QtConcurrent::run([file, path] {
    auto levels = std::make_shared<const FileDetailLevels>(makeDetailLevels(*file));
    if (!path.isEmpty()) writeCachedLevels(path, *levels);
    return Made{levels, planMergedDraws(file, levels)};
  }).then(this, [this, asset](Made made) { attachDetailLevels(asset, made.levels, made.plan); });
}

void Viewer::attachDetailLevels(AssetId asset, const std::shared_ptr<const FileDetailLevels>& levels,
                                std::shared_ptr<const MergePlan> plan) {
  auto a = assets_.find(asset);
  if (!active_ || a == assets_.end() || !levels) return;  // gone meanwhile
  const auto& ids = a->second.entities;
  for (std::size_t i = 0; i < ids.size() && i < levels->size(); ++i) {
    auto e = entities_.find(ids[i]);
    if (e == entities_.end()) continue;
    EntityRec& rec = e->second;
    for (std::size_t p = 0; p < rec.detail.size() && p < (*levels)[i].size() && p < rec.models.size(); ++p) {
      if (!rec.models[p]) continue;
      for (const DetailLevel& level : (*levels)[i][p]) {
        auto* g = partGeometry(level.mesh, levels);
        g->setParent(rec.models[p]);
        // Held in the scene under its model, so that its renderer side (and the uploaded
        // buffers) live on while another level is drawn.
        g->setParentItem(qobject_cast<QQuick3DObject*>(rec.models[p].data()));
        rec.detail[p].geometries.push_back(g);
        rec.detail[p].errors.push_back(level.worldError);
        rec.detail[p].triangles.push_back(qint64(level.mesh.indices.size() / 3));
      }
    }
  }
  a->second.detailLevels = true;
  a->second.plan = std::move(plan);  // the merged draws hold every level
  if (!detailLevelsEnabled_) planWithoutLevels(a->second);
  markMergeDirty(asset);
  updateDetailLevels();
  emit detailLevelsReady(asset);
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
    const double maxPixels = moving_ ? movingDetailPixels_ : kRestDetailPixels;
    for (std::size_t p = 0; p < e.detail.size(); ++p) {
      want = chooseDetailLevel(e.detail[p].errors, scale, distance, viewportHeight, fovY_, maxPixels);
      DetailSet& d = e.detail[p];
      if (want != d.current && want < int(d.geometries.size()) && d.geometries[size_t(want)] && p < e.models.size() && e.models[p]) {
        e.models[p]->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(
                                                  qobject_cast<QQuick3DGeometry*>(d.geometries[size_t(want)].data()))));
        // Into or out of full detail, the part leaves its merged draw or may join it again;
        // between coarser levels, a merged part moves from one list to another.
        if (want == 0 || d.current == 0) markMergeDirty(e.asset);
        else if (e.merged) markMergeDirty(e.asset, true);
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
      markMergeDirty(e.asset);  // in full, the part is drawn on its own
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

// The groups hold no full mesh of a part with coarser levels: with the levels off, the full
// meshes are drawn from a plan of their own.
void Viewer::planWithoutLevels(AssetRec& a) {
  if (!a.plan || !a.plan->levels || !a.file) return;
  a.levelledPlan = std::move(a.plan);
  a.plan = planMergedDraws(a.file, nullptr);
}

void Viewer::setDetailLevelsEnabled(bool on) {
  if (detailLevelsEnabled_ == on) return;
  detailLevelsEnabled_ = on;
  for (auto& [id, a] : assets_) {
    if (!on) planWithoutLevels(a);
    else if (a.levelledPlan) a.plan = std::move(a.levelledPlan);
    markMergeDirty(id);
  }
  updateDetailLevels();
  if (window_) window_->update();
}

void Viewer::setMovingDetailPixels(double pixels) {
  pixels = std::isfinite(pixels) ? std::clamp(pixels, kRestDetailPixels, kMaxMovingDetailPixels) : kMovingDetailPixels;
  if (pixels == movingDetailPixels_) return;
  movingDetailPixels_ = pixels;
  if (moving_) updateDetailLevels();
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

qint64 Viewer::trianglesInDraws() const {
  auto indexed = [](const QObject* geometry) {
    const auto* g = qobject_cast<const QQuick3DGeometry*>(geometry);
    return g ? qint64(g->indexData().size() / qsizetype(3 * sizeof(quint32))) : 0;
  };
  qint64 n = 0;
  for (const auto& [id, e] : entities_)
    if (e.renderable && !e.merged && isDrawn(id))
      for (const auto& m : e.models)
        if (m) n += indexed(m->property("geometry").value<QQuick3DGeometry*>());
  for (const auto& [id, a] : assets_)
    for (const MergedDraw& d : a.draws)
      if (d.shown) n += indexed(d.geometry.data());
  return n;
}

int Viewer::drawCount() const {
  int n = 0;
  for (const auto& [id, e] : entities_)
    if (e.renderable && !e.merged && isDrawn(id)) n += int(e.models.size());
  if (rendering_ && active_)
    for (const auto& [id, a] : assets_)
      for (const MergedDraw& d : a.draws) n += d.shown ? 1 : 0;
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
  drawnBoundsDirty_ = true;
  applyTransform(it->second.root, m);
}

void Viewer::setShadowCasting(AssetId asset, bool cast, bool receive) {
  auto a = assets_.find(asset);
  if (a == assets_.end()) return;
  a->second.shadows = std::make_pair(cast, receive);
  for (const MergedDraw& d : a->second.draws)
    if (d.model) {
      d.model->setProperty("castsShadows", cast);
      d.model->setProperty("receivesShadows", receive);
    }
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
  for (const MergedDraw& d : it->second.draws) destroyInstance(d.material);
  if (it->second.root) {
    if (auto* n = qobject_cast<QQuick3DObject*>(it->second.root.data())) n->setParentItem(nullptr);
    it->second.root->deleteLater();
  }
  assets_.erase(it);
  drawnBoundsDirty_ = true;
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
  markMergeDirty(it->second.asset);
}

void Viewer::refreshVisibility(const EntityRec& e) {
  drawnBoundsDirty_ = true;
  showNode(e);
  if (e.asset) markMergeDirty(e.asset);
}

void Viewer::showNode(const EntityRec& e) {
  if (!e.node) return;
  const bool drawn = e.inScene && layers_[std::clamp(e.layer, 0, kLayerCount - 1)];
  if (e.light) {
    e.node->setProperty("visible", e.inScene);
    return;
  }
  if (e.renderable) {
    e.node->setProperty("visible", drawn && !e.merged);  // a merged part is drawn by its merged draw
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
  return it != entities_.end() && rendering_ && active_ && shownInScene(e, it->second);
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
  drawnBoundsDirty_ = true;
  applyTransform(it->second.node, m);
  markMergeDirty(it->second.asset);  // moved away from its file's place, it is drawn on its own
}

Mat4 Viewer::placementInAsset(const EntityRec& e) const {
  Mat4 m = e.local;
  for (Entity p = e.parent; p != 0;) {
    auto pe = entities_.find(p);
    if (pe == entities_.end()) break;
    m = pe->second.local * m;
    p = pe->second.parent;
  }
  return m;
}

Mat4 Viewer::worldTransform(Entity e) const {
  auto it = entities_.find(e);
  if (it == entities_.end()) return {};
  const Mat4 m = placementInAsset(it->second);
  if (auto a = assets_.find(it->second.asset); a != assets_.end()) return a->second.rootTransform * m;
  return m;
}

// --- merged draws ---

void Viewer::setDrawMerging(bool on) {
  if (mergingEnabled_ == on) return;
  mergingEnabled_ = on;
  for (const auto& [id, a] : assets_) markMergeDirty(id);
}

bool Viewer::drawnMerged(Entity e) const {
  auto it = entities_.find(e);
  return it != entities_.end() && it->second.merged;
}

void Viewer::markMergeDirty(AssetId asset, bool listsOnly) {
  auto it = assets_.find(asset);
  if (it == assets_.end() || !it->second.plan) return;
  (listsOnly ? it->second.listsDirty : it->second.mergeDirty) = true;
  if (mergeQueued_) return;
  mergeQueued_ = true;
  // Done before the next frame is synchronised (see useWindow), or soon in any case.
  QMetaObject::invokeMethod(this, [this] { flushMerges(); }, Qt::QueuedConnection);
  FrameScheduler::instance().requestFrame();
}

void Viewer::flushMerges() {
  if (!mergeQueued_) return;
  mergeQueued_ = false;
  if (!active_) return;
  for (auto& [id, a] : assets_)
    if (a.mergeDirty || a.listsDirty) {
      const bool listsOnly = !a.mergeDirty;
      a.mergeDirty = a.listsDirty = false;
      rebuildMerged(a, listsOnly);
    }
}

bool Viewer::shownInScene(Entity id, const EntityRec& rec) const {
  if (!layers_[std::clamp(rec.layer, 0, kLayerCount - 1)]) return false;
  for (Entity p = id; p != 0;) {
    auto pe = entities_.find(p);
    if (pe == entities_.end()) break;
    if (!pe->second.inScene) return false;
    p = pe->second.parent;
  }
  return true;
}

void Viewer::dropMergedDraws(AssetRec& a) {
  for (MergedDraw& d : a.draws) {
    if (d.model) {
      d.model->setProperty("visible", false);
      d.model->deleteLater();
    }
    destroyInstance(d.material);
  }
  a.draws.clear();
}

void Viewer::rebuildMerged(AssetRec& a, bool listsOnly) {
  if (!a.plan || !a.root) return;
  const MergePlan& plan = *a.plan;
  // A new plan (the levels of detail came in) brings new buffers.
  const bool fresh = a.draws.empty() != plan.groups.empty() ||
                     std::any_of(a.draws.begin(), a.draws.end(), [&](const MergedDraw& d) { return d.plan != &plan; });
  if (fresh) {
    dropMergedDraws(a);
    a.order.clear();
    a.orderedFrom.reset();
    for (std::size_t gi = 0; gi < plan.groups.size(); ++gi)
      for (int buffer : {MergePlan::kFullBuffer, MergePlan::kCoarseBuffer}) {
        const MergePlan::Group& g = plan.groups[gi];
        const std::vector<float>& vertices = g.vertices[buffer];
        if (vertices.empty()) continue;
        MergedDraw d;
        d.plan = &plan;
        d.group = int(gi);
        d.buffer = buffer;
        d.model = make(QStringLiteral("Model"), a.root);
        d.material = makeFileMaterial(g.material);
        d.twoSided = g.material.doubleSided;
        if (d.model) {
          auto* geometry = new RecordGeometry(a.plan);
          geometry->setVertexData(rawBytes(vertices.data(), vertices.size() * sizeof(float)));
          describe(geometry, g.hasColor ? 10 : 6, g.hasColor, g.boundsMin, g.boundsMax);
          geometry->setParent(d.model);
          geometry->setParentItem(qobject_cast<QQuick3DObject*>(d.model.data()));
          d.model->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry)));
          d.geometry = geometry;
          d.model->setProperty("pickable", false);
          d.model->setProperty("visible", false);
          if (a.shadows) {
            d.model->setProperty("castsShadows", a.shadows->first);
            d.model->setProperty("receivesShadows", a.shadows->second);
          }
          QQmlListReference(d.model, "materials").append(d.material->object());
        }
        a.draws.push_back(d);
      }
  }
  // Which parts are drawn merged now.
  if (fresh || !listsOnly) a.drawnAsFiled = true;
  for (std::size_t i = 0; (fresh || !listsOnly) && i < a.entities.size(); ++i) {
    auto it = entities_.find(a.entities[i]);
    if (it == entities_.end()) continue;
    EntityRec& e = it->second;
    // As filed: shown, in the file's own look and in its place. Drawn merged if its group can
    // take it too (a mirrored part, say, is drawn on its own, as filed all the same).
    bool asFiled = shownInScene(a.entities[i], e) && !e.fileMaterials.empty() && e.material == e.fileMaterials[0];
    for (MaterialInstance* m : e.fileMaterials) asFiled = asFiled && m && m->pristine();
    if (asFiled && i < plan.placement.size()) asFiled = samePlacement(placementInAsset(e), plan.placement[i]);
    bool merged = asFiled && mergingEnabled_ && e.renderable && i < plan.mergeable.size() && plan.mergeable[i] &&
                  e.fileMaterials.size() == e.models.size() && plan.memberOf[i].size() == e.detail.size();
    // A part with coarser levels that is drawn in full for now (close, or large on screen)
    // is drawn on its own: the groups hold no copy of its full mesh.
    for (std::size_t p = 0; merged && p < e.detail.size(); ++p) {
      const auto [gi, k] = plan.memberOf[i][p];
      merged = plan.inBuffer(plan.groups[size_t(gi)].members[size_t(k)], e.detail[p].current);
    }
    if (merged != e.merged) {
      e.merged = merged;
      showNode(e);
    }
    if (e.renderable && !asFiled) a.drawnAsFiled = false;
  }
  // Each draw's triangles: those of the members drawn at its level now, nearer parts first
  // (as parts drawn on their own are), so that what lies behind them fails the depth test
  // before it is shaded. The order is made again once the eye has moved a tenth of its
  // distance; a list that has not changed is not sent again.
  const Vec3 eye = cameraModel_.translation();
  auto centreOf = [&](const MergePlan::Member& m) {
    auto it = entities_.find(a.entities[size_t(m.node)]);
    const Vec3 c = it != entities_.end() && it->second.box ? it->second.box->centre : Vec3{};
    return a.rootTransform.transformPoint(plan.placement[size_t(m.node)].transformPoint(c));
  };
  const Vec3 assetCentre = a.rootTransform.transformPoint({});
  if (!a.orderedFrom || (eye - *a.orderedFrom).length() > 0.1 * std::max(0.01, (eye - assetCentre).length()) ||
      a.order.size() != plan.groups.size()) {
    a.order.assign(plan.groups.size(), {});
    for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
      const auto& members = plan.groups[gi].members;
      std::vector<std::pair<double, int>> byDistance;
      byDistance.reserve(members.size());
      for (std::size_t k = 0; k < members.size(); ++k) {
        const Vec3 d = centreOf(members[k]) - eye;
        byDistance.emplace_back(d.dot(d), int(k));
      }
      std::sort(byDistance.begin(), byDistance.end());
      for (const auto& [dist, k] : byDistance) a.order[gi].push_back(k);
    }
    a.orderedFrom = eye;
  }
  // Each list is made again only when the members drawn from its buffer, their levels or
  // their order have changed: a list sent anew costs the renderer its draw's whole buffer.
  // A member in a list is its index in the group and its level: k * kLevels + level.
  constexpr int kLevels = kMaxDetailLevels + 1;
  std::vector<int> drawn[2];
  std::vector<quint32> indices;
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const MergePlan::Group& group = plan.groups[gi];
    for (auto& list : drawn) list.clear();
    for (int k : a.order[gi]) {
      const MergePlan::Member& m = group.members[size_t(k)];
      auto it = entities_.find(a.entities[size_t(m.node)]);
      if (it == entities_.end() || !it->second.merged) continue;
      const auto& detail = it->second.detail;
      const int level = plan.levelOf(m, size_t(m.prim) < detail.size() ? detail[size_t(m.prim)].current : 0);
      if (plan.inBuffer(m, level)) drawn[MergePlan::bufferOf(level)].push_back(k * kLevels + level);
    }
    for (MergedDraw& d : a.draws) {
      if (d.group != int(gi)) continue;
      auto* g = qobject_cast<QQuick3DGeometry*>(d.geometry.data());
      if (!g || !d.model) continue;
      std::vector<int>& members = drawn[d.buffer];
      if (!d.sent || members != d.members) {
        indices.clear();
        for (int km : members) plan.appendIndices(indices, group.members[size_t(km / kLevels)], km % kLevels);
        g->setIndexData(QByteArray(reinterpret_cast<const char*>(indices.data()), qsizetype(indices.size() * sizeof(quint32))));
        g->update();
        d.members = std::move(members);
        d.sent = true;
      }
      d.shown = !d.members.empty();
      d.model->setProperty("visible", d.shown);
    }
  }
  cullSheetsWhileMoving(a);
}

// While the camera moves over a file drawn whole, as it was filed, and seen from afar, the
// back faces of its open sheets are left out. In a file whose parts are mostly closed (the
// muscles and bones of a region) a sheet lies over the others, so its inner face shows only
// through the odd gap of a pixel or two, yet it costs as much as the outer face: culled, it
// is not set up, binned and depth-tested by a software rasteriser. The frame at rest draws
// both faces again; so does a file with a part hidden, peeled, moved or restyled (an inner
// face may then show in full), a file of sheets mostly, and a file seen from close by, where
// the gaps (the lips, the eyelids) are large on screen and the eye may be within the file.
void Viewer::cullSheetsWhileMoving(AssetRec& a) {
  bool cull = moving_ && a.drawnAsFiled && a.plan && !a.plan->groups.empty();
  if (cull) {
    std::size_t sheets = 0, closed = 0;
    for (const MergePlan::Group& g : a.plan->groups) (g.material.doubleSided ? sheets : closed) += g.members.size();
    cull = sheets > 0 && closed >= sheets;
  }
  if (cull) {
    Vec3 lo = a.plan->groups.front().boundsMin, hi = a.plan->groups.front().boundsMax;
    for (const MergePlan::Group& g : a.plan->groups) {
      lo = {std::min(lo.x, g.boundsMin.x), std::min(lo.y, g.boundsMin.y), std::min(lo.z, g.boundsMin.z)};
      hi = {std::max(hi.x, g.boundsMax.x), std::max(hi.y, g.boundsMax.y), std::max(hi.z, g.boundsMax.z)};
    }
    const std::optional<Mat4> toFile = a.rootTransform.inverted();
    const Vec3 centre = (lo + hi) * 0.5;
    const Vec3 eye = toFile ? toFile->transformPoint(cameraModel_.translation()) : centre;
    cull = (eye - centre).length() >= kSheetCullDistance * (hi - lo).length() * 0.5;
  }
  for (MergedDraw& d : a.draws) {
    if (!d.twoSided || !d.material || !d.material->object() || d.culled == cull) continue;
    d.culled = cull;
    setEnum(d.material->object(), "cullMode", cull ? "BackFaceCulling" : "NoCulling");
  }
}

void Viewer::cullSheetsWhileMoving() {
  for (auto& [id, a] : assets_) cullSheetsWhileMoving(a);
}

}  // namespace veltrisa::render
