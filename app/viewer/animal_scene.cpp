#include "app/viewer/animal_scene.h"

#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/shell/async.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/log/log.h"

namespace veltrisa {

namespace {
constexpr qint64 kSceneWakeUs = 3'000'000;
constexpr double kViewTilt = 0.12;
}  // namespace

std::optional<int> animalSystemLayer(const QString& slug) {
  if (slug == QLatin1String("integumentary")) return peelLayer1;
  if (slug == QLatin1String("muscular")) return peelLayer2;
  if (slug == QLatin1String("visceral")) return peelLayer3;
  if (slug == QLatin1String("skeletal")) return baseLayer;
  return std::nullopt;
}

Rgba structureColor(const content::AnimalStructure& s) {
  QString hex = s.colour;
  hex.remove(QLatin1Char('#'));
  bool ok = false;
  const uint v = hex.toUInt(&ok, 16);
  if (!ok || hex.isEmpty()) throw std::invalid_argument(("not a colour: " + s.colour).toStdString());
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1.0};
}

bool animalSidePasses(AnimalSide side, const QString& name) {
  if (side == AnimalSide::right) return !name.endsWith(QLatin1String("_L"));
  if (side == AnimalSide::left) return !name.endsWith(QLatin1String("_R"));
  return true;
}

render::Vec3 animalViewOffset(AnimalView3 view, double d) {
  switch (view) {
    case AnimalView3::left: return {-d * std::cos(kViewTilt), d * std::sin(kViewTilt), 0};
    case AnimalView3::right: return {d * std::cos(kViewTilt), d * std::sin(kViewTilt), 0};
    case AnimalView3::cranial: return {0, d * std::sin(kViewTilt), -d * std::cos(kViewTilt)};
    case AnimalView3::dorsal: return {-0.2 * d, 0.98 * d, 0};
  }
  return {};
}

double speciesSize(const content::AnimalSpecies& s) { return s.size(); }

render::Vec3 speciesCentre(const content::AnimalSpecies& s) {
  return {(s.boundsMin[0] + s.boundsMax[0]) / 2, (s.boundsMin[1] + s.boundsMax[1]) / 2, (s.boundsMin[2] + s.boundsMax[2]) / 2};
}

AnimalView3 firstViewOf(const content::AnimalSpecies& s) {
  return s.view == QLatin1String("dorsal") ? AnimalView3::dorsal : AnimalView3::left;
}

std::vector<WorldBox> dropOutlierBoxes(const std::vector<WorldBox>& boxes, double radius) {
  if (boxes.size() < 4) return boxes;
  const render::Vec3 first = boxes.front().centre();
  std::vector<WorldBox> out;
  for (const WorldBox& b : boxes) {
    const double d = (b.centre() - first).length();
    if (!std::isnan(d) && d <= radius) out.push_back(b);
  }
  return out;
}

LightRig animalLightRig(double size, const render::Vec3& centre, const RenderTuning& tuning) {
  return [size, centre, tuning](render::Viewer& v) {
    const RenderTunables t = renderTunables(tuning, true, false);
    const double g = t.hd ? t.points : 1.0;
    if (!t.hd) {
      render::LightDesc fill;
      fill.intensity = 90000;
      fill.direction = render::Vec3{-0.6, -0.6, 0.5}.normalized();
      v.addLight(fill);
    }
    const std::pair<render::Vec3, double> lights[] = {
        {{0.2, 0.4, 1}, 1.8}, {{-0.3, 0.5, -1}, 1.6}, {{1, 0.5, 0.2}, 1.2}, {{-0.6, -0.8, 0}, 0.6}, {{0, 1, 0}, 0.8}};
    for (const auto& [dir, factor] : lights) {
      render::LightDesc l;
      l.type = render::LightDesc::Type::point;
      l.position = centre + dir.normalized() * (1.1 * size);
      l.intensity = g * factor * 1'000'000 * size * size;
      l.falloff = 4 * size;
      l.direction = {0, 0, 0};
      l.innerCone = 0.39269908169872414;
      l.outerCone = 0.7853981633974483;
      v.addLight(l);
    }
  };
}

AnimalSceneController::AnimalSceneController(render::Viewer* viewer, const content::AnimalSpecies& species,
                                             const content::AnimalContent& content, Services services, QObject* parent)
    : QObject(parent), viewer_(viewer), species_(species), content_(&content), services_(std::move(services)) {}

AnimalSceneController* AnimalSceneController::create(render::Viewer* viewer, render::AssetId firstAsset,
                                                     const content::AnimalSpecies& species,
                                                     const content::AnimalContent& content, int initialPeel,
                                                     Services services, QObject* parent) {
  auto* c = new AnimalSceneController(viewer, species, content, std::move(services), parent);
  c->peelLevel_ = initialPeel;
  c->focus_ = fromVec(speciesCentre(species));
  c->distance_ = speciesSize(species) * 2.4;
  viewer->setLayerEnabled(baseLayer, true);
  for (int k = peelLayer1; k <= peelLayer3; ++k) viewer->setLayerEnabled(k, true);
  viewer->setLayerEnabled(hiddenLayer, false);
  c->setPeel(initialPeel);
  if (!species.systems.empty() && firstAsset) c->registerAsset(species.systems.front(), firstAsset);
  applyRenderProfile(*viewer, c->services_.profile,
                     animalLightRig(speciesSize(species), speciesCentre(species), c->services_.profile.tuning));
  return c;
}

std::vector<const content::AnimalSystem*> AnimalSceneController::systemsToLoad() const {
  std::vector<const content::AnimalSystem*> out;
  for (std::size_t i = 1; i < species_.systems.size(); ++i) out.push_back(&species_.systems[i]);
  static const QStringList order{QStringLiteral("muscular"), QStringLiteral("skeletal"), QStringLiteral("visceral")};
  std::stable_sort(out.begin(), out.end(), [](const content::AnimalSystem* a, const content::AnimalSystem* b) {
    return order.indexOf(a->slug) < order.indexOf(b->slug);
  });
  return out;
}

QFuture<void> AnimalSceneController::ensureLoaded() {
  if (!loadFuture_) loadFuture_ = load();
  return *loadFuture_;
}

QFuture<void> AnimalSceneController::load() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  const auto systems = systemsToLoad();
  setProgress(0.05);
  RenderIdleController::instance().hold();
  auto done = std::make_shared<std::size_t>(0);
  QPointer<AnimalSceneController> self(this);
  auto step = std::make_shared<std::function<void()>>();
  *step = [self, systems, done, promise, step]() {
    auto end = [promise, step](std::optional<QString> error) {
      RenderIdleController::instance().release();
      if (error) promise->setException(std::make_exception_ptr(std::runtime_error(error->toStdString())));
      promise->finish();
      *step = nullptr;  // breaks the cycle
    };
    if (!self) return end(QStringLiteral("the scene went away"));
    if (*done >= systems.size()) {
      self->setProgress(std::nullopt);
      return end(std::nullopt);
    }
    const content::AnimalSystem* s = systems[*done];
    auto it = self->systemLoads_.find(s->slug);
    if (it == self->systemLoads_.end()) it = self->systemLoads_.emplace(s->slug, self->loadSystemAsset(*s)).first;
    async::whenFinished(it->second, self, [self, systems, done, step, end](std::optional<QString> error) {
      if (!self) return end(QStringLiteral("the scene went away"));
      if (error) {
        self->setProgress(std::nullopt);
        return end(error);
      }
      ++*done;
      self->setProgress(double(*done) / double(systems.size()));
      if (*step) (*step)();
    });
  };
  (*step)();
  return result;
}

QFuture<void> AnimalSceneController::loadSystemAsset(const content::AnimalSystem& system) {
  if (!viewer_) return async::failed(QStringLiteral("no viewer"));
  const QString uri = services_.assetUri ? services_.assetUri(system.asset) : system.asset;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  QPointer<AnimalSceneController> self(this);
  const content::AnimalSystem copy = system;
  QFuture<render::AssetId> f = viewer_->loadAsset(uri, true);
  async::whenFinished(f, this, [self, f, copy, promise](std::optional<QString> error) {
    if (!error && self) {
      try {
        self->registerAsset(copy, f.result());
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    }
    if (!error && !self) error = QStringLiteral("the scene went away");
    if (error) promise->setException(std::make_exception_ptr(std::runtime_error(error->toStdString())));
    promise->finish();
  });
  return result;
}

void AnimalSceneController::registerAsset(const content::AnimalSystem& system, render::AssetId asset) {
  if (!viewer_) return;
  if (shadowsEnabled(services_.profile.tuning)) viewer_->setShadowCasting(asset, true, true);
  const std::optional<int> layer = animalSystemLayer(system.slug);
  for (render::Entity e : viewer_->entitiesOf(asset)) {
    const QString name = viewer_->nameOf(e);
    if (!content_->structureByMesh(name) || !viewer_->isRenderable(e)) continue;
    // A system outside the four layers keeps its meshes as loaded; they are not scene parts.
    if (!layer) {
      log::line(QStringLiteral("AnimalScene"), QStringLiteral("no layer for system ") + system.slug);
      return;
    }
    render::MaterialInstance* m = viewer_->materialOf(e);
    if (!m) throw std::runtime_error(("no material for " + name).toStdString());
    if (!entityOfMesh_.count(name)) order_.push_back(name);
    entityOfMesh_[name] = e;
    assetOfMesh_[name] = asset;
    meshOfEntity_[e] = name;
    systemOfMesh_[name] = system.slug;
    materialOfMesh_[name] = m;
    applyMeshLayer(name);
    if (auto it = colours_.find(name); it != colours_.end()) applyMeshColor(name, it->second);
  }
}

void AnimalSceneController::setProgress(std::optional<double> p) {
  if (p == loadProgress_) return;
  loadProgress_ = p;
  emit loadProgressChanged();
}

void AnimalSceneController::wake3s() { RenderIdleController::instance().wake(kSceneWakeUs); }

void AnimalSceneController::setPeel(int level) {
  wake3s();
  peelLevel_ = level;
  if (viewer_)
    for (int k = 1; k <= 3; ++k) viewer_->setLayerEnabled(k, level < k);
  notifyChanged();
}

void AnimalSceneController::setSideFilter(AnimalSide side) {
  wake3s();
  side_ = side;
  applyAllLayers();
  notifyChanged();
}

void AnimalSceneController::hideMeshes(const QStringList& names) {
  wake3s();
  for (const QString& n : names) {
    hidden_.insert(n);
    applyMeshLayer(n);
  }
}

void AnimalSceneController::showAll() {
  wake3s();
  const std::set<QString> was = std::exchange(hidden_, {});
  for (const QString& n : was) applyMeshLayer(n);
}

bool AnimalSceneController::meshShown(const QString& name) const {
  if (hidden_.count(name) || !animalSidePasses(side_, name)) return false;
  return !(services_.hidesNode && services_.hidesNode(name));
}

void AnimalSceneController::applyMeshLayer(const QString& name) {
  auto e = entityOfMesh_.find(name);
  if (e == entityOfMesh_.end() || !viewer_) return;
  const int layer = meshShown(name) ? animalSystemLayer(systemOfMesh_[name]).value_or(baseLayer) : int(hiddenLayer);
  auto it = layerOfMesh_.find(name);
  if (it != layerOfMesh_.end() && it->second == layer) return;
  layerOfMesh_[name] = layer;
  viewer_->setLayer(e->second, layer);
}

void AnimalSceneController::applyAllLayers() {
  for (const auto& [name, e] : entityOfMesh_) applyMeshLayer(name);
}

std::optional<int> AnimalSceneController::layerOfMesh(const QString& name) const {
  auto it = layerOfMesh_.find(name);
  if (it == layerOfMesh_.end()) return std::nullopt;
  return it->second;
}

bool AnimalSceneController::meshVisible(const QString& name) const {
  auto e = entityOfMesh_.find(name);
  return e != entityOfMesh_.end() && viewer_ && viewer_->layerEnabled(viewer_->layerOf(e->second));
}

QStringList AnimalSceneController::meshes() const { return QStringList(order_.begin(), order_.end()); }

void AnimalSceneController::applyMeshColor(const QString& name, const Rgba& c) {
  auto it = materialOfMesh_.find(name);
  if (it == materialOfMesh_.end() || !it->second) return;
  it->second->setFloat4(QStringLiteral("baseColorFactor"), c[0], c[1], c[2], c[3]);
}

std::optional<Rgba> AnimalSceneController::shownColor(const QString& name) const {
  auto it = materialOfMesh_.find(name);
  if (it == materialOfMesh_.end() || !it->second) return std::nullopt;
  const auto v = it->second->param(QStringLiteral("baseColorFactor"));
  if (!v) return std::nullopt;
  return Rgba{v->x(), v->y(), v->z(), v->w()};
}

void AnimalSceneController::applyColors(const ColourMap& colours) {
  wake3s();
  for (const auto& [name, c] : colours_) {
    if (colours.count(name)) continue;
    const content::AnimalStructure* s = content_->structureByMesh(name);
    if (!s) continue;
    try {
      applyMeshColor(name, structureColor(*s));
    } catch (const std::invalid_argument& e) {
      log::line(QStringLiteral("AnimalScene"), QString::fromUtf8(e.what()));
    }
  }
  for (const auto& [name, c] : colours) {
    auto it = colours_.find(name);
    if (it == colours_.end() || it->second != c) applyMeshColor(name, c);
  }
  colours_ = colours;
}

void AnimalSceneController::highlightMeshes(const QStringList& meshes) {
  ColourMap m;
  for (const QString& n : meshes) m[n] = kAmber;
  applyColors(m);
}

std::optional<WorldBox> AnimalSceneController::meshBounds(const QString& name) const {
  auto e = entityOfMesh_.find(name);
  if (e == entityOfMesh_.end() || !viewer_) return std::nullopt;
  const auto box = viewer_->localBox(e->second);
  if (!box) return std::nullopt;
  const render::Mat4 w = viewer_->worldTransform(e->second);
  WorldBox out{{1e30, 1e30, 1e30}, {-1e30, -1e30, -1e30}};
  for (int i = 0; i < 8; ++i) {
    const render::Vec3 h = box->halfExtent;
    const render::Vec3 corner = box->centre + render::Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    const render::Vec3 p = w.transformPoint(corner);
    out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
    out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
  }
  return out;
}

void AnimalSceneController::placeCamera(const render::Vec3& eye) {
  if (viewer_) viewer_->lookAt(eye, toVec(focus_), {0, 1, 0});
  if (onCameraMoved) onCameraMoved();
  notifyChanged();
}

void AnimalSceneController::frameMeshes(const QStringList& names, std::optional<double> minDistance) {
  wake3s();
  std::vector<WorldBox> boxes;
  for (const QString& n : names)
    if (auto b = meshBounds(n)) boxes.push_back(*b);
  const double size = speciesSize(species_);
  boxes = dropOutlierBoxes(boxes, size * 0.3);
  if (boxes.empty()) return;
  WorldBox u = boxes.front();
  for (const WorldBox& b : boxes) {
    u.min = {std::min(u.min.x, b.min.x), std::min(u.min.y, b.min.y), std::min(u.min.z, b.min.z)};
    u.max = {std::max(u.max.x, b.max.x), std::max(u.max.y, b.max.y), std::max(u.max.z, b.max.z)};
  }
  const render::Vec3 camera = viewer_ ? viewer_->cameraModelMatrix().translation() : toVec(focus_);
  const render::Vec3 dir = camera - toVec(focus_);
  distance_ = std::clamp((u.max - u.min).length() * 1.6, minDistance.value_or(size * 0.12), size * 2.4);
  focus_ = fromVec(u.centre());
  const render::Vec3 way = dir.length() < 1e-4 ? render::Vec3{-1, 0.1, 0} : dir.normalized();
  placeCamera(u.centre() + way * distance_);
}

void AnimalSceneController::setView(AnimalView3 view) {
  wake3s();
  view_ = view;
  placeCamera(toVec(focus_) + animalViewOffset(view, distance_));
}

void AnimalSceneController::resetView() {
  wake3s();
  focus_ = fromVec(speciesCentre(species_));
  distance_ = speciesSize(species_) * 2.4;
  setView(view_);
}

OrbitPose AnimalSceneController::pose() const {
  const render::Vec3 c = speciesCentre(species_);
  return poseLookingAt(c, c + animalViewOffset(view_, 2.4 * speciesSize(species_)));
}

void AnimalSceneController::setAnimator(OrbitAnimator* a) { animator_ = a; }
OrbitAnimator* AnimalSceneController::animator() const { return animator_; }

std::optional<QString> AnimalSceneController::meshOfEntity(render::Entity e) const {
  auto it = meshOfEntity_.find(e);
  if (it == meshOfEntity_.end()) return std::nullopt;
  return it->second;
}

void AnimalSceneController::pickMesh(QPointF point, double ratio, std::function<void(std::optional<QString>)> done) {
  wake3s();
  if (!viewer_) return done(std::nullopt);
  auto finished = std::make_shared<bool>(false);
  QPointer<AnimalSceneController> self(this);
  auto once = [finished, done, self](std::optional<render::Entity> e) {
    if (*finished) return;
    *finished = true;
    done(e && self ? self->meshOfEntity(*e) : std::nullopt);
  };
  QTimer::singleShot(PickTimeouts::instance().partMs, this, [once] { once(std::nullopt); });
  const QPoint px = pickPixel(point, ratio);
  viewer_->pick(px.x(), viewer_->viewportSize().height() - px.y(), [once](render::PickAnswer a) { once(a.entity); });
}

void AnimalSceneController::notifyChanged() {
  changes_.bump();
  RenderIdleController::instance().wake();
}

void AnimalSceneController::dispose() {
  disposed_ = true;
  onCameraMoved = nullptr;
  animator_ = nullptr;
}

}  // namespace veltrisa
