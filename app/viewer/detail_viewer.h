#pragma once
// The 3D view of one close-up model: it waits out the gap after the last 3D view went away,
// starts the renderer's view, loads the model file off the UI thread, makes the close-up
// scene and its orbit camera, and takes the pointer itself (drag turns, right drag or
// shift-drag pans, the wheel zooms, a two-finger trackpad scroll pans, a tap picks a node,
// a double tap frames it). Everything goes when the item does.
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "app/viewer/detail_scene.h"
#include "app/viewer/gesture_rules.h"
#include "app/viewer/orbit_animator.h"

namespace veltrisa {

// What every close-up view shares (wired at start-up): where model files come from and the
// scene's services.
struct DetailViewerEnvironment {
  std::function<QString(const QString&)> assetUri;  // "assets/model/…" to a loadable path
  // Unset: the human viewers' profile and school mode.
  std::optional<DetailSceneServices> services;
  static DetailViewerEnvironment& instance();
  static DetailSceneServices currentServices();
};

class DetailViewerHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString modelId READ modelId WRITE setModelId NOTIFY modelIdChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY readyChanged)
  Q_PROPERTY(bool viewerAllowed READ viewerAllowed NOTIFY viewerAllowedChanged)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY backgroundColorChanged)
 public:
  static constexpr double kMinRadius = 0.22;
  static constexpr double kMaxRadius = 2 * DetailSceneController::kStartDistance;

  explicit DetailViewerHost(QQuickItem* parent = nullptr);
  ~DetailViewerHost() override;

  const QString& modelId() const { return modelId_; }
  void setModelId(const QString& id);
  bool ready() const { return scene_ != nullptr; }
  bool failed() const { return failed_; }
  bool viewerAllowed() const { return viewerAllowed_; }
  QColor backgroundColor() const;
  DetailSceneController* scene() const { return scene_; }
  OrbitAnimator* animator() const { return animator_; }
  render::Viewer* viewer() const { return viewer_; }
  bool disposed() const { return disposed_; }
  Q_INVOKABLE void dispose();

  // Tests: the tap clock (milliseconds) and a tap or double tap at a point now.
  std::function<qint64()> nowMs;
  void tapForTesting(QPointF p) { onTap(p); }
  void doubleTapForTesting(QPointF p) { onDoubleTap(p); }

 signals:
  void modelIdChanged();
  void readyChanged();
  void viewerAllowedChanged();
  void backgroundColorChanged();
  // Once per scene, when it exists and looks from the front.
  void sceneReady(DetailSceneController* scene);
  // After every single tap: the node under it, empty for none.
  void nodeTapped(const QString& node);
  // The orbit camera moved (gestures, eased moves, the scene's own placements).
  void cameraMoved();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& n, const QRectF& o) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseUngrabEvent() override;
  void wheelEvent(QWheelEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void checkGap();
  void startView();
  void onViewerCreated(render::Viewer* v);
  void onAssetLoaded(render::AssetId asset);
  void releaseLoadHold();
  double pixelRatio() const;
  qint64 now() const;
  void keepAwake();
  void followLight(bool afterRelease);
  void onTap(QPointF p);
  void onDoubleTap(QPointF p);

  QString modelId_;
  const content::DetailModel* model_ = nullptr;
  bool viewerAllowed_ = false, createdOnce_ = false, heldForLoad_ = false, disposed_ = false, failed_ = false;
  QTimer gapTimer_;
  QPointer<render::Viewer> viewer_;
  QPointer<DetailSceneController> scene_;
  QPointer<OrbitAnimator> animator_;
  PressRules rules_{true};
  bool dragging_ = false, panning_ = false;
  QPointF last_;
  double lastScale_ = 1;
};

}  // namespace veltrisa
