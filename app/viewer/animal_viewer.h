#pragma once
// The 3D view of one animal species: waits out the gap after the last 3D view went away,
// starts the renderer's view, loads the species' first system model, builds its
// AnimalSceneController and orbit camera, and turns pointer input into taps, double taps and
// camera moves. Rendering is held awake while the species' models load.
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "app/viewer/animal_scene.h"
#include "app/viewer/gesture_rules.h"
#include "app/viewer/orbit_animator.h"

namespace veltrisa {

class OrbitAnimator;

// What every animal view shares: the services its scenes use. Wired by whoever owns the
// packs and the settings stores (defaults: the bundle's files, nothing hidden).
struct AnimalViewerEnvironment {
  AnimalSceneController::Services services;
  static AnimalViewerEnvironment& instance();
};

class AnimalViewerHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString speciesId READ speciesId WRITE setSpeciesId NOTIFY speciesIdChanged)
  Q_PROPERTY(int initialPeel MEMBER initialPeel_)
  Q_PROPERTY(bool focusOnDoubleTap MEMBER focusOnDoubleTap_)
  Q_PROPERTY(bool viewerAllowed READ viewerAllowed NOTIFY viewerAllowedChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(double loadProgress READ loadProgressValue NOTIFY loadProgressChanged)  // -1: no load running
  Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
 public:
  explicit AnimalViewerHost(QQuickItem* parent = nullptr);
  ~AnimalViewerHost() override;

  QString speciesId() const { return speciesId_; }
  void setSpeciesId(const QString& id);
  bool viewerAllowed() const { return viewerAllowed_; }
  bool ready() const { return scene_ != nullptr; }
  double loadProgressValue() const { return scene_ && scene_->loadProgress() ? *scene_->loadProgress() : -1.0; }
  QColor backgroundColor() const;
  AnimalSceneController* scene() const { return scene_; }
  OrbitAnimator* animator() const { return animator_; }
  render::Viewer* viewer() const { return viewer_; }
  bool heldForLoad() const { return heldForLoad_; }
  bool disposed() const { return disposed_; }
  double pixelRatio() const;
  // A tap at a point of the view (logical pixels), as a pointer tap would.
  Q_INVOKABLE void tapAt(QPointF p);
  // Frames the mesh under the point, or goes home when nothing is there.
  Q_INVOKABLE void focusAt(QPointF p);
  Q_INVOKABLE void dispose();

  // Tests: the clock of the tap rules (milliseconds).
  std::function<qint64()> nowMs;

 signals:
  void speciesIdChanged();
  void viewerAllowedChanged();
  void readyChanged();
  void loadProgressChanged();
  // The scene and its camera exist (once per view).
  void sceneReady();
  // After a single tap: the picked mesh, empty for none.
  void partTapped(const QString& mesh);
  void loadFailed(const QString& error);

 protected:
  void componentComplete() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void geometryChange(const QRectF& n, const QRectF& o) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void checkGap();
  void startView();
  void onViewerCreated(render::Viewer* v);
  void sceneCreated(render::Viewer* v, render::AssetId first);
  void releaseLoadHold();
  void notifyLater();
  qint64 now() const;

  QString speciesId_;
  int initialPeel_ = 1;
  bool focusOnDoubleTap_ = true;
  bool viewerAllowed_ = false, createdOnce_ = false, heldForLoad_ = false, disposed_ = false;
  QTimer gapTimer_;
  QPointer<render::Viewer> viewer_;
  QPointer<AnimalSceneController> scene_;
  QPointer<OrbitAnimator> animator_;
  QMetaObject::Connection schoolMode_;
  // pointer state
  std::optional<QPointF> down_;
  qint64 downMs_ = 0;
  QPointF last_;
  bool dragging_ = false;
  DoubleTapTracker taps_;
  QElapsedTimer clock_;
};

}  // namespace veltrisa
