#pragma once
// The orbit camera of one 3D view: a spherical pose around a focus, clamped to a focus box
// and a radius range, pushed to the renderer's camera by a single-flight loop, eased from one
// pose to another in 16 ms steps, and turned, panned and zoomed by the gesture operations.
#include <QFuture>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/shell/records.h"
#include "platform/render/math3d.h"

template <typename T>
class QPromise;

namespace veltrisa {

namespace render {
class Viewer;
}

struct OrbitHooks {
  // Places the camera at `eye` looking at `target`; `done(false)` is a failure.
  std::function<void(render::Vec3 eye, render::Vec3 target, std::function<void(bool)> done)> setCamera;
  std::function<std::optional<render::Vec3>()> cameraPosition;
  std::function<std::optional<render::Mat4>()> projection;
  // The world point under a screen point (logical pixels), answered later or never.
  std::function<void(QPointF, std::function<void(std::optional<render::Vec3>)>)> pivotLookup;
  std::function<void()> onChange;
  // An eased move reached its end, or a gesture ended: the camera stands still (full quality
  // without waiting).
  std::function<void()> settled;
  // Microseconds of a monotonic clock; tests pass their own.
  std::function<qint64()> nowUs;
  static OrbitHooks forViewer(render::Viewer* viewer);
};

struct CameraBasis {
  render::Vec3 forward, right, up;
};
CameraBasis cameraBasis(double az, double el);

class OrbitAnimator : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 350;
  static constexpr int kStepMs = 16;
  static constexpr double kRotateSpeed = 0.003;

  // `focus` is shared with the scene controller that owns the view (it must outlive the
  // animator, or the animator is disposed first).
  OrbitAnimator(Vec3d* focus, render::Vec3 boxMin, render::Vec3 boxMax, double minRadius, double maxRadius, OrbitHooks hooks,
                double margin = 0.1, QObject* parent = nullptr);
  ~OrbitAnimator() override;

  // --- pose ---
  OrbitPose pose() const;
  void setPose(const OrbitPose& p);  // el clamped; not pushed
  OrbitPose framingPose(const render::Vec3& boxMin, const render::Vec3& boxMax) const;
  double azimuth() const { return az_; }
  double elevation() const { return el_; }
  double radius() const { return r_; }
  render::Vec3 focus() const;
  void setHomePose(std::optional<OrbitPose> p) { home_ = p; }
  std::optional<OrbitPose> homePose() const { return home_; }
  double maxZoomRatio() const { return maxZoomRatio_; }
  double minRadius() const { return minRadius_; }
  double maxRadius() const { return maxRadius_; }
  void setViewportSize(QSizeF s) { viewport_ = s; }
  QSizeF viewportSize() const { return viewport_; }
  double projectionScaleX() const { return scaleX_; }
  double projectionScaleY() const { return scaleY_; }

  // --- camera push ---
  void markDirty();
  bool pushing() const { return pushing_; }

  // --- eased moves ---
  QFuture<void> animateTo(const OrbitPose& target, int durationMs = kDefaultDurationMs);
  void stop();
  void finish();
  void dispose();
  bool disposed() const { return disposed_; }
  bool animating() const { return timer_.isActive(); }
  // A gesture that moved the camera step by step has ended: the camera is still, unless an
  // eased move is under way (it settles at its end).
  void settle();
  // Tests: one timer tick now.
  void stepForTesting() { step(); }

  // --- sync with the renderer ---
  void syncFromCamera();
  void refreshProjectionScale();

  // --- gestures ---
  void rotateBy(QPointF delta);
  void panBy(QPointF delta);
  void zoomAt(QPointF point, double scale);
  void pickPivot(QPointF point);
  void clearPivot();
  void scrollOrbit(double yawDelta, double verticalDelta, double ratio);
  std::optional<render::Vec3> pivot() const { return pivot_; }
  int pivotGeneration() const { return pivotGeneration_; }
  // The point on the focus plane under a screen point.
  render::Vec3 focusPlanePoint(QPointF p) const;

 private:
  void pushLoop();
  void afterPush(bool ok);
  bool notifyChange();
  void step();
  qint64 now() const;
  render::Vec3 clampFocus(const render::Vec3& p) const;
  void setFocus(const render::Vec3& p);

  Vec3d* focus_;
  Vec3d ownFocus_;
  render::Vec3 boxMin_, boxMax_;
  double minRadius_, maxRadius_, margin_;
  OrbitHooks hooks_;
  double az_ = 0, el_ = 0.02, r_ = 2;
  QSizeF viewport_{390, 700};
  double scaleX_ = 0.23877551020408164, scaleY_ = 0.42857142857142855;
  std::optional<OrbitPose> home_;
  double maxZoomRatio_ = 1;
  std::optional<render::Vec3> pivot_;
  int pivotGeneration_ = 0;
  QTimer timer_;
  std::shared_ptr<QPromise<void>> pending_;
  OrbitPose start_, target_;
  qint64 startedUs_ = 0, durationUs_ = 0;
  bool holding_ = false, pushing_ = false, dirty_ = false, disposed_ = false;
};

}  // namespace veltrisa
