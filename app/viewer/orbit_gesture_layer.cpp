/*
 * Translates mouse, wheel, trackpad, touch, native gesture and key input into calls on an orbit
 * animator, and taps and long presses into picks whose answers are emitted as signals. Pinches
 * refresh the projection scale and pick a pivot at their start, feed changes to the animator, then
 * clear the pivot and settle the camera. Input that moves the camera also requests frames and
 * updates the light. Host, animator and controller may be absent, so they are looked up for each
 * event, and answers that arrive later check again that the item and its host are still there.
 */
#include "app/viewer/orbit_gesture_layer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLineF>
#include <QMetaMethod>
#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <cmath>

#include "app/viewer/atlas_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/viewer_settings.h"

namespace veltrisa {

// The body scheme needs both permission and the classic setting switched off. Only the wheel
// handler asks; drags behave the same in both.
GestureScheme gestureScheme(bool allowBodyScheme, bool classicRotate) {
  return !allowBodyScheme || classicRotate ? GestureScheme::classic : GestureScheme::body;
}

OrbitGestureLayer::OrbitGestureLayer(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::AllButtons);
  // Without this Qt delivers no touch events to the item, and pinches would not reach
  // touchEvent(). The focus settings below do the same for the keys.
  setAcceptTouchEvents(true);
  setFlag(ItemIsFocusScope, true);
  setActiveFocusOnTab(true);
  longPress_.setSingleShot(true);
  longPress_.setInterval(PressRules::kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, &OrbitGestureLayer::onLongPress);
  frameTimer_.setSingleShot(true);
  frameTimer_.setInterval(120);
  connect(&frameTimer_, &QTimer::timeout, this, [this] {
    if (auto* c = controller()) c->requestFrame();
  });
}

void OrbitGestureLayer::setHost(AtlasViewerHost* h) {
  if (host_ == h) return;
  // Otherwise the old host's release would still cancel presses made on the new one.
  if (host_) disconnect(host_, nullptr, this, nullptr);
  host_ = h;
  // A released view takes no pending press with it: no long press or frame request fires
  // for it afterwards.
  if (h)
    connect(h, &AtlasViewerHost::releasing, this, [this] {
      longPress_.stop();
      frameTimer_.stop();
      dragging_ = false;
    });
  if (h)
    connect(h, &AtlasViewerHost::readyChanged, this, [this] {
      // A size change that came before the animator existed reached nobody, so it is handed over
      // now.
      if (auto* a = animator()) a->setViewportSize(size());
    });
  emit hostChanged();
}

bool OrbitGestureLayer::hostMounted() const { return host_ && !host_->disposed(); }

OrbitAnimator* OrbitGestureLayer::animator() const {
  // Takes precedence even without a host, so gestures can be tested alone.
  if (testAnimator_) return testAnimator_;
  return host_ ? host_->animator() : nullptr;
}
ModelController* OrbitGestureLayer::controller() const { return hostMounted() ? host_->controller() : nullptr; }
double OrbitGestureLayer::deviceRatio() const { return window() ? window()->effectiveDevicePixelRatio() : 1.0; }
double OrbitGestureLayer::pixelRatio() const {
  return renderPixelRatio(deviceRatio(), AtlasViewerEnvironment::instance().services.profile.lowPower());
}
qint64 OrbitGestureLayer::now() const { return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch(); }

// When the input happened, not when it is handled: the UI thread may be held up (by a frame
// being synchronised) between two clicks of a double click.
qint64 OrbitGestureLayer::timeOf(const QInputEvent* e) const {
  // An injected clock wins, so tests control the time between clicks; a timestamp of 0 carries no
  // time.
  if (nowMs || e->timestamp() == 0) return now();
  return qint64(e->timestamp());
}

void OrbitGestureLayer::geometryChange(const QRectF& n, const QRectF& o) {
  QQuickItem::geometryChange(n, o);
  if (auto* a = animator()) a->setViewportSize(n.size());
}

void OrbitGestureLayer::keepViewAwake() {
  auto* c = controller();
  if (!c) return;
  c->requestFrame();
  // Each input restarts the 120 ms wait, so a run of events is followed by one more frame request
  // after the last.
  frameTimer_.start();
}

void OrbitGestureLayer::followLight(bool afterRelease) {
  auto light = [self = QPointer<OrbitGestureLayer>(this)] {
    if (!self) return;
    if (auto* c = self->controller(); c && c->viewer()) updateCameraLight(*c->viewer());
  };
  light();
  // The camera can go on moving after a release. An eased move of the default 350 ms begun at that
  // moment is over by the 400 ms repeat, which then lights its final view.
  if (afterRelease)
    for (int ms : {150, 400, 900}) QTimer::singleShot(ms, this, light);
}

void OrbitGestureLayer::mousePressEvent(QMouseEvent* e) {
  forceActiveFocus(Qt::MouseFocusReason);
  e->accept();
  const Qt::MouseButtons b = e->buttons();
  const bool primaryOnly = b == Qt::LeftButton;
  // Every press ends a pending long press; only a first primary press starts one.
  if (rules_.down(e->position(), timeOf(e), true, primaryOnly, true))
    longPress_.start();
  else
    longPress_.stop();
  // Compares the whole set of held buttons: a second button pressed during a drag matches neither
  // case and returns, leaving the drag and its mode as they were.
  if (b == Qt::RightButton)
    dragMode_ = DragMode::pan;
  else if (!primaryOnly)
    return;
  else
    dragMode_ = e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier) ? DragMode::pan : DragMode::orbit;
  dragging_ = true;
  last_ = e->position();
  // The press catches an eased move where it stands. Size and scale are refreshed because panBy()
  // converts pixels to world units with them.
  if (auto* a = animator()) {
    a->setViewportSize(size());
    a->stop();
    a->refreshProjectionScale();
  }
}

void OrbitGestureLayer::mouseMoveEvent(QMouseEvent* e) {
  if (rules_.move(e->position())) longPress_.stop();
  keepViewAwake();
  if (!dragging_) return;
  const QPointF d = e->position() - last_;
  last_ = e->position();
  if (auto* a = animator()) {
    // A pan is in logical pixels, matching the viewport size. A turn is a fixed angle per pixel
    // and is scaled by the device ratio: at ratio 2, 100 logical pixels turn 0.6 radians.
    if (dragMode_ == DragMode::pan)
      a->panBy(d);
    else
      a->rotateBy(d * deviceRatio());
  }
  followLight(false);
}

void OrbitGestureLayer::mouseReleaseEvent(QMouseEvent* e) {
  longPress_.stop();
  keepViewAwake();
  // With several buttons held, only the release of the last one ends the drag.
  const bool wasDragging = dragging_ && e->buttons() == Qt::NoButton;
  if (wasDragging) dragging_ = false;
  const TapAction act = rules_.up(e->position(), timeOf(e));
  // With double taps disabled, the second tap falls through and counts as an ordinary one.
  if (act == TapAction::doubleTap && doubleTapEnabled_)
    onDoubleTap(e->position());
  else if (act != TapAction::none)
    onTap(e->position());
  followLight(true);
  if (wasDragging) settleCamera();  // a drag let go
}

void OrbitGestureLayer::settleCamera() {
  // Goes through the animator where there is one, since it holds back while an eased move is
  // running; otherwise the viewer is settled directly.
  if (auto* a = animator())
    a->settle();
  else if (auto* c = controller(); c && c->viewer())
    c->viewer()->settle();
}

// Once the grab is lost the release may never arrive here, so the drag, the long press and the
// press rules are all reset.
void OrbitGestureLayer::mouseUngrabEvent() {
  dragging_ = false;
  longPress_.stop();
  rules_.cancel();
}

void OrbitGestureLayer::wheelEvent(QWheelEvent* e) {
  e->accept();
  keepViewAwake();
  auto* a = animator();
  if (!a) return;
  a->setViewportSize(size());
  const GestureScheme scheme = gestureScheme(allowBodyScheme_, ClassicRotateSetting::instance().enabled());
  // A trackpad scrolls in pixels within phases: its pixel delta is the fingers' pan. A mouse
  // wheel turns in notches of 120; `scroll` is its distance in logical pixels, positive
  // towards the bottom and the right of the content (a notch towards the user is +100).
  const bool trackpad = e->phase() != Qt::NoScrollPhase || !e->pixelDelta().isNull();
  if (trackpad) {
    const QPointF pan = e->pixelDelta();
    if (e->phase() == Qt::ScrollBegin) {
      a->refreshProjectionScale();
      a->pickPivot(e->position());
    }
    if (!pan.isNull()) {
      // The signs differ from a pan: a positive pan.y lowers the focus here, while panBy() raises
      // it.
      if (scheme == GestureScheme::body)
        a->scrollOrbit(-pan.x(), -pan.y(), deviceRatio());
      else
        a->panBy(pan);
    }
    if (e->phase() == Qt::ScrollEnd) {
      a->clearPivot();
      settleCamera();  // fingers lifted; a momentum that follows moves the camera again
    }
  } else {
    const QPointF scroll = QPointF(-e->angleDelta()) / 1.2;
    const bool zoomKey = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Without a zoom key, one notch towards the user lowers the focus by the world length of 100
    // logical pixels.
    if (scheme == GestureScheme::body && !zoomKey) {
      a->scrollOrbit(-scroll.x(), -scroll.y(), deviceRatio());
    } else if (scroll.y() != 0) {
      const qint64 t = now();
      // A run of notches keeps its pivot while each is within 3 pixels and 600 ms of the one
      // before. pickPivot() drops the old pivot and may be answered later, so asking at every
      // notch could leave the zoom without one.
      if (!wheelAt_ || QLineF(*wheelAt_, e->position()).length() > 3 || t - wheelMs_ > 600) a->pickPivot(e->position());
      wheelAt_ = e->position();
      wheelMs_ = t;
      // A notch towards the user scales by exp(-0.4), about 0.67, so radius 2 becomes 2.98; a
      // notch away scales by 1.49. The exponential makes opposite notches cancel out, short of the
      // radius and focus limits.
      a->zoomAt(e->position(), std::exp(-scroll.y() * 0.004));
    }
  }
  followLight(false);
}

void OrbitGestureLayer::touchEvent(QTouchEvent* e) {
  const auto& pts = e->points();
  auto* a = animator();
  // Clearing the flag makes the next two-finger event start a new pinch instead of comparing with
  // old positions.
  if (pts.size() < 2 || !a) {
    touchPinch_ = false;
    e->ignore();  // one finger: the press and drag rules above
    return;
  }
  e->accept();
  keepViewAwake();
  longPress_.stop();
  const QPointF c = (pts[0].position() + pts[1].position()) / 2;
  const double d = QLineF(pts[0].position(), pts[1].position()).length();
  // The first event only records centre and distance, so the view does not jump. Ending the drag
  // keeps mouse moves from the first finger from turning the camera as well.
  if (!touchPinch_ || e->type() == QEvent::TouchBegin) {
    touchPinch_ = true;
    dragging_ = false;
    a->setViewportSize(size());
    a->stop();
    a->refreshProjectionScale();
    a->pickPivot(c);
  } else {
    // Both changes are relative to the previous event: fingers going from 200 to 220 pixels apart
    // zoom by 1.1. The check on the distances avoids a division by zero when the points coincide.
    a->panBy(c - touchCentre_);
    if (touchDistance_ > 0 && d > 0) a->zoomAt(c, d / touchDistance_);
  }
  touchCentre_ = c;
  touchDistance_ = d;
  if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) {
    touchPinch_ = false;
    a->clearPivot();
    followLight(true);
    settleCamera();
  } else {
    followLight(false);
  }
}

bool OrbitGestureLayer::event(QEvent* e) {
  if (e->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    if (auto* a = animator()) {
      keepViewAwake();
      a->setViewportSize(size());
      if (g->gestureType() == Qt::BeginNativeGesture) {
        lastScale_ = 1;
        a->refreshProjectionScale();
        a->pickPivot(g->position());
      } else if (g->gestureType() == Qt::ZoomNativeGesture) {
        // The event carries the change of magnification since the previous one.
        const double scale = lastScale_ * (1 + g->value());
        // The quotient passed on is 1 + value, so 0.05 zooms in by 5 percent. A value of -1 or
        // less would make the scale zero or negative and is skipped.
        if (scale > 0 && lastScale_ > 0 && scale != lastScale_) {
          a->zoomAt(g->position(), scale / lastScale_);
          lastScale_ = scale;
        }
      } else if (g->gestureType() == Qt::EndNativeGesture) {
        a->clearPivot();
        settleCamera();
      }
      followLight(false);
    }
    return true;
  }
  return QQuickItem::event(e);
}

void OrbitGestureLayer::keyPressEvent(QKeyEvent* e) {
  auto* a = animator();
  if (!a) return QQuickItem::keyPressEvent(e);
  constexpr double step = 40;  // logical pixels of drag per key press
  const bool pan = e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier);
  QPointF d;
  switch (e->key()) {
    case Qt::Key_Left: d = {-step, 0}; break;
    case Qt::Key_Right: d = {step, 0}; break;
    case Qt::Key_Up: d = {0, -step}; break;
    case Qt::Key_Down: d = {0, step}; break;
    case Qt::Key_Plus:
    // A pivot left from an earlier wheel zoom would pull the view aside, so it is dropped and the
    // middle of the item is used. 1.25 here and 0.8 for minus are inverses: one press of each
    // restores the radius, unless a limit was met.
    case Qt::Key_Equal: a->clearPivot(); a->zoomAt({width() / 2, height() / 2}, 1.25); break;
    case Qt::Key_Minus: a->clearPivot(); a->zoomAt({width() / 2, height() / 2}, 0.8); break;
    default: return QQuickItem::keyPressEvent(e);
  }
  e->accept();
  a->setViewportSize(size());
  // One press turns by 40 * 0.003 = 0.12 radians; unlike a mouse drag it is not scaled by the
  // device ratio.
  if (!d.isNull()) {
    if (pan)
      a->panBy(d);
    else
      a->rotateBy(d);
  }
  keepViewAwake();
  followLight(false);
}

// The key that turned, panned or zoomed let go (not a repeat of a key held down): the camera
// is still.
void OrbitGestureLayer::keyReleaseEvent(QKeyEvent* e) {
  if (!animator()) return QQuickItem::keyReleaseEvent(e);  // as its press
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
      e->accept();
      if (!e->isAutoRepeat()) settleCamera();
      return;
    default: return QQuickItem::keyReleaseEvent(e);
  }
}

void OrbitGestureLayer::onTap(QPointF p) {
  auto* c = controller();
  if (!c) return;
  QPointer<OrbitGestureLayer> self(this);
  pick(c, p, pixelRatio()).then(this, [self](PickResult r) {
    // The pick is answered later, when the item may be gone or its host disposed.
    if (!self || !self->hostMounted()) return;
    // A patch is reported as such only if something listens to patchTapped; otherwise the tap
    // counts as one on the part. A tap that hit no part still emits partTapped, with an empty
    // name.
    if (r.patch && self->isSignalConnected(QMetaMethod::fromSignal(&OrbitGestureLayer::patchTapped))) {
      emit self->patchTapped(r.patch->muscleId, r.patch->end == AttachmentEnd::origin ? QStringLiteral("origin") : QStringLiteral("insertion"),
                             r.patch->boneId);
      return;
    }
    emit self->partTapped(r.part.value_or(QString()));
  });
}

void OrbitGestureLayer::onDoubleTap(QPointF p) {
  // Emitted even without a controller. The controller is looked up afterwards, so a handler that
  // changes the host is taken into account.
  emit doubleTapped();
  if (auto* c = controller()) focusAt(c, p, pixelRatio());
}

void OrbitGestureLayer::onLongPress() {
  // Empty when the rules hold no press that is due, in which case the timeout has no effect.
  const auto p = rules_.longPressDue();
  auto* c = controller();
  if (!p || !c) return;
  QPointer<OrbitGestureLayer> self(this);
  hitPoint(c, *p, pixelRatio()).then(this, [self](std::optional<HitResult> h) {
    if (!self || !self->hostMounted()) return;
    // A miss is reported too. Receivers should recognise it by the empty part name, since 0, 0, 0
    // is also a possible point.
    if (h)
      emit self->longPressed(h->part, h->exact, h->point.x, h->point.y, h->point.z);
    else
      emit self->longPressed(QString(), false, 0, 0, 0);
  });
}

}  // namespace veltrisa
