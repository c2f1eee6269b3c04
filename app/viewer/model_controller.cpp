#include "app/viewer/model_controller.h"

#include "app/viewer/orbit_animator.h"

#include <QDateTime>
#include <algorithm>
#include <QFileInfo>
#include <QPromise>
#include <stdexcept>

#include "app/shell/async.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/files/paths.h"
#include "platform/log/log.h"

namespace veltrisa {

std::vector<Limb> limbsOf(const ModelChoice& choice) {
  if (choice.whole || !choice.limb) return {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck};
  return {*choice.limb};
}

ModelAssetSource ModelAssetSource::bundle() {
  auto local = [](const QString& path) {
    QString rel = path;
    if (rel.startsWith(QLatin1String("assets/"))) rel = rel.mid(7);
    return paths::assetPath(rel);
  };
  ModelAssetSource s;
  s.hasAsset = [local](const QString& p) { return QFileInfo::exists(local(p)); };
  s.assetUri = local;
  s.packOfAsset = [](const QString&) { return std::nullopt; };
  return s;
}

int peelDepth(const ScenePart& part) {
  return std::clamp(part.layer, part.system == BodySystem::muscle ? 1 : 0, 3);
}

ModelController::ModelController(render::Viewer* viewer, const SceneCatalog* catalog, ModelChoice choice,
                                 ControllerServices services, QObject* parent)
    : QObject(parent), viewer_(viewer), catalog_(catalog), choice_(choice), services_(std::move(services)) {
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(kReleaseTimerMs);
  connect(&releaseTimer_, &QTimer::timeout, this, [this] { releaseUnusedAssets(); });
}

ModelController* ModelController::create(render::Viewer* viewer, const SceneCatalog* catalog, ModelChoice choice,
                                         std::optional<SideFilter> side, std::optional<std::vector<BodySystem>> systems,
                                         ControllerServices services, QObject* parent) {
  auto* c = new ModelController(viewer, catalog, choice, std::move(services), parent);
  if (systems) c->visibleSystems_ = *systems;
  c->sideFilter_ = side.value_or(choice.whole ? SideFilter::both : SideFilter::right);
  c->applySideOffset(c->sideFilter_);
  if (viewer) {
    for (int l = baseLayer; l <= peelLayer3; ++l) viewer->setLayerEnabled(l, true);
    viewer->setLayerEnabled(hiddenLayer, false);
  }
  c->firstLoad_ = c->loadModelFile(c->prefix() + limbKey(choice.whole ? Limb::trunk : regionOf(choice)));
  if (viewer) {
    applyRenderProfile(*viewer, c->services_.profile, humanLightRig(choice.whole, c->services_.profile.tuning));
    // The first frame shows the body with its lights, not an empty view drawn while the
    // files come in (see loadParts).
    viewer->holdFrames(kFirstSceneHoldMs);
  }
  // School mode switched on or off shows or hides its parts at once.
  if (c->services_.listenHiddenParts)
    c->services_.listenHiddenParts(c, [c] {
      if (!c->disposed()) c->applyVisibility();
    });
  return c;
}

qint64 ModelController::now() const {
  return services_.nowUs ? services_.nowUs() : QDateTime::currentMSecsSinceEpoch() * 1000;
}

const std::map<Limb, RegionPlacement>& ModelController::placements() const {
  return choice_.female ? catalog_->femalePlacements : catalog_->placements;
}

// --- files ---

QStringList ModelController::partsToLoad(const std::vector<BodySystem>& systems) const {
  QStringList out;
  for (int pass = 0; pass < 2; ++pass) {
    for (Limb limb : limbsOf(choice_)) {
      auto pl = placements().find(limb);
      for (BodySystem s : systems) {
        const bool base = s == BodySystem::bone || s == BodySystem::muscle;
        if (base != (pass == 0)) continue;
        if (pl == placements().end() || !pl->second.systems.count(s)) continue;
        const QString name = prefix() + limbKey(limb) + (base ? QString() : QLatin1Char('_') + nameOf(s));
        if (!out.contains(name)) out << name;
      }
    }
  }
  return out;
}

QFuture<void> ModelController::loadModelFile(const QString& name) {
  if (auto it = loads_.find(name); it != loads_.end()) return it->second;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  loads_[name] = future;
  const QString path = QStringLiteral("assets/model/") + name + QStringLiteral(".glb");
  if (!services_.assets.hasAsset(path)) {
    const auto pack = services_.assets.packOfAsset ? services_.assets.packOfAsset(path) : std::nullopt;
    log::line(QStringLiteral("ModelController"),
              path + QStringLiteral(" is not on the device (pack ") + pack.value_or(QStringLiteral("null")) + QLatin1Char(')'));
    promise->finish();
    return future;
  }
  if (!viewer_) {
    promise->setException(std::make_exception_ptr(std::runtime_error("no viewer")));
    promise->finish();
    return future;
  }
  QFuture<render::AssetId> load = viewer_->loadAsset(services_.assets.assetUri(path), true);
  async::whenFinished(load, this, [this, promise, name, load](std::optional<QString> error) {
    if (!error && viewer_) {
      const render::AssetId asset = load.result();
      if (shadowsEnabled(services_.profile.tuning)) viewer_->setShadowCasting(asset, true, true);
      try {
        registerAsset(name, asset);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    }
    if (error) promise->setException(std::make_exception_ptr(std::runtime_error(error->toStdString())));
    promise->finish();
  });
  return future;
}

void ModelController::setProgress(std::optional<double> p) {
  if (loadProgress_ == p) return;
  loadProgress_ = p;
  emit loadProgressChanged();
}

QFuture<void> ModelController::loadParts(const QStringList& names) {
  QStringList todo;
  for (const QString& n : names)
    if (!assets_.count(n)) todo << n;
  if (todo.isEmpty()) {
    if (viewer_) viewer_->releaseFrames();
    return async::ready();
  }
  // Files already under way (the first one, started at creation) are waited for first, so
  // that the files are built in a fixed order and the first one is never overtaken.
  std::stable_partition(todo.begin(), todo.end(), [this](const QString& n) { return loads_.count(n) != 0; });
  setProgress(0.02);
  RenderIdleController::instance().hold();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // The files are read on worker threads all at once; they are built and registered one
  // after the other, in this order.
  if (viewer_)
    for (const QString& n : todo) {
      const QString path = QStringLiteral("assets/model/") + n + QStringLiteral(".glb");
      if (!loads_.count(n) && services_.assets.hasAsset(path)) viewer_->prefetchAsset(services_.assets.assetUri(path));
    }
  // The bar moves by the bytes of the files built so far: a region's muscles weigh more
  // than its few ligaments.
  auto weights = std::make_shared<std::vector<double>>();
  double total = 0;
  for (const QString& n : todo) {
    const QString path = QStringLiteral("assets/model/") + n + QStringLiteral(".glb");
    double w = 1;
    if (services_.assets.hasAsset(path)) {
      const QString uri = services_.assets.assetUri(path);
      const QString local = uri.startsWith(QLatin1String("file:")) ? QUrl(uri).toLocalFile() : uri;
      w = std::max<double>(1, double(QFileInfo(local).size()));
    }
    weights->push_back(w);
    total += w;
  }
  auto done = std::make_shared<double>(0);
  auto step = std::make_shared<std::function<void(int)>>();
  *step = [this, todo, promise, step, weights, total, done](int i) {
    if (i == todo.size()) {
      setProgress(std::nullopt);
      RenderIdleController::instance().release();
      if (viewer_) viewer_->releaseFrames();
      promise->finish();
      *step = nullptr;  // breaks the self-reference
      return;
    }
    async::whenFinished(loadModelFile(todo[i]), this, [this, todo, promise, step, i, weights, total, done](std::optional<QString> error) {
      if (error) {
        setProgress(std::nullopt);
        RenderIdleController::instance().release();
        if (viewer_) viewer_->releaseFrames();
        promise->setException(std::make_exception_ptr(std::runtime_error(error->toStdString())));
        promise->finish();
        *step = nullptr;
        return;
      }
      *done += (*weights)[size_t(i)];
      setProgress(i + 1 == todo.size() ? 1.0 : std::max(0.02, *done / total));
      (*step)(i + 1);
    });
  };
  (*step)(0);
  return future;
}

void ModelController::registerAsset(const QString& name, render::AssetId asset) {
  assets_[name] = asset;
  if (choice_.whole) viewer_->setRootTransform(asset, partPlacement(limbOfNode(name)));
  for (render::Entity e : viewer_->entitiesOf(asset)) {
    const QString id = viewer_->nameOf(e);
    const ScenePart* part = catalog_->part(id);
    if (!part || entityOfPart_.count(id)) continue;
    render::MaterialInstance* m = viewer_->materialOf(e);
    if (!m) throw std::runtime_error(("part " + id + " has no material instance").toStdString());
    entityOfPart_[id] = e;
    assetOfPart_[id] = asset;
    partOfEntity_[e] = id;
    fileMaterials_[id] = m;
    registration_.push_back(id);
    applyPartLayer(*part);
    emit partRegistered(id);
  }
  if (!loadedAssets_.contains(name)) loadedAssets_ << name;
  emit assetRegistered(name);
  emit visibilityChanged();
  requestFrame();
}

std::optional<BodySystem> ModelController::systemOfAsset(const QString& name) const {
  if (!name.startsWith(prefix())) return std::nullopt;
  const QString rest = name.mid(prefix().size());
  for (Limb limb : allMembers<Limb>()) {
    const QString key = limbKey(limb) + QLatin1Char('_');
    if (rest.startsWith(key)) return parseEnum<BodySystem>(QStringView(rest).mid(key.size()));
  }
  return std::nullopt;
}

Limb ModelController::limbOfNode(const QString& name) const {
  const QString rest = name.mid(choice_.female ? 7 : 0);
  for (Limb limb : allMembers<Limb>()) {
    const QString key = limbKey(limb);
    if (rest == key || rest.startsWith(key + QLatin1Char('_'))) return limb;
  }
  throw std::invalid_argument(("no region in the model name " + name).toStdString());
}

QStringList ModelController::staleHiddenAssets(qint64 ageUs) const {
  QStringList out;
  const qint64 t = now();
  for (const QString& name : loadedAssets_) {
    const auto system = systemOfAsset(name);
    if (!system) continue;
    if (std::find(visibleSystems_.begin(), visibleSystems_.end(), *system) != visibleSystems_.end()) continue;
    auto since = hiddenSince_.find(*system);
    if (since == hiddenSince_.end()) continue;
    if (t - since->second >= ageUs) out << name;
  }
  return out;
}

void ModelController::releaseUnusedAssets(qint64 ageUs) {
  if (disposed_) return;
  const QStringList stale = staleHiddenAssets(ageUs);
  for (const QString& name : stale) unloadAsset(name);
  if (!stale.isEmpty()) requestFrame();
}

void ModelController::releaseAll() {
  if (disposed_) return;
  releaseUnusedAssets(0);
  emit releasing();
}

void ModelController::unloadAsset(const QString& name) {
  auto it = assets_.find(name);
  const std::optional<render::AssetId> asset = it == assets_.end() ? std::nullopt : std::optional(it->second);
  if (it != assets_.end()) assets_.erase(it);
  loads_.erase(name);
  loadedAssets_.removeAll(name);
  if (!asset) return;
  for (auto p = assetOfPart_.begin(); p != assetOfPart_.end();) {
    if (p->second != *asset) {
      ++p;
      continue;
    }
    const QString id = p->first;
    partOfEntity_.erase(entityOfPart_[id]);
    entityOfPart_.erase(id);
    fileMaterials_.erase(id);
    layerOfPart_.erase(id);
    boundsCache_.erase(id);
    std::erase(registration_, id);
    p = assetOfPart_.erase(p);
  }
  if (!disposed_ && viewer_) viewer_->destroyAsset(*asset);
}

void ModelController::scheduleAssetRelease() {
  releaseTimer_.stop();
  if (!hiddenSince_.empty() && !disposed_) releaseTimer_.start();
}

void ModelController::fireReleaseTimerForTesting() {
  if (!releaseTimer_.isActive()) return;
  releaseTimer_.stop();
  releaseUnusedAssets();
}

// --- visibility ---

QFuture<void> ModelController::setVisibleSystems(const std::vector<BodySystem>& systems) {
  visibleSystems_.clear();
  for (BodySystem s : systems)
    if (std::find(visibleSystems_.begin(), visibleSystems_.end(), s) == visibleSystems_.end()) visibleSystems_.push_back(s);
  const qint64 t = now();
  for (BodySystem s : allMembers<BodySystem>()) {
    const bool visible = std::find(visibleSystems_.begin(), visibleSystems_.end(), s) != visibleSystems_.end();
    if (visible) hiddenSince_.erase(s);
    else hiddenSince_.emplace(s, t);
  }
  scheduleAssetRelease();
  applyVisibility();
  return loadParts(partsToLoad(visibleSystems_));
}

bool ModelController::sidePasses(const ScenePart& part) const {
  if (sideFilter_ == SideFilter::both || part.side == BodySide::mid) return true;
  if (part.system == BodySystem::bone && (part.limb == Limb::trunk || part.limb == Limb::headNeck)) return true;
  return (sideFilter_ == SideFilter::right && part.side == BodySide::right) ||
         (sideFilter_ == SideFilter::left && part.side == BodySide::left);
}

bool ModelController::isPartShown(const ScenePart& part) const {
  if (std::find(visibleSystems_.begin(), visibleSystems_.end(), part.system) == visibleSystems_.end()) return false;
  if (!sidePasses(part) || hiddenParts_.count(part.id)) return false;
  if (choice_.whole && part.context) return false;
  return !services_.hidesScenePart(part.id);
}

bool ModelController::isPartPickable(const QString& id) const {
  const ScenePart* part = catalog_->part(id);
  if (!part || !entityOfPart_.count(id) || !isPartShown(*part)) return false;
  const int depth = peelDepth(*part);
  return depth == 0 || depth > peelLevel_;
}

void ModelController::applyPartLayer(const ScenePart& part) {
  auto e = entityOfPart_.find(part.id);
  if (e == entityOfPart_.end() || !viewer_) return;
  const int layer = isPartShown(part) ? peelDepth(part) : hiddenLayer;
  auto known = layerOfPart_.find(part.id);
  if (known != layerOfPart_.end() && known->second == layer) return;
  layerOfPart_[part.id] = layer;
  viewer_->setLayer(e->second, layer);
}

void ModelController::applyVisibility() {
  for (const QString& id : registration_)
    if (const ScenePart* p = catalog_->part(id)) applyPartLayer(*p);
  emit visibilityChanged();
  requestFrame();
}

void ModelController::setSideFilter(SideFilter filter) {
  sideFilter_ = filter;
  const bool changed = applySideOffset(filter);
  applyVisibility();
  if (changed) setViewDirection(viewDir_);
}

void ModelController::setPeel(int level) {
  peelLevel_ = std::clamp(level, 0, 3);
  if (viewer_)
    for (int j = 1; j <= 3; ++j) viewer_->setLayerEnabled(j, peelLevel_ < j);
  requestFrame();
}

void ModelController::setHiddenParts(std::set<QString> ids) {
  hiddenParts_ = std::move(ids);
  applyVisibility();
}

std::vector<const ScenePart*> ModelController::allParts() const {
  std::vector<const ScenePart*> out;
  for (const QString& id : registration_) out.push_back(catalog_->part(id));
  return out;
}

std::optional<render::Entity> ModelController::entityOfPart(const QString& id) const {
  auto it = entityOfPart_.find(id);
  return it == entityOfPart_.end() ? std::nullopt : std::optional(it->second);
}

const ScenePart* ModelController::partOfEntity(render::Entity e) const {
  auto it = partOfEntity_.find(e);
  return it == partOfEntity_.end() ? nullptr : catalog_->part(it->second);
}

// --- geometry and camera ---

render::Mat4 ModelController::partPlacement(Limb limb) const {
  if (!choice_.whole) return render::Mat4::identity();
  return placements().at(limb).transform;
}

render::Vec3 ModelController::partWorldPoint(Limb limb, const render::Vec3& p) const {
  return partPlacement(limb).transformPoint(p);
}

render::Vec3 ModelController::pinWorldPoint(Limb limb, const render::Vec3& p) const {
  const auto inv = partPlacement(limb).inverted();
  if (!inv) throw std::invalid_argument("the region's placement cannot be inverted");
  return inv->transformPoint(p);
}

std::optional<PartBounds> ModelController::partBounds(const QString& id) {
  auto e = entityOfPart_.find(id);
  if (e == entityOfPart_.end() || !viewer_) return std::nullopt;
  const render::Mat4 world = viewer_->worldTransform(e->second);
  // A part that moved since its bounds were taken gets them again.
  if (auto it = boundsCache_.find(id); it != boundsCache_.end() && it->second.first.m == world.m) return it->second.second;
  const auto box = viewer_->localBox(e->second);
  if (!box) return std::nullopt;
  const render::Vec3 lo = box->centre - box->halfExtent, hi = box->centre + box->halfExtent;
  render::Vec3 mn{1e300, 1e300, 1e300}, mx{-1e300, -1e300, -1e300};
  for (int k = 0; k < 8; ++k) {
    const render::Vec3 c = world.transformPoint({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
    mn = {std::min(mn.x, c.x), std::min(mn.y, c.y), std::min(mn.z, c.z)};
    mx = {std::max(mx.x, c.x), std::max(mx.y, c.y), std::max(mx.z, c.z)};
  }
  PartBounds b{(mn + mx) * 0.5, mx, mn};
  boundsCache_[id] = {world, b};
  return b;
}

void ModelController::setAnimator(OrbitAnimator* a) { animator_ = a; }
OrbitAnimator* ModelController::animator() const { return animator_; }

void ModelController::setPartTransform(const QString& id, const render::Mat4& local) {
  auto e = entityOfPart_.find(id);
  if (e == entityOfPart_.end() || !viewer_) return;
  viewer_->setLocalTransform(e->second, local);
  boundsCache_.erase(id);
  requestFrame();
}

bool ModelController::isPointHidden(const QString& partId, const render::Vec3& world) const {
  if (!viewer_ || disposed_) return false;
  constexpr double kSurfaceMargin = 0.006;  // metres
  const render::Vec3 eye = cameraPosition(), toEye = eye - world;
  const double length = toEye.length();
  if (length <= kSurfaceMargin) return false;
  const auto hit = viewer_->firstHit(eye, world + toEye * (kSurfaceMargin / length));
  if (!hit) return false;
  const ScenePart* part = partOfEntity(hit->first);
  return part && part->id != partId;
}

render::Vec3 ModelController::cameraPosition() const {
  return viewer_ ? viewer_->cameraModelMatrix().translation() : render::Vec3{};
}

render::Mat4 ModelController::viewProjection() const {
  return viewer_ ? viewer_->projectionMatrix() * viewer_->viewMatrix() : render::Mat4{};
}

bool ModelController::applySideOffset(SideFilter filter) {
  if (choice_.whole || regionOf(choice_) == Limb::trunk || regionOf(choice_) == Limb::headNeck) return false;
  double x = 0;
  if (filter == SideFilter::left) {
    auto it = placements().find(regionOf(choice_));
    x = 2 * (it == placements().end() ? 0.0 : it->second.midlineX);
  }
  const bool changed = std::abs(focus_.x - x) > 1e-6;
  focus_.x = x;
  return changed;
}

OrbitPose ModelController::poseForView(std::optional<ViewDir> dir) const {
  const bool limbModel = !choice_.whole && (regionOf(choice_) == Limb::upper || regionOf(choice_) == Limb::lower);
  const bool mirrored = limbModel && sideFilter_ == SideFilter::left;
  double x = 0;
  if (mirrored) {
    auto it = placements().find(regionOf(choice_));
    x = 2 * (it == placements().end() ? 0.0 : it->second.midlineX);
  }
  const render::Vec3 f{x, 0, 0};
  return poseLookingAt(f, f + viewOffset(dir.value_or(viewDir_), distance_, mirrored));
}

void ModelController::setViewDirection(ViewDir dir) {
  viewDir_ = dir;
  // The camera turns about the focus as it is: a raised focus or a pan stays.
  const bool limbModel = !choice_.whole && (regionOf(choice_) == Limb::upper || regionOf(choice_) == Limb::lower);
  const bool mirrored = limbModel && sideFilter_ == SideFilter::left;
  const render::Vec3 f = toVec(focus_);
  if (viewer_) viewer_->lookAt(f + viewOffset(dir, distance_, mirrored), f);
  if (onCameraMoved) onCameraMoved();
  requestFrame();
}

// --- frames ---

void ModelController::requestFrame() {
  changes_.bump();
  RenderIdleController::instance().wake();
  if (viewer_) {
    updateCameraLight(*viewer_);
    render::FrameScheduler::instance().requestFrame();
  }
}

void ModelController::setRendering(bool on) {
  if (disposed_ || !viewer_ || viewer_->rendering() == on) return;
  viewer_->setRendering(on);
  if (on) RenderIdleController::instance().wake();
}

void ModelController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  releaseTimer_.stop();
  emit disposing();
}

}  // namespace veltrisa
