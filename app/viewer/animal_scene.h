#pragma once
// The 3D scene of one animal species in one renderer viewer: one model file per body system,
// each system on its own visibility layer (the peel level switches whole layers off), single
// meshes moved to the hidden layer when the user hides them or the side filter drops them,
// colours set straight on each mesh's own material, and the species camera (four standard
// views, the home pose and the framing of a set of meshes).
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/content/animal_content.h"
#include "app/shell/change_counter.h"
#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "app/viewer/highlights.h"
#include "app/viewer/model_controller.h"
#include "platform/render/viewer.h"

namespace veltrisa {

class OrbitAnimator;

// The visibility layer of a system slug: integumentary 1, muscular 2, visceral 3, the rest
// (the skeleton) the base layer; none for a slug outside the four.
std::optional<int> animalSystemLayer(const QString& slug);
// The default colour of a structure from its "#rrggbb" text; throws std::invalid_argument
// for a text that is not "#" and hexadecimal digits.
Rgba structureColor(const content::AnimalStructure& s);
// Side test of a mesh name: `right` drops "_L" names, `left` drops "_R" names.
bool animalSidePasses(AnimalSide side, const QString& meshName);
// The camera offset of a standard animal view at distance d.
render::Vec3 animalViewOffset(AnimalView3 view, double d);
// The largest extent and the middle of a species' bounds.
double speciesSize(const content::AnimalSpecies& s);
render::Vec3 speciesCentre(const content::AnimalSpecies& s);
// The first view of a species: dorsal when its view text says so, else left.
AnimalView3 firstViewOf(const content::AnimalSpecies& s);

struct WorldBox {
  render::Vec3 min, max;
  render::Vec3 centre() const { return (min + max) * 0.5; }
};
// With fewer than four boxes all stay; otherwise those whose centre lies within `radius` of
// the first box's centre (a box whose distance is not a number goes).
std::vector<WorldBox> dropOutlierBoxes(const std::vector<WorldBox>& boxes, double radius);
// The fill lights of the animal views around the species (size L, centre C).
LightRig animalLightRig(double size, const render::Vec3& centre, const RenderTuning& tuning);

class AnimalSceneController : public QObject {
  Q_OBJECT
 public:
  struct Services {
    // Resolves a model path of the content to a file path or URI (installed packs first).
    std::function<QString(const QString&)> assetUri;
    // School mode: whether a node is kept out of the picture.
    std::function<bool(const QString&)> hidesNode;
    ProfileInputs profile;
  };

  // Builds the scene over a viewer whose first system's model is loaded as `firstAsset`:
  // enables the base and peel layers, disables the hidden one, applies the peel level,
  // registers the first system and applies the rendering profile with the animal rig.
  static AnimalSceneController* create(render::Viewer* viewer, render::AssetId firstAsset,
                                       const content::AnimalSpecies& species, const content::AnimalContent& content,
                                       int initialPeel, Services services, QObject* parent = nullptr);

  const content::AnimalSpecies& species() const { return species_; }
  const content::AnimalContent& content() const { return *content_; }
  render::Viewer* viewer() const { return viewer_; }

  // --- files ---
  // The species' other systems, once for the controller's life.
  QFuture<void> ensureLoaded();
  QFuture<void> loadSystemAsset(const content::AnimalSystem& system);
  void registerAsset(const content::AnimalSystem& system, render::AssetId asset);
  std::optional<double> loadProgress() const { return loadProgress_; }
  // The systems `load` adds, in loading order (muscular, skeletal, visceral; others first).
  std::vector<const content::AnimalSystem*> systemsToLoad() const;

  // --- visibility ---
  void setPeel(int level);
  int peelLevel() const { return peelLevel_; }
  void setSideFilter(AnimalSide side);
  AnimalSide sideFilter() const { return side_; }
  void hideMeshes(const QStringList& names);
  void showAll();
  const std::set<QString>& hiddenMeshes() const { return hidden_; }
  bool meshShown(const QString& name) const;
  void applyMeshLayer(const QString& name);
  void applyAllLayers();
  std::optional<int> layerOfMesh(const QString& name) const;
  // Drawn now: registered, on an enabled layer.
  bool meshVisible(const QString& name) const;
  QStringList meshes() const;  // registration order

  // --- colours ---
  using ColourMap = std::map<QString, Rgba>;
  void applyColors(const ColourMap& colours);
  // Every mesh of the structures amber, everything else its own colour (none: no colours).
  void highlightMeshes(const QStringList& meshes);
  void applyMeshColor(const QString& name, const Rgba& c);
  const ColourMap& meshColors() const { return colours_; }
  // The colour the mesh's material shows now (none for an unknown mesh).
  std::optional<Rgba> shownColor(const QString& name) const;

  // --- camera ---
  std::optional<WorldBox> meshBounds(const QString& name) const;
  void frameMeshes(const QStringList& names, std::optional<double> minDistance = std::nullopt);
  void setView(AnimalView3 view);
  void resetView();
  AnimalView3 view() const { return view_; }
  OrbitPose pose() const;  // the home pose of the current view
  Vec3d& focus() { return focus_; }
  double distance() const { return distance_; }
  void setDistance(double d) { distance_ = d; }
  void setAnimator(OrbitAnimator* a);
  OrbitAnimator* animator() const;
  std::function<void()> onCameraMoved;

  // --- picking ---
  std::optional<QString> meshOfEntity(render::Entity e) const;
  // The mesh under a point (logical pixels); none after 2 s without an answer.
  void pickMesh(QPointF point, double pixelRatio, std::function<void(std::optional<QString>)> done);

  // --- frames ---
  void notifyChanged();  // bumps `changes` and wakes rendering
  ChangeCounter& changes() { return changes_; }
  void dispose();

 signals:
  void loadProgressChanged();

 private:
  AnimalSceneController(render::Viewer* viewer, const content::AnimalSpecies& species, const content::AnimalContent& content,
                        Services services, QObject* parent);
  QFuture<void> load();
  void setProgress(std::optional<double> p);
  void placeCamera(const render::Vec3& eye);
  void wake3s();

  QPointer<render::Viewer> viewer_;
  content::AnimalSpecies species_;
  const content::AnimalContent* content_;
  Services services_;
  std::map<QString, render::Entity> entityOfMesh_;
  std::map<QString, render::AssetId> assetOfMesh_;
  std::map<render::Entity, QString> meshOfEntity_;
  std::map<QString, QString> systemOfMesh_;
  std::map<QString, render::MaterialInstance*> materialOfMesh_;
  std::map<QString, int> layerOfMesh_;
  std::vector<QString> order_;
  std::set<QString> hidden_;
  ColourMap colours_;
  std::map<QString, QFuture<void>> systemLoads_;
  int peelLevel_ = 1;
  AnimalSide side_ = AnimalSide::both;
  std::optional<double> loadProgress_;
  Vec3d focus_;
  double distance_ = 0;
  std::optional<QFuture<void>> loadFuture_;
  ChangeCounter changes_;
  AnimalView3 view_ = AnimalView3::left;
  QPointer<OrbitAnimator> animator_;
  bool disposed_ = false;
};

}  // namespace veltrisa
