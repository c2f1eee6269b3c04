#include "app/viewer/animal_viewer.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>
#include <cmath>

#include "app/content/animal_content.h"
#include "app/shell/async.h"
#include "app/shell/screen_registry.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "app/viewer/rendering_profile.h"
#include "app/userdata/body_sex_store.h"
#include "platform/log/log.h"

namespace veltrisa {

AnimalViewerEnvironment& AnimalViewerEnvironment::instance() {
  static auto* e = [] {
    auto* env = new AnimalViewerEnvironment();
    env->services.assetUri = [](const QString& p) { return bundleFile(p); };
    return env;
  }();
  return *e;
}

AnimalViewerHost::AnimalViewerHost(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  setAcceptedMouseButtons(Qt::AllButtons);
  gapTimer_.setSingleShot(true);
  connect(&gapTimer_, &QTimer::timeout, this, &AnimalViewerHost::checkGap);
  clock_.start();
}

AnimalViewerHost::~AnimalViewerHost() { dispose(); }

void AnimalViewerHost::setSpeciesId(const QString& id) {
  if (id == speciesId_) return;
  // The view is made for one species; a screen that switches makes a new view.
  if (createdOnce_) {
    // The view is going: the screen makes a new one for the other species.
    dispose();
    return;
  }
  speciesId_ = id;
  emit speciesIdChanged();
}

QColor AnimalViewerHost::backgroundColor() const {
  return viewerBackgroundSrgb(AnimalViewerEnvironment::instance().services.profile.darkBackground());
}

double AnimalViewerHost::pixelRatio() const {
  const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  return renderPixelRatio(dpr, AnimalViewerEnvironment::instance().services.profile.lowPower());
}

qint64 AnimalViewerHost::now() const { return nowMs ? nowMs() : clock_.elapsed(); }

void AnimalViewerHost::componentComplete() {
  QQuickItem::componentComplete();
  checkGap();
}

void AnimalViewerHost::checkGap() {
  if (disposed_ || viewerAllowed_) return;
  const qint64 wait = ScreenRegistry::instance().minDisplayRemaining().count();
  if (wait > 0) {
    gapTimer_.start(int(wait));
    return;
  }
  viewerAllowed_ = true;
  emit viewerAllowedChanged();
  startView();
}

void AnimalViewerHost::startView() {
  if (!viewerAllowed_ || createdOnce_ || disposed_) return;
  const content::AnimalContent* content = content::AnimalContent::loaded();
  const content::AnimalSpecies* species = content ? content->speciesById(speciesId_) : nullptr;
  if (!species || species->systems.empty()) {
    if (!speciesId_.isEmpty()) emit loadFailed(QStringLiteral("no species ") + speciesId_);
    return;
  }
  createdOnce_ = true;
  heldForLoad_ = true;
  RenderIdleController::instance().hold();
  const auto& in = AnimalViewerEnvironment::instance().services.profile;
  render::ViewerOptions o;
  o.key = QStringLiteral("animal-viewer-%1").arg(quintptr(this), 0, 16);
  o.clearColor = viewerBackgroundColor(in.darkBackground(), hdEnabled(in.tuning));
  o.placeholderColor = backgroundColor();
  const render::Vec3 c = speciesCentre(*species);
  o.eye = c + render::Vec3{-2.4 * speciesSize(*species), 0.1, 0};
  o.target = c;
  QPointer<AnimalViewerHost> self(this);
  o.onCreated = [self](render::Viewer* v) {
    if (self) self->onViewerCreated(v);
  };
  viewer_ = render::Viewer::create(this, o, this);
  // School mode shows and hides nodes at once.
  schoolMode_ = connect(&SchoolModeStore::instance(), &SchoolModeStore::changed, this, [self] {
    if (self && self->scene_) self->scene_->applyAllLayers();
  });
}

void AnimalViewerHost::onViewerCreated(render::Viewer* v) {
  const content::AnimalContent* content = content::AnimalContent::loaded();
  const content::AnimalSpecies* species = content ? content->speciesById(speciesId_) : nullptr;
  if (disposed_ || !species) return releaseLoadHold();
  const auto& services = AnimalViewerEnvironment::instance().services;
  const QString uri = services.assetUri ? services.assetUri(species->systems.front().asset) : species->systems.front().asset;
  QPointer<AnimalViewerHost> self(this);
  QPointer<render::Viewer> viewer(v);
  QFuture<render::AssetId> first = v->loadAsset(uri, true);
  async::whenFinished(first, this, [self, viewer, first](std::optional<QString> error) {
    if (!self) return;
    if (error || !viewer) {
      const QString why = error.value_or(QStringLiteral("the view went away"));
      log::line(QStringLiteral("AnimalViewer"), QStringLiteral("first model not loaded: ") + why);
      self->releaseLoadHold();
      emit self->loadFailed(why);
      return;
    }
    self->sceneCreated(viewer, first.result());
  });
}

void AnimalViewerHost::sceneCreated(render::Viewer* v, render::AssetId first) {
  const content::AnimalContent* content = content::AnimalContent::loaded();
  const content::AnimalSpecies* species = content ? content->speciesById(speciesId_) : nullptr;
  if (disposed_ || !species) return releaseLoadHold();
  AnimalSceneController::Services services = AnimalViewerEnvironment::instance().services;
  if (!services.hidesNode)
    services.hidesNode = [](const QString& n) { return SchoolModeStore::instance().hidesAnimalNode(n); };
  try {
    scene_ = AnimalSceneController::create(v, first, *species, *content, initialPeel_, services, this);
  } catch (const std::exception& e) {
    log::line(QStringLiteral("AnimalViewer"), QStringLiteral("scene not built: ") + QString::fromUtf8(e.what()));
    releaseLoadHold();
    emit loadFailed(QString::fromUtf8(e.what()));
    return;
  }
  scene_->setView(firstViewOf(*species));
  const double extent = speciesSize(*species);
  const double margin = 0.1 * extent;
  OrbitHooks hooks = OrbitHooks::forViewer(v);
  QPointer<AnimalSceneController> sc(scene_);
  QPointer<render::Viewer> viewer(v);
  hooks.onChange = [sc, viewer] {
    if (sc) sc->notifyChanged();
    if (viewer) updateCameraLight(*viewer);
  };
  const render::Vec3 boxMin{species->boundsMin[0] - margin, species->boundsMin[1] - margin, species->boundsMin[2] - margin};
  const render::Vec3 boxMax{species->boundsMax[0] + margin, species->boundsMax[1] + margin, species->boundsMax[2] + margin};
  animator_ = new OrbitAnimator(&scene_->focus(), boxMin, boxMax, 0.12 * extent, 4.8 * extent, std::move(hooks), margin, this);
  animator_->setViewportSize(size());
  animator_->refreshProjectionScale();
  animator_->syncFromCamera();
  animator_->setHomePose(scene_->pose());
  scene_->setAnimator(animator_);
  QPointer<OrbitAnimator> a(animator_);
  scene_->onCameraMoved = [viewer, a] {
    if (viewer) updateCameraLight(*viewer);
    if (a) a->syncFromCamera();
  };
  connect(scene_, &AnimalSceneController::loadProgressChanged, this, &AnimalViewerHost::loadProgressChanged);
  emit readyChanged();
  emit sceneReady();
  QPointer<AnimalViewerHost> self(this);
  async::whenFinished(scene_->ensureLoaded(), this, [self](std::optional<QString> error) {
    if (!self) return;
    self->releaseLoadHold();
    if (error) {
      log::line(QStringLiteral("AnimalViewer"), QStringLiteral("systems not loaded: ") + *error);
      emit self->loadFailed(*error);
    }
  });
}

void AnimalViewerHost::releaseLoadHold() {
  if (!heldForLoad_) return;
  heldForLoad_ = false;
  RenderIdleController::instance().release();
}

void AnimalViewerHost::dispose() {
  if (disposed_) return;
  disposed_ = true;
  gapTimer_.stop();
  disconnect(schoolMode_);
  if (viewer_) forgetViewerCaches(viewer_);
  if (createdOnce_) ScreenRegistry::instance().stampViewerRelease();
  releaseLoadHold();
  if (animator_) animator_->dispose();
  if (scene_) scene_->dispose();
  if (viewer_) viewer_->teardown();
}

void AnimalViewerHost::geometryChange(const QRectF& n, const QRectF& o) {
  QQuickItem::geometryChange(n, o);
  if (animator_) animator_->setViewportSize(n.size());
}

void AnimalViewerHost::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // Taken out of the window (its loader let it go): the view goes now, not at the deferred
  // deletion, so that the next view starts after the gap.
  if (change == ItemSceneChange && !value.window && createdOnce_) dispose();
}

// --- pointer input ---

void AnimalViewerHost::notifyLater() {
  if (scene_) scene_->notifyChanged();
  QPointer<AnimalViewerHost> self(this);
  for (int ms : {150, 400})
    QTimer::singleShot(ms, this, [self] {
      if (self && self->scene_ && !self->disposed_) self->scene_->notifyChanged();
    });
}

void AnimalViewerHost::mousePressEvent(QMouseEvent* e) {
  if (e->buttons() == Qt::LeftButton) {
    down_ = e->position();
    downMs_ = now();
  } else {
    down_.reset();
  }
  last_ = e->position();
  dragging_ = false;
  if (animator_) animator_->stop();
  e->accept();
}

void AnimalViewerHost::mouseMoveEvent(QMouseEvent* e) {
  const QPointF delta = e->position() - last_;
  last_ = e->position();
  if (down_ && (e->position() - *down_).manhattanLength() >= PressRules::kTapSlop) dragging_ = true;
  if (animator_) {
    if (e->buttons() & Qt::LeftButton) animator_->rotateBy(delta);
    else if (e->buttons() & (Qt::RightButton | Qt::MiddleButton)) animator_->panBy(delta);
  }
  if (scene_) scene_->notifyChanged();
  e->accept();
}

void AnimalViewerHost::mouseReleaseEvent(QMouseEvent* e) {
  notifyLater();
  e->accept();
  if (!down_) return;
  const QPointF at = *down_;
  down_.reset();
  const QPointF d = e->position() - at;
  if (dragging_ || std::hypot(d.x(), d.y()) >= PressRules::kTapSlop || now() - downMs_ >= PressRules::kTapMaxMs) return;
  if (focusOnDoubleTap_ && taps_.isDoubleTap(e->position(), now())) {
    focusAt(e->position());
    return;
  }
  tapAt(e->position());
}

void AnimalViewerHost::wheelEvent(QWheelEvent* e) {
  if (animator_) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) animator_->zoomAt(e->position(), std::pow(1.12, steps));
  }
  if (scene_) scene_->notifyChanged();
  e->accept();
}

void AnimalViewerHost::tapAt(QPointF p) {
  if (!scene_) return;
  QPointer<AnimalViewerHost> self(this);
  scene_->pickMesh(p, pixelRatio(), [self](std::optional<QString> mesh) {
    if (self && !self->disposed_) emit self->partTapped(mesh.value_or(QString()));
  });
}

void AnimalViewerHost::focusAt(QPointF p) {
  if (!scene_ || !animator_) return;
  QPointer<AnimalViewerHost> self(this);
  scene_->pickMesh(p, pixelRatio(), [self](std::optional<QString> mesh) {
    if (!self || !self->scene_ || !self->animator_) return;
    std::optional<WorldBox> box = mesh ? self->scene_->meshBounds(*mesh) : std::nullopt;
    if (!box) {
      self->scene_->setDistance(2.4 * speciesSize(self->scene_->species()));
      self->animator_->animateTo(self->scene_->pose());
      return;
    }
    self->animator_->animateTo(self->animator_->framingPose(box->min, box->max));
  });
}

}  // namespace veltrisa
