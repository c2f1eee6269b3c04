#pragma once
// The scene state of one close-up model (the heart, the teeth, a joint) in its own viewer:
// the model's nodes registered by name, the filters of the close-up screen (layer, side,
// arch, hidden groups and nodes), the nodes drawn see-through, the tints, and where the
// camera looks. Every operation changes the renderer at once and, where it changes what is
// shown, bumps `revision`.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/content/detail_catalog.h"
#include "app/shell/change_counter.h"
#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "app/viewer/render_tunables.h"
#include "app/viewer/rendering_profile.h"
#include "platform/render/viewer.h"

namespace veltrisa {

class OrbitAnimator;

using DetailRgba = std::array<double, 4>;

// The camera offset of a view direction at distance d, raised by 0.18 rad; its length is d.
render::Vec3 detailViewOffset(DetailViewDir dir, double d);
// "l" for a name ending "_l", "r" for one ending "_r", else empty.
QString sideOfPart(const QString& name);
// Some structure has a node on each side.
bool detailHasSides(const content::DetailModel& model);
bool detailHasArches(const content::DetailModel& model);
// The structure has nodes on both sides.
bool structureHasBothSides(const content::DetailStructure& s);
QStringList nodeIdsOf(const content::DetailStructure& s);
// The node of the model with the id (the first of the structure that owns it), or null.
const content::DetailNode* detailNodeById(const content::DetailModel& model, const QString& nodeId);
// The see-through alpha: 0.09 on the dark background, 0.18 on the light one.
double detailSeeThroughAlpha(bool darkBackground);
// The close-up scene's fill lights around its focus.
std::function<void(render::Viewer&)> closeUpLightRig(const render::Vec3& focus, const RenderTuning& t);

// What the scene needs from the app around it.
struct DetailSceneServices {
  // The background, quality and tuning the rendering profile reads; its background
  // listener also makes the see-through materials anew.
  ProfileInputs profile;
  std::function<bool(const QString&)> hidesNode = [](const QString&) { return false; };  // school mode
  std::function<void(int ms)> wake = [](int) {};
};

class DetailSceneController : public QObject {
  Q_OBJECT
 public:
  static constexpr double kStartDistance = 1.14;
  static constexpr int kHiddenLayer = 4;
  static constexpr int kWakeMs = 3000;
  static constexpr int kPickTimeoutMs = 2000;

  // Scales the loaded asset, registers the nodes the model's structures name and applies
  // the visibility once.
  static DetailSceneController* create(render::Viewer* viewer, render::AssetId asset, const content::DetailModel* model,
                                       DetailSceneServices services = {}, QObject* parent = nullptr);

  const content::DetailModel* model() const { return model_; }
  render::Viewer* viewer() const { return viewer_; }
  double scale() const { return scale_; }
  const std::map<QString, render::Entity>& nodeEntities() const { return nodeEntities_; }
  std::optional<QString> nodeOfEntity(render::Entity e) const;

  // --- filters ---
  bool structureMatches(const content::DetailStructure& s) const;
  bool isVisible(const QString& node) const;
  bool notHidden(const QString& groupId) const { return !hiddenGroups_.count(groupId); }
  void applyNodeVisibility(const QString& node);
  void applyVisibility();
  void setLayer(int layer);
  void setArch(DetailArch arch);
  void setSide(DetailSide side);
  void setGroupVisible(const QString& groupId, bool visible);
  void hideNodes(const QStringList& nodes);
  void isolateNodes(const QStringList& nodes);
  void showAll();
  void setSeeThrough(const std::set<QString>& nodes);
  // Every visible node that is not among `keep` becomes see-through; the others are drawn normally.
  void seeThroughOthers(const QStringList& keep);
  int layer() const { return layer_; }
  DetailSide side() const { return side_; }
  DetailArch arch() const { return arch_; }
  const std::set<QString>& hiddenNodes() const { return hiddenNodes_; }
  const std::set<QString>& hiddenGroups() const { return hiddenGroups_; }
  const std::set<QString>& seeThroughNodes() const { return seeThroughNodes_; }
  bool anythingHidden() const { return !hiddenNodes_.empty() || !seeThroughNodes_.empty(); }
  // The see-through material of a structure, made once per background.
  render::MaterialInstance* seeThroughMaterial(const content::DetailStructure& s);
  const std::map<QString, render::MaterialInstance*>& seeThroughMaterials() const { return seeThroughMaterials_; }

  // --- colours ---
  using ColourMap = std::vector<std::pair<QString, DetailRgba>>;
  void applyColors(const ColourMap& colours);
  void setBaseColour(const QString& node, const DetailRgba& c);
  const std::map<QString, DetailRgba>& tints() const { return tints_; }

  // --- camera ---
  struct WorldBox {
    render::Vec3 min, max;
  };
  std::optional<WorldBox> worldBounds(const QStringList& nodes) const;
  void frameNodes(const QStringList& nodes);
  void setView(DetailViewDir dir);
  void resetView();
  render::Vec3 homeTarget() const;
  OrbitPose pose() const;  // the home pose of the current view direction
  WorldBox orbitBox() const;
  Vec3d& target() { return target_; }
  double distance() const { return distance_; }
  DetailViewDir viewDir() const { return viewDir_; }
  std::function<void()> onCameraSet;
  void setAnimator(OrbitAnimator* a);
  OrbitAnimator* animator() const;

  // --- picking ---
  // The node under a point (logical pixels); empty when nothing, or no answer within 2 s.
  void pickNode(QPointF point, double pixelRatio, std::function<void(QString)> done);

  ChangeCounter& revision() { return revision_; }
  int revisionValue() const { return revision_.value(); }
  // Gives the see-through nodes their own materials back and destroys the made ones.
  void dispose();
  bool disposed() const { return disposed_; }

 private:
  DetailSceneController(render::Viewer* viewer, const content::DetailModel* model, DetailSceneServices services,
                        QObject* parent);
  void wake() const;
  void placeCamera();
  void rebuildSeeThrough();

  QPointer<render::Viewer> viewer_;
  render::AssetId asset_ = 0;
  const content::DetailModel* model_;
  DetailSceneServices services_;
  double scale_ = 1;
  std::map<QString, render::Entity> nodeEntities_;
  std::vector<QString> nodeOrder_;
  std::map<render::Entity, QString> nodeOfEntity_;
  std::map<QString, render::MaterialInstance*> ownMaterials_;
  std::map<QString, int> nodeLayers_;
  std::set<QString> hiddenNodes_, seeThroughNodes_, hiddenGroups_;
  std::map<QString, render::MaterialInstance*> seeThroughMaterials_;
  std::map<QString, DetailRgba> tints_;
  std::vector<QString> tintOrder_;
  int layer_ = 0;
  DetailSide side_ = DetailSide::both;
  DetailArch arch_ = DetailArch::both;
  ChangeCounter revision_;
  Vec3d target_;
  double distance_ = kStartDistance;
  DetailViewDir viewDir_ = DetailViewDir::anterior;
  QPointer<OrbitAnimator> animator_;
  bool disposed_ = false;
};

}  // namespace veltrisa
