#include "app/viewer/pointer_actions.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <cmath>
#include <memory>

#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"

namespace veltrisa {

using render::Vec3;

PickTimeouts& PickTimeouts::instance() {
  static PickTimeouts t;
  return t;
}

QPoint pickPixel(QPointF p, double ratio) {
  return {int(std::lround(p.x() * ratio)), int(std::lround(p.y() * ratio))};
}

std::optional<Vec3> unprojectScreenPoint(const render::Mat4& pv, double x, double y, double depth, double w, double h) {
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  const auto inv = pv.inverted();
  if (!inv) return std::nullopt;
  const render::Vec4 r = *inv * render::Vec4{2 * x / w - 1, 1 - 2 * y / h, 2 * depth - 1, 1};
  if (!(std::abs(r.w) >= 1e-9)) return std::nullopt;
  const Vec3 p{r.x / r.w, r.y / r.w, r.z / r.w};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

bool isInsideBox(const Vec3& p, const Vec3& lo, const Vec3& hi) {
  constexpr double t = 0.01;
  return p.x >= lo.x - t && p.x <= hi.x + t && p.y >= lo.y - t && p.y <= hi.y + t && p.z >= lo.z - t && p.z <= hi.z + t;
}

void requestPick(ModelController* c, QPointF position, double ratio, int timeoutMs,
                 std::function<void(std::optional<render::PickAnswer>)> done) {
  RenderIdleController::instance().wake();
  render::Viewer* v = c ? c->viewer() : nullptr;
  if (!v) return done(std::nullopt);
  auto finished = std::make_shared<bool>(false);
  auto once = [finished, done](std::optional<render::PickAnswer> a) {
    if (*finished) return;
    *finished = true;
    done(a);
  };
  const QPoint px = pickPixel(position, ratio);
  // The time-out decides even when the controller goes first (a view being torn down never
  // answers); the callers check that their controller still exists.
  QTimer::singleShot(timeoutMs, [once] { once(std::nullopt); });
  c->requestFrame();
  v->pick(px.x(), v->viewportSize().height() - px.y(), [once](render::PickAnswer a) { once(a); });
}

QFuture<PickResult> pick(ModelController* c, QPointF position, double ratio) {
  auto promise = std::make_shared<QPromise<PickResult>>();
  promise->start();
  QPointer<ModelController> guard(c);
  requestPick(c, position, ratio, PickTimeouts::instance().partMs, [promise, guard](std::optional<render::PickAnswer> a) {
    PickResult r;
    if (a && guard) {
      if (const ScenePart* p = guard->partOfEntity(a->entity)) r.part = p->id;
      if (auto* att = guard->findChild<AttachmentOverlays*>(QString(), Qt::FindDirectChildrenOnly))
        if (const MuscleAttachment* m = att->attachmentOf(a->entity)) r.patch = *m;
    }
    promise->addResult(r);
    promise->finish();
  });
  return promise->future();
}

std::optional<HitResult> hitOfAnswer(ModelController* c, const render::PickAnswer& a) {
  const ScenePart* part = c ? c->partOfEntity(a.entity) : nullptr;
  if (!part) return std::nullopt;
  const auto bounds = c->partBounds(part->id);
  std::optional<Vec3> point;
  if (render::Viewer* v = c->viewer()) {
    const QSize s = v->viewportSize();
    point = unprojectScreenPoint(c->viewProjection(), a.x, a.y, a.depth, s.width(), s.height());
  }
  if (point && (!bounds || isInsideBox(*point, bounds->min, bounds->max))) return HitResult{true, part->id, *point};
  if (bounds) return HitResult{false, part->id, bounds->centre};
  return std::nullopt;
}

QFuture<std::optional<HitResult>> hitPoint(ModelController* c, QPointF position, double ratio) {
  auto promise = std::make_shared<QPromise<std::optional<HitResult>>>();
  promise->start();
  QPointer<ModelController> guard(c);
  requestPick(c, position, ratio, PickTimeouts::instance().partMs, [promise, guard](std::optional<render::PickAnswer> a) {
    promise->addResult(a && guard ? hitOfAnswer(guard, *a) : std::nullopt);
    promise->finish();
  });
  return promise->future();
}

QFuture<void> focusAt(ModelController* c, QPointF position, double ratio) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  if (!c) {
    promise->finish();
    return promise->future();
  }
  QPointer<ModelController> guard(c);
  auto f = pick(c, position, ratio);
  f.then(c, [promise, guard](PickResult r) {
     if (guard) {
       if (r.part)
         focusPart(guard, *r.part);
       else
         animateToView(guard);
     }
     promise->finish();
   }).onFailed([promise] { promise->finish(); });
  return promise->future();
}

void pickWorldPoint(ModelController* c, QPointF position, double ratio, std::function<void(std::optional<Vec3>)> done) {
  RenderIdleController::instance().wake();
  if (!c || !c->viewer() || c->viewer()->viewportSize().isEmpty()) return done(std::nullopt);
  QPointer<ModelController> guard(c);
  // The answer's depth belongs to the frame that answered it, so it is unprojected with the
  // camera of that moment (a pinch may have moved the camera since the request).
  requestPick(c, position, ratio, PickTimeouts::instance().pivotMs, [guard, done](std::optional<render::PickAnswer> a) {
    if (!a || !guard || !guard->partOfEntity(a->entity) || !guard->viewer()) return done(std::nullopt);
    const QSize s = guard->viewer()->viewportSize();
    done(unprojectScreenPoint(guard->viewProjection(), a->x, a->y, a->depth, s.width(), s.height()));
  });
}

// --- camera operations ---

namespace {
void place(ModelController* c, const Vec3& eye) {
  if (render::Viewer* v = c->viewer()) v->lookAt(eye, toVec(c->focus()));
}
void syncAndFrame(ModelController* c) {
  if (c->onCameraMoved) c->onCameraMoved();
  c->requestFrame();
}
QFuture<void> done() {
  QPromise<void> p;
  p.start();
  p.finish();
  return p.future();
}
}  // namespace

CameraState cameraState(ModelController* c) {
  if (!c) return {};
  const Vec3 f = toVec(c->focus());
  return {c->cameraPosition() - f, f};
}

void faceTowards(ModelController* c, const Vec3& point) {
  if (!c) return;
  if (c->choice().whole) c->focus().y = std::clamp(point.y, -0.9, 0.9);
  Vec3 dir = point - toVec(c->focus());
  dir.y = 0;
  dir = dir.length() >= 0.001 ? dir.normalized() : Vec3{0, 0, 1};
  place(c, toVec(c->focus()) + dir * c->distance() + Vec3{0, 0.05, 0});
  syncAndFrame(c);
}

void lookFrom(ModelController* c, const Vec3& focus, const Vec3& offset) {
  if (!c) return;
  c->focus() = fromVec(focus);
  place(c, focus + offset);
  syncAndFrame(c);
}

void setFocusHeight(ModelController* c, double y) {
  if (!c) return;
  const double limit = c->choice().whole ? 0.9 : 0.35;
  y = std::clamp(y, -limit, limit);
  const double diff = y - c->focus().y;
  if (std::abs(diff) < 1e-5) return;
  c->focus().y = y;
  place(c, c->cameraPosition() + Vec3{0, diff, 0});
  c->requestFrame();
}

QFuture<void> animateToView(ModelController* c, std::optional<ViewDir> dir) {
  if (!c) return done();
  const ViewDir d = dir.value_or(c->viewDirection());
  OrbitAnimator* a = c->animator();
  if (!a) {
    c->focus() = c->poseForView(d).focus;
    c->setViewDirection(d);
    return done();
  }
  if (dir) c->rememberViewDirection(*dir);
  return a->animateTo(c->poseForView(d));
}

QFuture<void> focusPart(ModelController* c, const QString& partId) {
  if (!c) return done();
  OrbitAnimator* a = c->animator();
  const auto b = c->partBounds(partId);
  if (!a || !b) return done();
  return a->animateTo(a->framingPose(b->min, b->max));
}

}  // namespace veltrisa
