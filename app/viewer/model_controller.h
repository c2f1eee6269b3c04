#pragma once
// The scene state of one human body model in one renderer viewer: which model files are
// loaded, the registration of their parts, visibility by system, side, hiding and peel
// depth (five visibility layers), the release of hidden systems' files, part bounds and
// the camera matrices.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/viewer/model_choice.h"
#include "app/shell/change_counter.h"
#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "app/viewer/rendering_profile.h"
#include "platform/render/viewer.h"

namespace veltrisa {

class OrbitAnimator;

// The regions a model choice shows: all four for the whole body.
std::vector<Limb> limbsOf(const ModelChoice& choice);
// The region of a single-region choice (the trunk stands for the whole body's first file).
inline Limb regionOf(const ModelChoice& choice) { return choice.limb.value_or(Limb::trunk); }

// What the controller needs of a model part record of the body catalog.
struct ScenePart {
  QString id;
  Limb limb = Limb::trunk;
  int layer = 0;
  BodySystem system = BodySystem::bone;
  BodySide side = BodySide::mid;
  bool context = false;
  std::optional<std::vector<double>> colour;  // the part's own colour from its description
};

// Where a region's model sits in the whole body, and which systems its parts have.
struct RegionPlacement {
  render::Mat4 transform;
  double midlineX = 0;
  std::set<BodySystem> systems;
};

// The parts and placements the controller works from (filled from the body catalog).
struct SceneCatalog {
  std::map<QString, ScenePart> parts;
  std::map<Limb, RegionPlacement> placements, femalePlacements;
  const ScenePart* part(const QString& id) const {
    auto it = parts.find(id);
    return it == parts.end() ? nullptr : &it->second;
  }
};

// Where model files come from: the content bundle, or an installed pack.
struct ModelAssetSource {
  std::function<bool(const QString&)> hasAsset;       // "assets/model/trunk.glb"
  std::function<QString(const QString&)> assetUri;    // a file path or file:// URI
  std::function<std::optional<QString>(const QString&)> packOfAsset;
  static ModelAssetSource bundle();
};

struct ControllerServices {
  ModelAssetSource assets = ModelAssetSource::bundle();
  std::function<bool(const QString&)> hidesScenePart = [](const QString&) { return false; };  // school mode
  // Calls the function on every change of what school mode hides, while `context` lives.
  ProfileInputs::Listen listenHiddenParts;
  std::function<qint64()> nowUs;  // the clock of the release bookkeeping (microseconds)
  ProfileInputs profile;
};

enum VisibilityLayer { baseLayer = 0, peelLayer1 = 1, peelLayer2 = 2, peelLayer3 = 3, hiddenLayer = 4 };

int peelDepth(const ScenePart& part);

struct PartBounds {
  render::Vec3 centre, max, min;
};

class ModelController : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kReleaseAgeUs = 30'000'000;
  static constexpr int kReleaseTimerMs = 30'050;

  // Builds the controller (layers, the region's first base file, the rendering profile).
  static ModelController* create(render::Viewer* viewer, const SceneCatalog* catalog, ModelChoice choice,
                                 std::optional<SideFilter> side = std::nullopt,
                                 std::optional<std::vector<BodySystem>> systems = std::nullopt,
                                 ControllerServices services = {}, QObject* parent = nullptr);

  const ModelChoice& choice() const { return choice_; }
  render::Viewer* viewer() const { return viewer_; }
  const SceneCatalog* catalog() const { return catalog_; }
  const ControllerServices& services() const { return services_; }

  // --- files ---
  QFuture<void> loadModelFile(const QString& name);
  QStringList partsToLoad(const std::vector<BodySystem>& systems) const;
  QFuture<void> loadParts(const QStringList& names);
  // How long a new controller's view waits for its first files before it draws anyway.
  static constexpr int kFirstSceneHoldMs = 1000;
  QFuture<void> loadVisibleParts() { return loadParts(partsToLoad(visibleSystems_)); }
  QFuture<void> firstLoad() const { return firstLoad_; }
  std::optional<BodySystem> systemOfAsset(const QString& name) const;
  Limb limbOfNode(const QString& name) const;  // throws std::invalid_argument without a region key
  QStringList staleHiddenAssets(qint64 ageUs) const;
  void releaseUnusedAssets(qint64 ageUs = kReleaseAgeUs);
  void unloadAsset(const QString& name);
  // Memory trim: hidden systems' files go at once; the overlays and the section materials
  // that nothing shows go with them (through `releasing`).
  void releaseAll();
  const QStringList& loadedAssets() const { return loadedAssets_; }
  bool releaseTimerArmed() const { return releaseTimer_.isActive(); }
  int releaseTimerIntervalMs() const { return releaseTimer_.interval(); }
  std::optional<double> loadProgress() const { return loadProgress_; }
  // Also set by the attachment overlays while they load; listeners hear only changes.
  void setLoadProgress(std::optional<double> p) { setProgress(p); }

  // --- visibility ---
  QFuture<void> setVisibleSystems(const std::vector<BodySystem>& systems);
  void applyVisibility();
  void setSideFilter(SideFilter filter);
  void setPeel(int level);
  void setHiddenParts(std::set<QString> ids);
  const std::set<QString>& hiddenParts() const { return hiddenParts_; }
  bool isPartShown(const ScenePart& part) const;
  bool sidePasses(const ScenePart& part) const;
  bool isPartPickable(const QString& id) const;
  // Puts the part on the layer of its peel depth when shown, else on the hidden layer.
  void applyPartLayer(const ScenePart& part);
  const std::vector<BodySystem>& visibleSystems() const { return visibleSystems_; }
  SideFilter sideFilter() const { return sideFilter_; }
  int peelLevel() const { return peelLevel_; }
  std::vector<const ScenePart*> allParts() const;
  std::optional<render::Entity> entityOfPart(const QString& id) const;
  // The material instance the part's file gave it (none for a part not loaded).
  render::MaterialInstance* fileMaterialOf(const QString& id) const {
    auto it = fileMaterials_.find(id);
    return it == fileMaterials_.end() ? nullptr : it->second;
  }
  const ScenePart* partOfEntity(render::Entity e) const;

  // --- geometry and camera ---
  render::Mat4 partPlacement(Limb limb) const;  // throws std::out_of_range for a missing placement
  render::Vec3 partWorldPoint(Limb limb, const render::Vec3& p) const;
  render::Vec3 pinWorldPoint(Limb limb, const render::Vec3& p) const;  // throws std::invalid_argument
  std::optional<PartBounds> partBounds(const QString& id);
  // Moves a part within its file (joint movements); its bounds are measured again.
  void setPartTransform(const QString& id, const render::Mat4& local);
  render::Vec3 cameraPosition() const;
  // Whether a drawn part other than this one lies between the camera and the world point
  // (a few millimetres before it, so that the part's own surface at the point never counts).
  bool isPointHidden(const QString& partId, const render::Vec3& world) const;
  render::Mat4 viewProjection() const;
  bool applySideOffset(SideFilter filter);
  OrbitPose poseForView(std::optional<ViewDir> dir = std::nullopt) const;
  void setViewDirection(ViewDir dir);
  void setDistance(double d) { distance_ = d; }
  double distance() const { return distance_; }
  Vec3d& focus() { return focus_; }
  ViewDir viewDirection() const { return viewDir_; }
  void rememberViewDirection(ViewDir d) { viewDir_ = d; }  // for an animated move to it
  // The orbit camera of the view (set by the viewer host once it exists) and what runs after
  // the controller placed the camera itself (the host syncs the orbit camera with it).
  void setAnimator(OrbitAnimator* a);
  OrbitAnimator* animator() const;
  std::function<void()> onCameraMoved;

  // --- frames ---
  void requestFrame();
  void setRendering(bool on);
  ChangeCounter& changes() { return changes_; }
  void dispose();
  bool disposed() const { return disposed_; }

  // Tests: runs the release timer's action now.
  void fireReleaseTimerForTesting();

 signals:
  void loadProgressChanged();
  // A part of a newly loaded file has its entity (materials and colours follow it).
  void partRegistered(const QString& id);
  // What is shown may have changed (systems, side, hiding, newly loaded parts).
  void visibilityChanged();
  // Every part of a newly loaded file is registered.
  void assetRegistered(const QString& name);
  // The memory trim of `releaseAll`, after the hidden systems' files went.
  void releasing();
  // `dispose` has begun (`disposed` is already true): the looks give the parts their file
  // materials back and destroy their own.
  void disposing();

 private:
  ModelController(render::Viewer* viewer, const SceneCatalog* catalog, ModelChoice choice, ControllerServices services,
                  QObject* parent);
  void registerAsset(const QString& name, render::AssetId asset);
  void scheduleAssetRelease();
  qint64 now() const;
  QString prefix() const { return choice_.female ? QStringLiteral("female_") : QString(); }
  const std::map<Limb, RegionPlacement>& placements() const;
  void setProgress(std::optional<double> p);

  QPointer<render::Viewer> viewer_;
  const SceneCatalog* catalog_;
  ModelChoice choice_;
  ControllerServices services_;
  std::map<QString, render::AssetId> assets_;
  std::map<QString, QFuture<void>> loads_;
  QStringList loadedAssets_;
  std::map<QString, render::Entity> entityOfPart_;
  std::map<QString, render::AssetId> assetOfPart_;
  std::map<render::Entity, QString> partOfEntity_;
  std::vector<QString> registration_;  // part ids in registration order
  std::map<QString, int> layerOfPart_;
  std::map<QString, render::MaterialInstance*> fileMaterials_;
  std::map<QString, std::pair<render::Mat4, PartBounds>> boundsCache_;  // with the world transform they were taken at
  std::vector<BodySystem> visibleSystems_{BodySystem::bone, BodySystem::muscle};
  std::map<BodySystem, qint64> hiddenSince_;
  QTimer releaseTimer_;
  SideFilter sideFilter_ = SideFilter::right;
  int peelLevel_ = 0;
  std::set<QString> hiddenParts_;
  std::optional<double> loadProgress_;
  ChangeCounter changes_;
  double distance_ = 1.6;
  Vec3d focus_;
  ViewDir viewDir_ = ViewDir::anterior;
  bool disposed_ = false;
  QFuture<void> firstLoad_;
  QPointer<OrbitAnimator> animator_;
};

}  // namespace veltrisa
