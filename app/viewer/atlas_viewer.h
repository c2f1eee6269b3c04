#pragma once
// The control that puts one human 3D model on screen: it waits out the gap after the last
// 3D view went away, starts the renderer's view with the empty start scene in the
// background colour, holds rendering awake while the view and its first model files load,
// hands the created view to a ModelController, and releases everything when it goes.
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "app/viewer/model_controller.h"
#include "app/viewer/orbit_animator.h"

namespace veltrisa {


// What every human viewer shares: the parts and placements of the body catalog and the
// services the controllers use. Wired by whoever owns the catalog and the settings stores.
struct AtlasViewerEnvironment {
  const SceneCatalog* catalog = nullptr;
  ControllerServices services;
  static AtlasViewerEnvironment& instance();
};

class AtlasViewerHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool wholeBody MEMBER wholeBody_)
  Q_PROPERTY(int limb MEMBER limb_)  // Limb, in declared order
  Q_PROPERTY(bool female MEMBER female_)
  Q_PROPERTY(int viewDir MEMBER viewDir_)  // ViewDir, in declared order
  Q_PROPERTY(double distanceOverride MEMBER distanceOverride_)  // 0: none
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool viewerAllowed READ viewerAllowed NOTIFY viewerAllowedChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY backgroundColorChanged)
 public:
  explicit AtlasViewerHost(QQuickItem* parent = nullptr);
  ~AtlasViewerHost() override;

  ModelChoice modelChoice() const;
  double startDistanceValue() const;
  void setVisibleSystems(std::vector<BodySystem> s) { visibleSystems_ = std::move(s); }
  void setSideFilter(SideFilter f) { sideFilter_ = f; }
  std::function<void(ModelController*)> onCreated;

  bool active() const { return active_; }
  void setActive(bool on);
  bool viewerAllowed() const { return viewerAllowed_; }
  bool ready() const { return controller_ != nullptr; }
  bool heldForLoad() const { return heldForLoad_; }
  bool disposed() const { return disposed_; }
  QColor backgroundColor() const;
  ModelController* controller() const { return controller_; }
  render::Viewer* viewer() const { return viewer_; }
  OrbitAnimator* animator() const { return animator_; }
  // Shows a tapped part selected (amber, pulsing) or clears the selection for an empty id,
  // and answers the name to show for it.
  Q_INVOKABLE QString selectPart(const QString& partId);
  // The id of the selected part; empty when nothing is selected.
  const QString& selectedPart() const { return selectedPart_; }
  // Releases the view, the controller and the render hold; the destructor calls it too.
  Q_INVOKABLE void dispose();

 signals:
  void activeChanged();
  void viewerAllowedChanged();
  void readyChanged();
  void backgroundColorChanged();
  void created();
  void selectionChanged();
  // At the start of the release, while the controller and its camera still exist.
  void releasing();

 protected:
  void componentComplete() override;

 private:
  void checkGap();
  void startView();
  void onViewerCreated(render::Viewer* v);
  void releaseLoadHold();

  bool wholeBody_ = true;
  int limb_ = int(Limb::trunk);
  bool female_ = false;
  int viewDir_ = int(ViewDir::anterior);
  double distanceOverride_ = 0;
  std::vector<BodySystem> visibleSystems_{BodySystem::bone, BodySystem::muscle};
  std::optional<SideFilter> sideFilter_;
  QString selectedPart_;
  bool viewerAllowed_ = false, heldForLoad_ = false, createdOnce_ = false, active_ = true, disposed_ = false;
  QTimer gapTimer_;
  QPointer<render::Viewer> viewer_;
  QPointer<ModelController> controller_;
  QPointer<OrbitAnimator> animator_;
  QMetaObject::Connection memoryPressure_;
};

}  // namespace veltrisa
