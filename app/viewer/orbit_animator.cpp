/*
 * Holds a camera pose (focus, azimuth, elevation, radius) and turns gestures and eased moves into
 * camera placements made through the hooks. A gesture that moves the camera first stops a running
 * move, then changes the pose and calls markDirty(), whose loop passes eye and focus to setCamera,
 * one placement at a time, and reports through onChange. animateTo() feeds the same loop from a
 * timer and completes its future when the move ends or is cut short. Pans, and zooms without a
 * pivot, read the viewport size and projection scales, so these must be current before a gesture
 * starts.
 */
#include "app/viewer/orbit_animator.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPromise>
#include <cmath>

#include "app/viewer/orbit_camera.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/render/viewer.h"

namespace veltrisa {

using render::Vec3;

OrbitHooks OrbitHooks::forViewer(render::Viewer* viewer) {
  // The hooks hold the viewer weakly and may outlive it: a placement then reports failure and both
  // readers return nothing.
  QPointer<render::Viewer> v(viewer);
  OrbitHooks h;
  h.setCamera = [v](Vec3 eye, Vec3 target, std::function<void(bool)> done) {
    if (!v || !v->active()) return done(false);
    v->lookAt(eye, target);
    done(true);
  };
  h.cameraPosition = [v]() -> std::optional<Vec3> {
    if (!v) return std::nullopt;
    return v->cameraModelMatrix().translation();
  };
  h.projection = [v]() -> std::optional<render::Mat4> {
    if (!v) return std::nullopt;
    return v->projectionMatrix();
  };
  h.settled = [v] {
    if (v) v->settle();
  };
  return h;
}

CameraBasis cameraBasis(double az, double el) {
  CameraBasis b;
  b.forward = (Vec3{std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)} * -1.0).normalized();
  // The cross product with world up vanishes for a view straight up or down. Clamping to
  // kMaxElevation leaves cos(el) near 0.01, enough to normalize. At az 0, el 0 the result is
  // forward (0, 0, -1), right (1, 0, 0), up (0, 1, 0).
  b.right = b.forward.cross({0, 1, 0}).normalized();
  b.up = b.right.cross(b.forward).normalized();
  return b;
}

// A null `focus` selects the animator's own. Nothing is placed here; the first placement waits for
// markDirty().
OrbitAnimator::OrbitAnimator(Vec3d* focus, Vec3 boxMin, Vec3 boxMax, double minRadius, double maxRadius, OrbitHooks hooks,
                             double margin, QObject* parent)
    : QObject(parent),
      focus_(focus ? focus : &ownFocus_),
      boxMin_(boxMin),
      boxMax_(boxMax),
      minRadius_(minRadius),
      maxRadius_(maxRadius),
      margin_(margin),
      hooks_(std::move(hooks)) {
  timer_.setInterval(kStepMs);
  connect(&timer_, &QTimer::timeout, this, &OrbitAnimator::step);
}

OrbitAnimator::~OrbitAnimator() { dispose(); }

qint64 OrbitAnimator::now() const {
  if (hooks_.nowUs) return hooks_.nowUs();
  // One clock serves all animators: only differences between readings count, so its starting point
  // does not matter.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.nsecsElapsed() / 1000;
}

Vec3 OrbitAnimator::focus() const { return toVec(*focus_); }
void OrbitAnimator::setFocus(const Vec3& p) { *focus_ = fromVec(p); }
Vec3 OrbitAnimator::clampFocus(const Vec3& p) const { return clampToBox(p, boxMin_, boxMax_, margin_); }

OrbitPose OrbitAnimator::pose() const { return OrbitPose{*focus_, az_, el_, r_}; }

// Focus and radius are taken as given; a caller that needs them within the box and range clamps
// first, as animateTo() does.
void OrbitAnimator::setPose(const OrbitPose& p) {
  *focus_ = p.focus;
  az_ = p.az;
  el_ = std::clamp(p.el, -kMaxElevation, kMaxElevation);
  r_ = p.r;
}

// Keeps the current angles and changes only centre and distance. The result is not clamped;
// animateTo() does that.
OrbitPose OrbitAnimator::framingPose(const Vec3& lo, const Vec3& hi) const {
  return OrbitPose{fromVec((lo + hi) * 0.5), az_, el_, framingDistance(lo, hi, scaleX_, scaleY_)};
}

// --- camera push: one placement in flight; changes meanwhile only mark the pose dirty ---

void OrbitAnimator::markDirty() {
  // Set before the early return, so a change made during a placement is seen when the loop comes
  // round. Several such changes collapse into one placement of the newest pose.
  dirty_ = true;
  if (pushing_ || disposed_) return;
  pushing_ = true;
  pushLoop();
}

void OrbitAnimator::pushLoop() {
  // `done` may be called within setCamera or later, and `inside` tells the two apart: an immediate
  // answer continues the loop without recursion, a late one resumes through afterPush(). The state
  // is shared because a late answer outlives this stack frame.
  struct Call {
    bool inside = true, done = false, ok = true;
  };
  while (dirty_ && !disposed_) {
    // Cleared before the call, so a markDirty() from within setCamera or onChange earns another
    // round.
    dirty_ = false;
    if (!hooks_.setCamera) break;
    auto call = std::make_shared<Call>();
    QPointer<OrbitAnimator> self(this);
    try {
      hooks_.setCamera(eyeOf(pose()), focus(), [call, self](bool ok) {
        // Only the first answer counts; one that follows an exception is dropped too.
        if (call->done) return;
        call->done = true;
        call->ok = ok;
        if (!call->inside && self) self->afterPush(ok);
      });
    } catch (...) {
      call->done = true;
      call->ok = false;
    }
    call->inside = false;
    if (!call->done) return;  // afterPush carries on
    // A failure ends the loop instead of retrying. The pose is kept, and the next markDirty()
    // starts again.
    if (!call->ok || !notifyChange()) break;
  }
  pushing_ = false;
}

// pushing_ is still true here, so changes made by onChange are only marked, and pushLoop() picks
// them up.
void OrbitAnimator::afterPush(bool ok) {
  if (!ok || !notifyChange()) {
    pushing_ = false;
    return;
  }
  pushLoop();
}

bool OrbitAnimator::notifyChange() {
  if (!hooks_.onChange) return true;
  try {
    hooks_.onChange();
    return true;
  } catch (...) {
    return false;
  }
}

// --- eased moves ---

QFuture<void> OrbitAnimator::animateTo(const OrbitPose& target, int durationMs) {
  // Completes the future of a move under way, although its target was not reached.
  stop();
  start_ = pose();
  target_ = target;
  target_.focus = fromVec(clampFocus(toVec(target.focus)));
  target_.el = std::clamp(target.el, -kMaxElevation, kMaxElevation);
  target_.r = std::clamp(target.r, minRadius_, maxRadius_);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> f = promise->future();
  // A zero duration would make step() divide by zero. After dispose() the pose is still set and
  // the future completed, but nothing is placed.
  if (durationMs <= 0 || disposed_) {
    setPose(target_);
    markDirty();
    promise->finish();
    if (!disposed_ && hooks_.settled) hooks_.settled();  // there at once, and still
    return f;
  }
  pending_ = promise;
  // Paired with one release in finish(); holding_ prevents a second release when finish() is
  // called again.
  RenderIdleController::instance().hold();
  holding_ = true;
  startedUs_ = now();
  durationUs_ = qint64(durationMs) * 1000;
  timer_.start();
  step();
  return f;
}

void OrbitAnimator::step() {
  if (!pending_) return;
  // Progress comes from the clock, not from counted ticks, so late ticks skip ahead instead of
  // lengthening the move: 175 ms into 350 ms gives t = 0.5. Values above 1 are clamped by the
  // easing and land on the target.
  const double t = double(now() - startedUs_) / double(durationUs_);
  setPose(lerpPose(start_, target_, easeInOutCubic(t)));
  markDirty();
  if (t < 1) return;
  finish();
  if (hooks_.settled) hooks_.settled();
}

void OrbitAnimator::settle() {
  if (!animating() && !disposed_ && hooks_.settled) hooks_.settled();
}

void OrbitAnimator::stop() {
  if (timer_.isActive() || pending_) finish();
}

void OrbitAnimator::finish() {
  timer_.stop();
  if (holding_) {
    holding_ = false;
    RenderIdleController::instance().release();
  }
  // pending_ is emptied first, because a continuation may run inside finish() and start the next
  // move.
  if (auto p = std::move(pending_)) p->finish();
}

void OrbitAnimator::dispose() {
  finish();
  disposed_ = true;
}

// --- sync with the renderer ---

void OrbitAnimator::syncFromCamera() {
  stop();
  if (!hooks_.cameraPosition) return;
  const auto eye = hooks_.cameraPosition();
  if (!eye) return;
  const OrbitPose p = poseLookingAt(focus(), *eye);
  // An eye on the focus has no direction, so the old pose stays.
  if (p.r < 1e-6) return;
  az_ = p.az;
  el_ = p.el;
  r_ = p.r;
}

void OrbitAnimator::refreshProjectionScale() {
  if (!hooks_.projection) return;
  const auto m = hooks_.projection();
  if (!m) return;
  const double d = m->at(0, 0), a = m->at(1, 1);
  // A view of no width or height gives an infinite or empty entry: the scales stay.
  if (std::isfinite(d) && std::isfinite(a) && std::abs(d) > 1e-6 && std::abs(a) > 1e-6) {
    // The scales are half the view's height and width at distance 1. An entry of 7/3 gives 3/7,
    // about 0.4286, so at radius 2 the view is 2 * 2 * 0.4286 = 1.71 units high.
    scaleX_ = 1 / std::abs(d);
    scaleY_ = 1 / std::abs(a);
  }
}

// --- gestures ---

void OrbitAnimator::rotateBy(QPointF delta) {
  stop();
  // 100 pixels to the right turn the azimuth by -0.3 radians, which moves the eye to the left; a
  // drag down lowers it.
  az_ -= delta.x() * kRotateSpeed;
  el_ = std::clamp(el_ - delta.y() * kRotateSpeed, -kMaxElevation, kMaxElevation);
  markDirty();
}

void OrbitAnimator::panBy(QPointF delta) {
  stop();
  if (delta.isNull()) return;
  const CameraBasis b = cameraBasis(az_, el_);
  const double h = viewport_.height();
  // World units per pixel on the focus plane: radius 2 and height 700 give about 0.00245, so 100
  // pixels move the focus by 0.245. An unknown height gives no movement.
  const double k = h > 0 ? r_ * 2 * scaleY_ / h : 0;
  setFocus(clampFocus(focus() - b.right * (delta.x() * k) + b.up * (delta.y() * k)));
  markDirty();
}

Vec3 OrbitAnimator::focusPlanePoint(QPointF p) const {
  const double w = viewport_.width(), h = viewport_.height();
  const double nx = w > 0 ? p.x() / w * 2 - 1 : 0;
  // Pixel y grows downwards, so it is flipped. The middle of the view gives 0, 0, and the result
  // is then the focus itself.
  const double ny = h > 0 ? 1 - p.y() / h * 2 : 0;
  const CameraBasis b = cameraBasis(az_, el_);
  const Vec3 eye = eyeOf(pose());
  return eye + (b.forward + b.right * (nx * scaleX_) + b.up * (ny * scaleY_)) * r_;
}

void OrbitAnimator::zoomAt(QPointF point, double scale) {
  stop();
  // Written this way round so that NaN is refused as well.
  if (!(scale > 0) || scale == 1) return;
  const Vec3 centre = pivot_ ? *pivot_ : focusPlanePoint(point);
  if (r_ > 0) {
    const double nr = std::clamp(r_ / scale, minRadius_, maxRadius_);
    // Focus and radius shrink by the same ratio, which keeps `centre` at its place on screen:
    // scale 2 at radius 2 gives radius 1 and a focus halfway to `centre`. Using the clamped radius
    // keeps the focus from drifting at the range limits.
    const Vec3 nf = centre + (focus() - centre) * (nr / r_);
    r_ = nr;
    setFocus(clampFocus(nf));
  }
  if (home_ && r_ > 0)
    maxZoomRatio_ = std::max(maxZoomRatio_, home_->r / r_);
  else
    maxZoomRatio_ = std::max(maxZoomRatio_, 1.0);
  markDirty();
}

void OrbitAnimator::pickPivot(QPointF point) {
  stop();
  // A later pick or clearPivot() raises the number, so an answer to an older lookup is ignored.
  // Until an answer arrives zoomAt() uses the focus plane.
  const int g = ++pivotGeneration_;
  pivot_.reset();
  if (!hooks_.pivotLookup) return;
  QPointer<OrbitAnimator> self(this);
  try {
    hooks_.pivotLookup(point, [self, g](std::optional<Vec3> p) {
      if (!self || self->pivotGeneration_ != g || !p) return;
      if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return;
      self->pivot_ = p;
    });
  } catch (...) {
  }
}

void OrbitAnimator::clearPivot() {
  ++pivotGeneration_;
  pivot_.reset();
}

void OrbitAnimator::scrollOrbit(double yawDelta, double verticalDelta, double ratio) {
  stop();
  if (yawDelta == 0 && verticalDelta == 0) return;
  az_ -= yawDelta * ratio * kRotateSpeed;
  Vec3 f = focus();
  if (verticalDelta != 0) {
    const double h = viewport_.height();
    // Moves along world y rather than the camera's up, so a tilted view does not drift in depth.
    f.y += verticalDelta * (h > 0 ? r_ * 2 * scaleY_ / h : 0);
  }
  setFocus(clampFocus(f));
  markDirty();
}

}  // namespace veltrisa
