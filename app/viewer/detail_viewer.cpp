#include "app/viewer/detail_viewer.h"

#include <QDateTime>
#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <cmath>

#include "app/shell/screen_registry.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "app/viewer/rendering_profile.h"
#include "platform/log/log.h"

namespace veltrisa {

DetailViewerEnvironment& DetailViewerEnvironment::instance() {
  static auto* e = [] {
    auto* env = new DetailViewerEnvironment();
    env->assetUri = [](const QString& path) {
      const auto& assets = AtlasViewerEnvironment::instance().services.assets;
      return assets.assetUri ? assets.assetUri(path) : bundleFile(path);
    };
    return env;
  }();
  return *e;
}

DetailSceneServices DetailViewerEnvironment::currentServices() {
  if (const auto& s = instance().services) return *s;
  DetailSceneServices s;
  const auto& human = AtlasViewerEnvironment::instance().services;
  s.profile = human.profile;
  s.hidesNode = human.hidesScenePart;
  s.wake = [](int ms) { RenderIdleController::instance().wake(qint64(ms) * 1000); };
  return s;
}

DetailViewerHost::DetailViewerHost(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  setAcceptedMouseButtons(Qt::AllButtons);
  gapTimer_.setSingleShot(true);
  connect(&gapTimer_, &QTimer::timeout, this, &DetailViewerHost::checkGap);
  if (const auto listen = DetailViewerEnvironment::currentServices().profile.listenBackground)
    listen(this, [this] { emit backgroundColorChanged(); });
}

DetailViewerHost::~DetailViewerHost() { dispose(); }

void DetailViewerHost::setModelId(const QString& id) {
  // One model per view: the screen makes a new view for another model.
  if (createdOnce_ || id == modelId_) return;
  modelId_ = id;
  emit modelIdChanged();
  if (isComponentComplete()) checkGap();
}

QColor DetailViewerHost::backgroundColor() const {
  return viewerBackgroundSrgb(DetailViewerEnvironment::currentServices().profile.darkBackground());
}

void DetailViewerHost::componentComplete() {
  QQuickItem::componentComplete();
  checkGap();
}

void DetailViewerHost::geometryChange(const QRectF& n, const QRectF& o) {
  QQuickItem::geometryChange(n, o);
  if (animator_) animator_->setViewportSize(n.size());
}

void DetailViewerHost::checkGap() {
  if (disposed_ || viewerAllowed_ || modelId_.isEmpty()) return;
  const qint64 wait = ScreenRegistry::instance().minDisplayRemaining().count();
  if (wait > 0) {
    gapTimer_.start(int(wait));
    return;
  }
  viewerAllowed_ = true;
  emit viewerAllowedChanged();
  startView();
}

void DetailViewerHost::startView() {
  if (createdOnce_ || disposed_) return;
  const content::DetailCatalog* catalog = content::DetailCatalog::instance();
  model_ = catalog ? catalog->modelById(modelId_) : nullptr;
  if (!model_) {
    failed_ = true;
    emit readyChanged();
    return;
  }
  createdOnce_ = true;
  heldForLoad_ = true;
  RenderIdleController::instance().hold();
  const DetailSceneServices services = DetailViewerEnvironment::currentServices();
  const bool dark = services.profile.darkBackground();
  render::ViewerOptions o;
  o.key = QStringLiteral("detail-viewer-") + modelId_;
  o.initialModel = bundleFile(QStringLiteral("assets/env/stub.glb"));
  o.warmUpModel = bundleFile(QStringLiteral("assets/env/warmup.glb"));
  o.clearColor = viewerBackgroundColor(dark, hdEnabled(services.profile.tuning));
  o.placeholderColor = backgroundColor();
  const double s = model_->sceneScale();
  o.target = {model_->focus[0] * s, model_->focus[1] * s, model_->focus[2] * s};
  o.eye = o.target + render::Vec3{0, 0.2, DetailSceneController::kStartDistance};
  QPointer<DetailViewerHost> self(this);
  o.onCreated = [self](render::Viewer* v) {
    if (self) self->onViewerCreated(v);
  };
  viewer_ = render::Viewer::create(this, o, this);
}

void DetailViewerHost::onViewerCreated(render::Viewer* v) {
  if (disposed_ || !model_) return releaseLoadHold();
  QPointer<DetailViewerHost> self(this);
  const QString uri = DetailViewerEnvironment::instance().assetUri(model_->asset);
  v->loadAsset(uri, true)
      .then(this,
            [self](render::AssetId a) {
              if (self) self->onAssetLoaded(a);
            })
      .onFailed(this, [self, uri](const std::exception& e) {
        log::line(QStringLiteral("DetailViewer"), QStringLiteral("model not loaded: ") + uri + QStringLiteral(" ") +
                                                       QString::fromUtf8(e.what()));
        if (!self) return;
        self->failed_ = true;
        emit self->readyChanged();
        self->releaseLoadHold();
      });
}

void DetailViewerHost::onAssetLoaded(render::AssetId asset) {
  if (disposed_ || !viewer_) return releaseLoadHold();
  render::Viewer* v = viewer_;
  scene_ = DetailSceneController::create(v, asset, model_, DetailViewerEnvironment::currentServices(), this);
  scene_->setView(DetailViewDir::anterior);
  const auto box = scene_->orbitBox();
  OrbitHooks hooks = OrbitHooks::forViewer(v);
  QPointer<DetailViewerHost> self(this);
  hooks.onChange = [self] {
    if (!self) return;
    RenderIdleController::instance().wake();
    if (self->viewer_) updateCameraLight(*self->viewer_);
    emit self->cameraMoved();
  };
  animator_ = new OrbitAnimator(&scene_->target(), box.min, box.max, kMinRadius, kMaxRadius, std::move(hooks), 0.1, this);
  animator_->setViewportSize(size());
  animator_->refreshProjectionScale();
  animator_->syncFromCamera();
  animator_->setHomePose(scene_->pose());
  scene_->setAnimator(animator_);
  QPointer<OrbitAnimator> a(animator_);
  scene_->onCameraSet = [self, a] {
    if (!self) return;
    if (self->viewer_) updateCameraLight(*self->viewer_);
    if (a) a->syncFromCamera();
    emit self->cameraMoved();
  };
  emit readyChanged();
  emit sceneReady(scene_);
  releaseLoadHold();
}

void DetailViewerHost::releaseLoadHold() {
  if (!heldForLoad_) return;
  heldForLoad_ = false;
  RenderIdleController::instance().release();
}

void DetailViewerHost::dispose() {
  if (disposed_) return;
  disposed_ = true;
  gapTimer_.stop();
  if (viewer_) forgetViewerCaches(viewer_);
  if (scene_) {
    scene_->onCameraSet = nullptr;
    scene_->dispose();
  }
  if (createdOnce_) ScreenRegistry::instance().stampViewerRelease();
  releaseLoadHold();
  if (animator_) animator_->dispose();
  if (scene_) scene_->setAnimator(nullptr);
  if (viewer_) viewer_->teardown();
}

// --- pointer ---

double DetailViewerHost::pixelRatio() const {
  const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  return renderPixelRatio(dpr, AtlasViewerEnvironment::instance().services.profile.lowPower());
}

qint64 DetailViewerHost::now() const { return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch(); }

void DetailViewerHost::keepAwake() { RenderIdleController::instance().wake(); }

void DetailViewerHost::followLight(bool afterRelease) {
  auto light = [self = QPointer<DetailViewerHost>(this)] {
    if (self && self->viewer_ && !self->disposed_) updateCameraLight(*self->viewer_);
  };
  light();
  if (afterRelease)
    for (int ms : {150, 400, 900}) QTimer::singleShot(ms, this, light);
}

void DetailViewerHost::mousePressEvent(QMouseEvent* e) {
  e->accept();
  const Qt::MouseButtons b = e->buttons();
  const bool primaryOnly = b == Qt::LeftButton;
  rules_.down(e->position(), now(), true, primaryOnly, false);
  if (b == Qt::RightButton)
    panning_ = true;
  else if (!primaryOnly)
    return;
  else
    panning_ = bool(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
  dragging_ = true;
  last_ = e->position();
  if (animator_) {
    animator_->setViewportSize(size());
    animator_->stop();
    animator_->refreshProjectionScale();
  }
}

void DetailViewerHost::mouseMoveEvent(QMouseEvent* e) {
  rules_.move(e->position());
  keepAwake();
  if (!dragging_ || !animator_) return;
  const QPointF d = e->position() - last_;
  last_ = e->position();
  if (panning_)
    animator_->panBy(d);
  else
    animator_->rotateBy(d * (window() ? window()->effectiveDevicePixelRatio() : 1.0));
  followLight(false);
}

void DetailViewerHost::mouseReleaseEvent(QMouseEvent* e) {
  keepAwake();
  if (e->buttons() == Qt::NoButton) dragging_ = false;
  const TapAction act = rules_.up(e->position(), now());
  if (act == TapAction::doubleTap)
    onDoubleTap(e->position());
  else if (act == TapAction::tap)
    onTap(e->position());
  followLight(true);
}

void DetailViewerHost::mouseUngrabEvent() {
  dragging_ = false;
  rules_.cancel();
}

void DetailViewerHost::wheelEvent(QWheelEvent* e) {
  e->accept();
  keepAwake();
  if (!animator_) return;
  animator_->setViewportSize(size());
  // Only the classic scheme here: the wheel zooms, a trackpad's two fingers pan.
  const bool trackpad = e->phase() != Qt::NoScrollPhase || !e->pixelDelta().isNull();
  if (trackpad) {
    if (e->phase() == Qt::ScrollBegin) animator_->refreshProjectionScale();
    if (!e->pixelDelta().isNull()) animator_->panBy(e->pixelDelta());
  } else if (e->angleDelta().y() != 0) {
    const double scroll = -e->angleDelta().y() / 1.2;
    animator_->zoomAt(e->position(), std::exp(-scroll * 0.004));
  }
  followLight(false);
}

bool DetailViewerHost::event(QEvent* e) {
  if (e->type() == QEvent::NativeGesture && animator_) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    keepAwake();
    if (g->gestureType() == Qt::BeginNativeGesture) {
      lastScale_ = 1;
      animator_->refreshProjectionScale();
    } else if (g->gestureType() == Qt::ZoomNativeGesture) {
      const double scale = lastScale_ * (1 + g->value());
      if (scale > 0 && lastScale_ > 0 && scale != lastScale_) {
        animator_->zoomAt(g->position(), scale / lastScale_);
        lastScale_ = scale;
      }
    }
    followLight(false);
    return true;
  }
  return QQuickItem::event(e);
}

void DetailViewerHost::onTap(QPointF p) {
  if (!scene_) return;
  QPointer<DetailViewerHost> self(this);
  scene_->pickNode(p, pixelRatio(), [self](QString node) {
    if (self && !self->disposed_) emit self->nodeTapped(node);
  });
}

void DetailViewerHost::onDoubleTap(QPointF p) {
  if (!scene_) return;
  QPointer<DetailViewerHost> self(this);
  scene_->pickNode(p, pixelRatio(), [self](QString node) {
    if (!self || self->disposed_ || !self->scene_ || !self->animator_) return;
    DetailSceneController* s = self->scene_;
    const auto box = node.isEmpty() ? std::nullopt : s->worldBounds({node});
    if (box) {
      self->animator_->animateTo(self->animator_->framingPose(box->min, box->max));
    } else {
      self->animator_->animateTo(s->pose());
    }
  });
}

}  // namespace veltrisa
