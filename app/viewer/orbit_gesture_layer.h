#pragma once
// The input layer over a human 3D view: drags, wheel, trackpad and touch gestures and the
// keyboard move the view's orbit camera; presses become taps (pick), double taps (frame the
// part) and long presses (hit point); every event keeps rendering awake and turns the
// camera-fixed key light with the camera.
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "app/shell/enums.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/gesture_rules.h"

namespace veltrisa {

class AtlasViewerHost;
class OrbitAnimator;
class ModelController;

// Plain scrolling turns the body (body scheme) or zooms (classic scheme).
GestureScheme gestureScheme(bool allowBodyScheme, bool classicRotate);

class OrbitGestureLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(AtlasViewerHost* host READ host WRITE setHost NOTIFY hostChanged)
  Q_PROPERTY(bool doubleTapEnabled MEMBER doubleTapEnabled_)
  Q_PROPERTY(bool allowBodyScheme MEMBER allowBodyScheme_)
 public:
  explicit OrbitGestureLayer(QQuickItem* parent = nullptr);

  AtlasViewerHost* host() const { return host_; }
  void setHost(AtlasViewerHost* h);
  // Tests: the clock of the tap and wheel rules (milliseconds), and an animator to drive
  // without a host.
  std::function<qint64()> nowMs;
  void setAnimatorForTesting(OrbitAnimator* a) { testAnimator_ = a; }

 signals:
  void hostChanged();
  void partTapped(const QString& part);  // empty: nothing hit
  // A tap on a muscle attachment patch, when something listens to it (else the tap goes to
  // partTapped); `end` is "origin" or "insertion".
  void patchTapped(const QString& muscle, const QString& end, const QString& bone);
  void doubleTapped();
  void longPressed(const QString& part, bool exact, double x, double y, double z);  // empty part: nothing hit

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseUngrabEvent() override;
  void wheelEvent(QWheelEvent* e) override;
  void touchEvent(QTouchEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  void geometryChange(const QRectF& n, const QRectF& o) override;

 private:
  OrbitAnimator* animator() const;
  ModelController* controller() const;
  bool hostMounted() const;  // a host that has not been released
  double deviceRatio() const;  // the window's device pixel ratio
  double pixelRatio() const;   // the rendering pixel ratio (picks)
  qint64 timeOf(const QInputEvent* e) const;
  qint64 now() const;
  void keepViewAwake();
  void followLight(bool afterRelease);
  // A gesture has ended and left the camera still: full quality at once, unless the camera
  // is still being eased somewhere.
  void settleCamera();
  void onTap(QPointF p);
  void onDoubleTap(QPointF p);
  void onLongPress();

  QPointer<AtlasViewerHost> host_;
  QPointer<OrbitAnimator> testAnimator_;
  bool doubleTapEnabled_ = true, allowBodyScheme_ = true;
  PressRules rules_{true};
  DragMode dragMode_ = DragMode::orbit;
  bool dragging_ = false;
  QPointF last_;
  QTimer longPress_, frameTimer_;
  std::optional<QPointF> wheelAt_;
  qint64 wheelMs_ = 0;
  double touchDistance_ = 0;
  QPointF touchCentre_;
  bool touchPinch_ = false;
  double lastScale_ = 1;
};

}  // namespace veltrisa
