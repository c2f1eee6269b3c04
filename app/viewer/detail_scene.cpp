#include "app/viewer/detail_scene.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/rendering_profile.h"

namespace veltrisa {

namespace {
constexpr double kTilt = 0.18;

render::Vec3 toRender(const content::Vec3& v) { return {v[0], v[1], v[2]}; }

DetailRgba rgbaOf(const std::vector<double>& c) {
  DetailRgba out{1, 1, 1, 1};
  for (size_t i = 0; i < 4 && i < c.size(); ++i) out[i] = c[i];
  return out;
}
}  // namespace

render::Vec3 detailViewOffset(DetailViewDir dir, double d) {
  const double up = d * std::sin(kTilt), across = d * std::cos(kTilt);
  switch (dir) {
    case DetailViewDir::anterior: return {0, up, across};
    case DetailViewDir::posterior: return {0, up, -across};
    case DetailViewDir::left: return {across, up, 0};
    case DetailViewDir::right: return {-across, up, 0};
  }
  return {0, up, across};
}

QString sideOfPart(const QString& name) {
  if (name.endsWith(QLatin1String("_l"))) return QStringLiteral("l");
  if (name.endsWith(QLatin1String("_r"))) return QStringLiteral("r");
  return {};
}

bool structureHasBothSides(const content::DetailStructure& s) {
  bool l = false, r = false;
  for (const auto& n : s.nodes) {
    const QString side = sideOfPart(n.id);
    l = l || side == QLatin1String("l");
    r = r || side == QLatin1String("r");
  }
  return l && r;
}

bool detailHasSides(const content::DetailModel& model) {
  return std::any_of(model.parts.begin(), model.parts.end(), [](const auto& s) { return structureHasBothSides(*s); });
}

bool detailHasArches(const content::DetailModel& model) {
  return std::any_of(model.parts.begin(), model.parts.end(), [](const auto& s) { return s->arch.has_value(); });
}

QStringList nodeIdsOf(const content::DetailStructure& s) {
  QStringList out;
  for (const auto& n : s.nodes) out << n.id;
  return out;
}

const content::DetailNode* detailNodeById(const content::DetailModel& model, const QString& nodeId) {
  const content::DetailStructure* s = model.structureOfNode(nodeId);
  if (!s) return nullptr;
  for (const auto& n : s->nodes)
    if (n.id == nodeId) return &n;
  return nullptr;
}

double detailSeeThroughAlpha(bool darkBackground) { return darkBackground ? 0.09 : 0.18; }

std::function<void(render::Viewer&)> closeUpLightRig(const render::Vec3& focus, const RenderTuning& t) {
  return [focus, t](render::Viewer& v) {
    const RenderTunables tv = renderTunables(t, true, false);
    if (!tv.hd) {
      render::LightDesc fill;
      fill.intensity = 90000;
      fill.direction = render::Vec3{-0.7, -0.6, 0.4}.normalized();
      v.addLight(fill);
    }
    const std::pair<render::Vec3, double> lights[] = {
        {{0.4, 0.4, 1}, 1.6}, {{0.3, 0.5, -1}, 1.6}, {{-1, 0.5, 0.2}, 1.4}, {{0.4, -1, 0}, 0.8}, {{0.2, 1, 0}, 0.8}};
    for (const auto& [d, factor] : lights) {
      render::LightDesc l;
      l.type = render::LightDesc::Type::point;
      l.position = focus + d.normalized() * 0.72;
      l.intensity = tv.points * factor * 1'000'000 * 0.6 * 0.6;
      l.falloff = 3;
      l.direction = {0, 0, 0};
      l.innerCone = 0.39269908169872414;
      l.outerCone = 0.7853981633974483;
      v.addLight(l);
    }
  };
}

DetailSceneController::DetailSceneController(render::Viewer* viewer, const content::DetailModel* model,
                                             DetailSceneServices services, QObject* parent)
    : QObject(parent), viewer_(viewer), model_(model), services_(std::move(services)) {}

DetailSceneController* DetailSceneController::create(render::Viewer* viewer, render::AssetId asset,
                                                     const content::DetailModel* model, DetailSceneServices services,
                                                     QObject* parent) {
  auto* c = new DetailSceneController(viewer, model, std::move(services), parent);
  c->asset_ = asset;
  c->scale_ = model->viewSize > 0 ? 0.6 / model->viewSize : 1.0;
  c->target_ = fromVec(c->homeTarget());
  viewer->setLayerEnabled(0, true);
  viewer->setLayerEnabled(kHiddenLayer, false);
  viewer->setRootTransform(asset, render::Mat4::scale({c->scale_, c->scale_, c->scale_}));
  for (render::Entity e : viewer->entitiesOf(asset)) {
    const QString name = viewer->nameOf(e);
    if (name.isEmpty() || !model->structureOfNode(name) || c->nodeEntities_.count(name)) continue;
    c->nodeEntities_[name] = e;
    c->nodeOrder_.push_back(name);
    c->nodeOfEntity_[e] = name;
    if (render::MaterialInstance* m = viewer->materialOf(e)) c->ownMaterials_[name] = m;
  }
  // Every node wears the colour of its record, the one a tint gives back when it ends.
  for (const QString& name : c->nodeOrder_) {
    if (const content::DetailNode* node = detailNodeById(*model, name); node && node->colour)
      c->setBaseColour(name, rgbaOf(*node->colour));
    else if (const content::DetailStructure* s = model->structureOfNode(name))
      c->setBaseColour(name, rgbaOf(s->colour));
  }
  c->applyVisibility();
  applyRenderProfile(*viewer, c->services_.profile, closeUpLightRig(c->homeTarget(), c->services_.profile.tuning));
  // A see-through material keeps the alpha of the background it was made on: make them anew.
  if (c->services_.profile.listenBackground) {
    QPointer<DetailSceneController> self(c);
    c->services_.profile.listenBackground(c, [self] {
      if (self) self->rebuildSeeThrough();
    });
  }
  return c;
}

std::optional<QString> DetailSceneController::nodeOfEntity(render::Entity e) const {
  auto it = nodeOfEntity_.find(e);
  if (it == nodeOfEntity_.end()) return std::nullopt;
  return it->second;
}

void DetailSceneController::wake() const {
  if (services_.wake) services_.wake(kWakeMs);
}

// --- filters ---

bool DetailSceneController::structureMatches(const content::DetailStructure& s) const {
  if (model_->exclusiveLayers ? s.layer != layer_ : s.layer < layer_) return false;
  if (hiddenGroups_.count(s.group)) return false;
  if (arch_ != DetailArch::both && s.arch)
    return *s.arch == (arch_ == DetailArch::upper ? QLatin1String("upper") : QLatin1String("lower"));
  return true;
}

bool DetailSceneController::isVisible(const QString& node) const {
  const content::DetailStructure* s = model_->structureOfNode(node);
  if (!s || !structureMatches(*s) || hiddenNodes_.count(node)) return false;
  if (side_ == DetailSide::left && node.endsWith(QLatin1String("_r"))) return false;
  if (side_ == DetailSide::right && node.endsWith(QLatin1String("_l"))) return false;
  if (services_.hidesNode && services_.hidesNode(node)) return false;
  return true;
}

void DetailSceneController::applyNodeVisibility(const QString& node) {
  auto it = nodeEntities_.find(node);
  if (it == nodeEntities_.end() || !viewer_) return;
  const int layer = isVisible(node) ? 0 : kHiddenLayer;
  auto known = nodeLayers_.find(node);
  if (known != nodeLayers_.end() && known->second == layer) return;
  nodeLayers_[node] = layer;
  viewer_->setLayer(it->second, layer);
}

void DetailSceneController::applyVisibility() {
  if (disposed_) return;
  const std::vector<QString> nodes = nodeOrder_;
  for (const QString& n : nodes) applyNodeVisibility(n);
  revision_.bump();
}

void DetailSceneController::setLayer(int layer) {
  wake();
  layer_ = layer;
  applyVisibility();
}

void DetailSceneController::setArch(DetailArch arch) {
  wake();
  arch_ = arch;
  applyVisibility();
}

void DetailSceneController::setSide(DetailSide side) {
  wake();
  side_ = side;
  applyVisibility();
}

void DetailSceneController::setGroupVisible(const QString& groupId, bool visible) {
  wake();
  if (visible)
    hiddenGroups_.erase(groupId);
  else
    hiddenGroups_.insert(groupId);
  applyVisibility();
}

void DetailSceneController::hideNodes(const QStringList& nodes) {
  wake();
  for (const QString& n : nodes) hiddenNodes_.insert(n);
  applyVisibility();
}

void DetailSceneController::isolateNodes(const QStringList& nodes) {
  wake();
  const std::set<QString> keep(nodes.begin(), nodes.end());
  hiddenNodes_.clear();
  for (const QString& n : nodeOrder_)
    if (!keep.count(n)) hiddenNodes_.insert(n);
  setSeeThrough({});
  applyVisibility();
}

void DetailSceneController::showAll() {
  wake();
  hiddenNodes_.clear();
  setSeeThrough({});
  applyVisibility();
}

void DetailSceneController::setSeeThrough(const std::set<QString>& next) {
  wake();
  if (!viewer_ || disposed_) return;
  for (const QString& n : seeThroughNodes_) {
    if (next.count(n)) continue;
    auto e = nodeEntities_.find(n);
    auto m = ownMaterials_.find(n);
    if (e != nodeEntities_.end() && m != ownMaterials_.end()) viewer_->setMaterial(e->second, m->second);
  }
  for (const QString& n : next) {
    if (seeThroughNodes_.count(n)) continue;
    auto e = nodeEntities_.find(n);
    const content::DetailStructure* s = model_->structureOfNode(n);
    if (e == nodeEntities_.end() || !s) continue;
    if (render::MaterialInstance* m = seeThroughMaterial(*s)) viewer_->setMaterial(e->second, m);
  }
  seeThroughNodes_ = next;
  revision_.bump();
}

void DetailSceneController::seeThroughOthers(const QStringList& keep) {
  const std::set<QString> kept(keep.begin(), keep.end());
  std::set<QString> next;
  for (const QString& n : nodeOrder_)
    if (!kept.count(n) && isVisible(n)) next.insert(n);
  setSeeThrough(next);
}

render::MaterialInstance* DetailSceneController::seeThroughMaterial(const content::DetailStructure& s) {
  auto it = seeThroughMaterials_.find(s.id);
  if (it != seeThroughMaterials_.end()) return it->second;
  if (!viewer_) return nullptr;
  render::MaterialInstance* m = viewer_->createStandardInstance(true);
  if (!m) return nullptr;
  const DetailRgba c = rgbaOf(s.colour);
  m->setFloat4(QStringLiteral("baseColorFactor"), c[0], c[1], c[2], detailSeeThroughAlpha(services_.profile.darkBackground()));
  m->setFloat(QStringLiteral("metallicFactor"), 0);
  m->setFloat(QStringLiteral("roughnessFactor"), 0.7);
  seeThroughMaterials_[s.id] = m;
  return m;
}

void DetailSceneController::rebuildSeeThrough() {
  if (disposed_ || !viewer_ || seeThroughMaterials_.empty()) return;
  const std::map<QString, render::MaterialInstance*> old = std::move(seeThroughMaterials_);
  seeThroughMaterials_.clear();
  for (const QString& n : seeThroughNodes_) {
    auto e = nodeEntities_.find(n);
    const content::DetailStructure* s = model_->structureOfNode(n);
    if (e == nodeEntities_.end() || !s) continue;
    if (render::MaterialInstance* m = seeThroughMaterial(*s)) viewer_->setMaterial(e->second, m);
  }
  for (const auto& [id, m] : old) viewer_->destroyInstance(m);
  wake();
}

// --- colours ---

void DetailSceneController::setBaseColour(const QString& node, const DetailRgba& c) {
  auto it = ownMaterials_.find(node);
  if (it == ownMaterials_.end()) return;
  it->second->setFloat4(QStringLiteral("baseColorFactor"), c[0], c[1], c[2], c[3]);
}

void DetailSceneController::applyColors(const ColourMap& colours) {
  wake();
  std::set<QString> wanted;
  for (const auto& [n, c] : colours) wanted.insert(n);
  for (const QString& n : tintOrder_) {
    if (wanted.count(n)) continue;
    std::optional<DetailRgba> base;
    if (const content::DetailNode* node = detailNodeById(*model_, n); node && node->colour)
      base = rgbaOf(*node->colour);
    else if (const content::DetailStructure* s = model_->structureOfNode(n))
      base = rgbaOf(s->colour);
    if (base) setBaseColour(n, *base);
  }
  for (const auto& [n, c] : colours) {
    auto it = tints_.find(n);
    if (it == tints_.end() || it->second != c) setBaseColour(n, c);
  }
  tints_.clear();
  tintOrder_.clear();
  for (const auto& [n, c] : colours) {
    if (!tints_.count(n)) tintOrder_.push_back(n);
    tints_[n] = c;
  }
}

// --- camera ---

render::Vec3 DetailSceneController::homeTarget() const { return toRender(model_->focus) * scale_; }

OrbitPose DetailSceneController::pose() const {
  const render::Vec3 home = homeTarget();
  return poseLookingAt(home, home + detailViewOffset(viewDir_, kStartDistance));
}

DetailSceneController::WorldBox DetailSceneController::orbitBox() const {
  return {toRender(model_->boundsMin) * scale_, toRender(model_->boundsMax) * scale_};
}

std::optional<DetailSceneController::WorldBox> DetailSceneController::worldBounds(const QStringList& nodes) const {
  if (!viewer_) return std::nullopt;
  std::optional<WorldBox> out;
  for (const QString& n : nodes) {
    auto it = nodeEntities_.find(n);
    if (it == nodeEntities_.end()) continue;
    const auto box = viewer_->localBox(it->second);
    if (!box) continue;
    const render::Mat4 w = viewer_->worldTransform(it->second);
    const render::Vec3 lo = box->centre - box->halfExtent, hi = box->centre + box->halfExtent;
    for (int i = 0; i < 8; ++i) {
      const render::Vec3 p = w.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
      if (!out) {
        out = WorldBox{p, p};
      } else {
        out->min = {std::min(out->min.x, p.x), std::min(out->min.y, p.y), std::min(out->min.z, p.z)};
        out->max = {std::max(out->max.x, p.x), std::max(out->max.y, p.y), std::max(out->max.z, p.z)};
      }
    }
  }
  return out;
}

void DetailSceneController::placeCamera() {
  if (!viewer_ || disposed_) return;
  const render::Vec3 t = toVec(target_);
  viewer_->lookAt(t + detailViewOffset(viewDir_, distance_), t, {0, 1, 0});
  if (onCameraSet) onCameraSet();
}

void DetailSceneController::frameNodes(const QStringList& nodes) {
  wake();
  const auto bounds = worldBounds(nodes);
  if (!bounds || !viewer_) return;
  const render::Vec3 eye = viewer_->cameraModelMatrix().translation();
  const render::Vec3 offset = eye - toVec(target_);
  distance_ = std::clamp((bounds->max - bounds->min).length() * 2.6, 0.513, 1.71);
  const render::Vec3 centre = (bounds->min + bounds->max) * 0.5;
  target_ = fromVec(centre);
  // An offset whose length is not a number gives no direction: the fixed one stands in.
  const double len = offset.length();
  const render::Vec3 dir = std::isfinite(len) && len >= 0.0001 ? offset * (1.0 / len) : render::Vec3{0, 0.15, 1};
  viewer_->lookAt(centre + dir * distance_, centre, {0, 1, 0});
  if (onCameraSet) onCameraSet();
}

void DetailSceneController::setView(DetailViewDir dir) {
  wake();
  viewDir_ = dir;
  placeCamera();
}

void DetailSceneController::resetView() {
  wake();
  target_ = fromVec(homeTarget());
  distance_ = kStartDistance;
  setView(viewDir_);
}

void DetailSceneController::setAnimator(OrbitAnimator* a) { animator_ = a; }
OrbitAnimator* DetailSceneController::animator() const { return animator_; }

// --- picking ---

void DetailSceneController::pickNode(QPointF point, double pixelRatio, std::function<void(QString)> done) {
  wake();
  if (!viewer_ || disposed_) {
    done({});
    return;
  }
  auto answered = std::make_shared<bool>(false);
  auto finish = std::make_shared<std::function<void(QString)>>(std::move(done));
  QPointer<DetailSceneController> self(this);
  const QSize vp = viewer_->viewportSize();
  const int x = int(std::lround(point.x() * pixelRatio));
  const int y = int(std::lround(point.y() * pixelRatio));
  viewer_->pick(x, vp.height() - y, [self, answered, finish](render::PickAnswer a) {
    if (*answered) return;
    *answered = true;
    QString name;
    if (self && a.entity) name = self->nodeOfEntity(a.entity).value_or(QString());
    (*finish)(name);
  });
  QTimer::singleShot(kPickTimeoutMs, this, [answered, finish] {
    if (*answered) return;
    *answered = true;
    (*finish)(QString());
  });
}

void DetailSceneController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (!viewer_) return;
  for (const QString& n : seeThroughNodes_) {
    auto e = nodeEntities_.find(n);
    auto m = ownMaterials_.find(n);
    if (e != nodeEntities_.end() && m != ownMaterials_.end()) viewer_->setMaterial(e->second, m->second);
  }
  seeThroughNodes_.clear();
  for (const auto& [id, m] : seeThroughMaterials_) viewer_->destroyInstance(m);
  seeThroughMaterials_.clear();
}

}  // namespace veltrisa
