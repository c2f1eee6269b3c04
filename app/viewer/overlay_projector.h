#pragma once
// Keeps the screen positions of a few world points up to date for a 2D layer over a 3D
// view: it projects them again after every change of the view's model controller and
// after every change of the layer's size. Projection is single-flight: a request that
// arrives while a run waits for its matrix only marks the run to repeat once more, so any
// number of overlapping requests cost one extra run. Points more than 20 px outside the
// view are dropped; a view of zero width or height projects nothing.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "app/viewer/atlas_viewer.h"
#include "app/viewer/screen_overlays.h"

namespace veltrisa {

class ChangeCounter;
class ModelController;

class OverlayProjector : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The viewer whose controller drives the projection (its controller is picked up once
  // the view has been created).
  Q_PROPERTY(veltrisa::AtlasViewerHost* host READ host WRITE setHost NOTIFY hostChanged)
  Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewSizeChanged)
  Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewSizeChanged)
  // World points (vector3d values).
  Q_PROPERTY(QVariantList points READ pointList WRITE setPointList NOTIFY pointsChanged)
  // One entry per point: {x, y, depth} or null when it has no position on screen.
  Q_PROPERTY(QVariantList projections READ projectionList NOTIFY projected)
 public:
  // Answers the view-projection matrix, at once or later; none is a failed read.
  using MatrixReply = std::function<void(std::optional<render::Mat4>)>;
  using MatrixSource = std::function<void(MatrixReply)>;

  explicit OverlayProjector(QObject* parent = nullptr);
  ~OverlayProjector() override;

  AtlasViewerHost* host() const { return host_; }
  void setHost(AtlasViewerHost* host);
  ModelController* controller() const { return controller_; }
  // Follows this controller: its change counter and its view-projection matrix.
  void setController(ModelController* controller);
  // Tests and other views: where changes and matrices come from instead of a controller.
  void setChangeSource(ChangeCounter* changes);
  void setMatrixSource(MatrixSource source);

  qreal viewWidth() const { return size_.width(); }
  qreal viewHeight() const { return size_.height(); }
  void setViewWidth(qreal w) { setViewSize({w, size_.height()}); }
  void setViewHeight(qreal h) { setViewSize({size_.width(), h}); }
  // A changed size is stored and projected once the current event has been handled.
  void setViewSize(QSizeF size);
  QSizeF viewSize() const { return size_; }

  const std::vector<render::Vec3>& worldPoints() const { return points_; }
  void setWorldPoints(std::vector<render::Vec3> points);
  QVariantList pointList() const;
  void setPointList(const QVariantList& points);

  // Per world point, its projection when it lies within the margin around the view.
  const std::vector<std::optional<ScreenProjection>>& results() const { return results_; }
  QVariantList projectionList() const;
  // The matrix the last successful run used.
  const std::optional<render::Mat4>& lastMatrix() const { return lastMatrix_; }

  // How far outside the view (logical pixels) a projected point is still kept.
  void setMargin(double margin) { margin_ = margin; }
  double margin() const { return margin_; }

  // Requests a projection run (single-flight).
  Q_INVOKABLE void reproject();
  bool busy() const { return busy_; }
  bool rerunPending() const { return rerun_; }

 signals:
  void hostChanged();
  void viewSizeChanged();
  void pointsChanged();
  // A run finished with new results (also when a zero-sized view cleared them).
  void projected();

 private:
  void run();
  void finish(const std::optional<render::Mat4>& matrix);
  void scheduleAfterEvent();
  void attachHostController();

  QPointer<AtlasViewerHost> host_;
  QMetaObject::Connection hostCreated_;
  QPointer<ModelController> controller_;
  QPointer<ChangeCounter> changes_;
  QMetaObject::Connection changeListener_;
  MatrixSource matrixSource_;
  QSizeF size_{0, 0};
  std::vector<render::Vec3> points_;
  std::vector<std::optional<ScreenProjection>> results_;
  std::optional<render::Mat4> lastMatrix_;
  bool busy_ = false, rerun_ = false, scheduled_ = false;
  double margin_ = kOverlayMargin;
  // Bumped by every run so that a late answer of an abandoned run is ignored.
  quint64 runId_ = 0;
};

// The pulsing marker's projection of its one anchor point.
class PulseMarkerState : public OverlayProjector {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVector3D anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY projected)
  Q_PROPERTY(QPointF screenPosition READ screenPositionOrZero NOTIFY projected)
 public:
  explicit PulseMarkerState(QObject* parent = nullptr);
  QVector3D anchor() const { return anchor_; }
  void setAnchor(const QVector3D& a);
  std::optional<QPointF> screenPosition() const;
  bool hasPosition() const { return screenPosition().has_value(); }
  QPointF screenPositionOrZero() const { return screenPosition().value_or(QPointF()); }
 signals:
  void anchorChanged();

 private:
  QVector3D anchor_;
};

}  // namespace veltrisa
