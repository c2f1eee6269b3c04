#include "app/viewer/atlas_viewer.h"

#include "app/shell/async.h"
#include "platform/log/log.h"
#include "app/shell/screen_registry.h"
#include "app/content/display_names.h"
#include "app/viewer/highlights.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"

namespace veltrisa {
QString AtlasViewerHost::selectPart(const QString& partId) {
  if (!controller_) return {};
  PartLooks* looks = PartLooks::of(controller_);
  if (selectedPart_ != partId) {
    selectedPart_ = partId;
    emit selectionChanged();
  }
  // A highlight material that cannot be read leaves the part as it is; the name still shows.
  try {
    if (partId.isEmpty()) {
      looks->applyColors({});
      return {};
    }
    looks->applyColors({{partId, kAmber}}, true);
  } catch (const std::exception& e) {
    log::line(QStringLiteral("AtlasViewer"), QStringLiteral("selection not shown: ") + QString::fromUtf8(e.what()));
  }
  if (partId.isEmpty()) return {};
  return partContentName(partId);
}

AtlasViewerEnvironment& AtlasViewerEnvironment::instance() {
  static auto* e = new AtlasViewerEnvironment();
  return *e;
}

AtlasViewerHost::AtlasViewerHost(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  gapTimer_.setSingleShot(true);
  connect(&gapTimer_, &QTimer::timeout, this, &AtlasViewerHost::checkGap);
  if (const auto& listen = AtlasViewerEnvironment::instance().services.profile.listenBackground)
    listen(this, [this] { emit backgroundColorChanged(); });
}

AtlasViewerHost::~AtlasViewerHost() { dispose(); }

ModelChoice AtlasViewerHost::modelChoice() const {
  ModelChoice c;
  c.whole = wholeBody_;
  if (!wholeBody_) c.limb = Limb(limb_);
  c.female = wholeBody_ ? female_ : female_ && Limb(limb_) == Limb::trunk;  // a region is female only for the trunk
  return c;
}

double AtlasViewerHost::startDistanceValue() const {
  return startDistance(wholeBody_, Limb(limb_), distanceOverride_ > 0 ? std::optional(distanceOverride_) : std::nullopt);
}

QColor AtlasViewerHost::backgroundColor() const {
  const auto& in = AtlasViewerEnvironment::instance().services.profile;
  return viewerBackgroundSrgb(in.darkBackground());
}

void AtlasViewerHost::componentComplete() {
  QQuickItem::componentComplete();
  checkGap();
}

void AtlasViewerHost::checkGap() {
  if (disposed_ || viewerAllowed_) return;
  // A new view keeps its distance from the last one torn down.
  const qint64 wait = ScreenRegistry::instance().minDisplayRemaining().count();
  if (wait > 0) {
    gapTimer_.start(int(wait));
    return;
  }
  viewerAllowed_ = true;
  emit viewerAllowedChanged();
  startView();
}

void AtlasViewerHost::startView() {
  if (!viewerAllowed_ || createdOnce_ || disposed_) return;
  createdOnce_ = true;
  heldForLoad_ = true;
  RenderIdleController::instance().hold();
  const auto& env = AtlasViewerEnvironment::instance();
  const bool hd = hdEnabled(env.services.profile.tuning);
  render::ViewerOptions o;
  o.key = QStringLiteral("atlas-viewer-%1").arg(quintptr(this), 0, 16);
  o.initialModel = bundleFile(QStringLiteral("assets/env/stub.glb"));
  o.warmUpModel = bundleFile(QStringLiteral("assets/env/warmup.glb"));
  o.clearColor = viewerBackgroundColor(env.services.profile.darkBackground(), hd);
  o.placeholderColor = backgroundColor();
  o.eye = {0, 0.05, startDistanceValue()};
  o.target = {0, 0, 0};
  QPointer<AtlasViewerHost> self(this);
  o.onCreated = [self](render::Viewer* v) {
    if (self) self->onViewerCreated(v);
  };
  viewer_ = render::Viewer::create(this, o, this);
}

void AtlasViewerHost::onViewerCreated(render::Viewer* v) {
  const auto& env = AtlasViewerEnvironment::instance();
  if (disposed_ || !env.catalog) {
    releaseLoadHold();
    return;
  }
  controller_ = ModelController::create(v, env.catalog, modelChoice(), sideFilter_, visibleSystems_, env.services, this);
  controller_->setDistance(startDistanceValue());
  controller_->setViewDirection(ViewDir(viewDir_));
  // The orbit camera shares the controller's focus; the controller's own camera moves sync it.
  const FocusBox box = focusBoxFor(wholeBody_, Limb(limb_));
  OrbitHooks hooks = OrbitHooks::forViewer(v);
  QPointer<ModelController> c(controller_);
  hooks.onChange = [c] {
    if (c) c->requestFrame();
  };
  hooks.pivotLookup = [c, v](QPointF p, std::function<void(std::optional<render::Vec3>)> done) {
    const double ratio = renderPixelRatio(v->devicePixelRatio(), AtlasViewerEnvironment::instance().services.profile.lowPower());
    pickWorldPoint(c, p, ratio, std::move(done));
  };
  animator_ = new OrbitAnimator(&controller_->focus(), box.min, box.max, 0.35, 2 * startDistanceValue(), std::move(hooks), 0.1, this);
  animator_->setViewportSize(size());
  animator_->refreshProjectionScale();
  animator_->syncFromCamera();
  animator_->setHomePose(animator_->pose());
  controller_->setAnimator(animator_);
  QPointer<OrbitAnimator> a(animator_);
  controller_->onCameraMoved = [a] {
    if (a) a->syncFromCamera();
  };
  memoryPressure_ = connect(&memoryPressureCounter(), &ChangeCounter::changed, controller_, [c] {
    if (c) c->releaseAll();
  });
  emit readyChanged();
  if (!active_) controller_->setRendering(false);
  if (onCreated) onCreated(controller_);
  emit created();
  QPointer<AtlasViewerHost> self(this);
  async::whenFinished(controller_->loadVisibleParts(), this, [self](std::optional<QString>) {
    if (self) self->releaseLoadHold();
  });
}

void AtlasViewerHost::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  if (controller_) controller_->setRendering(on);
  emit activeChanged();
}

void AtlasViewerHost::releaseLoadHold() {
  if (!heldForLoad_) return;
  heldForLoad_ = false;
  RenderIdleController::instance().release();
}

void AtlasViewerHost::dispose() {
  if (disposed_) return;
  disposed_ = true;
  emit releasing();
  gapTimer_.stop();
  if (viewer_) forgetViewerCaches(viewer_);
  if (createdOnce_) ScreenRegistry::instance().stampViewerRelease();
  releaseLoadHold();
  disconnect(memoryPressure_);
  if (animator_) animator_->dispose();
  if (controller_) {
    controller_->onCameraMoved = nullptr;
    controller_->setAnimator(nullptr);
    controller_->dispose();
  }
  if (viewer_) viewer_->teardown();
}

}  // namespace veltrisa
