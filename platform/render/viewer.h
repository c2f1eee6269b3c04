#pragma once
// A renderer viewer: one 3D view with its scene, camera, lights, environment and view
// options, built over Qt Quick 3D from scene nodes made at run time. Scene code talks to
// it in entities (integer handles of the nodes of loaded assets and of lights), material
// instances with named parameters and five visibility layers. A viewer is "no longer
// active" once its teardown has begun: asset destroys become no-ops and picks are never
// answered.
#include <QColor>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QVector4D>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/render/gltf_io.h"
#include "platform/render/grading.h"
#include "platform/render/merged_draws.h"
#include "platform/render/rest_delay.h"
#include "platform/render/material.h"
#include "platform/render/math3d.h"

class QQuickItem;
class QQmlComponent;
class QQmlEngine;
class QUrl;
class QQuickWindow;
class QTimer;

namespace veltrisa::render {

using Entity = quint32;   // 0 is no entity
using AssetId = quint32;  // 0 is no asset
inline constexpr int kLayerCount = 5;

struct Box {
  Vec3 centre, halfExtent;
};

struct PickAnswer {
  Entity entity = 0;  // 0: nothing under the pixel
  double x = 0, y = 0;  // fragment window coordinates, physical pixels from the top left
  double depth = 1;     // window depth 0..1 under the viewer's projection
};

struct ViewerOptions {
  QString key;                 // stable identity of the view
  QString initialModel;        // a glTF binary shown as the start scene (may be empty)
  // A glTF binary of parts too small to cover a pixel (may be empty). The first time frames
  // are held (the files of the first scene being read), the moving view, which draws a scene
  // as it comes in, draws it once behind the placeholder: the renderer makes its shaders for
  // the parts' looks meanwhile, instead of in the frame that first shows the parts.
  QString warmUpModel;
  QVector4D clearColor{0, 0, 0, 1};  // linear colour
  QColor placeholderColor{Qt::black};  // shown (with a busy indicator) until ready
  Vec3 eye{0, 0, 1}, target{0, 0, 0};
  std::function<void(class Viewer*)> onCreated;
};

struct LightDesc {
  enum class Type { directional, point } type = Type::directional;
  std::array<double, 3> color{1, 1, 1};
  double intensity = 0;  // lux for a directional light, candela-like for a point light
  bool castShadows = false;
  Vec3 position, direction{0, -1, 0};
  double falloff = 1;  // point light radius
  double innerCone = 0, outerCone = 0;  // spot cones (unused by point lights)
};

struct ShadowOptions {
  int mapSize = 1024;
  bool screenSpaceContactShadows = false;
  double contactDistance = 0.03;
};

enum class AoQuality { low, medium, high, ultra };
struct AmbientOcclusion {
  bool enabled = false;
  bool groundTruth = false;  // the other kind is scalable ambient occlusion
  double radius = 0.3, power = 1, bias = 0.0005, resolution = 0.5, intensity = 1, bilateralThreshold = 0.05;
  AoQuality quality = AoQuality::low;
};

struct AntiAliasing {
  bool msaa = false, fxaa = false, taa = false;
};

// What a viewer reports of its state (tests and logs read it).
struct ViewState {
  bool shadows = false;
  AmbientOcclusion ao;
  AntiAliasing aa;
  std::optional<ColorGrading> grading;
  QString renderQuality;
  double bloom = 0;
  bool dithering = false;
  bool sky = false;
  QString skyPath, iblPath;
  double iblIntensity = 0;
  QVector4D clearColor;
};

class Viewer : public QObject {
  Q_OBJECT
 public:
  // Builds the view inside `host` (filling it). The created callback runs once the start
  // scene is up and the first frame has been drawn.
  static Viewer* create(QQuickItem* host, ViewerOptions options, QObject* owner = nullptr);
  ~Viewer() override;

  const QString& key() const { return options_.key; }
  bool ready() const { return ready_; }
  bool active() const { return active_; }
  // Begins the teardown: the view leaves the screen and the viewer stops answering.
  void teardown();

  // Rendering of this view on or off.
  void setRendering(bool on);
  bool rendering() const { return rendering_; }
  // No 3D frame (the placeholder shows) until releaseFrames, or maxMs at the most: while a
  // first scene comes in, so that its first frame is not held up by frames of an empty or
  // half-built view (on a software renderer each costs a frame's full price). The first
  // hold draws the warm-up scene once meanwhile (see ViewerOptions::warmUpModel).
  void holdFrames(int maxMs);
  void releaseFrames();
  bool framesHeld() const { return held_; }

  // --- assets ---
  // Loads a glTF binary from a path or a file:// URI. Parsing runs off the UI thread; the
  // future completes on the UI thread with the asset, or fails with the reason.
  QFuture<AssetId> loadAsset(const QString& pathOrUri, bool addToScene);
  // Starts reading a file on a worker thread ahead of its loadAsset (which then takes the
  // result), so that several files are read in parallel while they are built in order.
  void prefetchAsset(const QString& pathOrUri);
  // Synchronous form of the same (the start scene, tools).
  std::variant<AssetId, QString> loadAssetNow(const QString& pathOrUri, bool addToScene);
  std::vector<Entity> entitiesOf(AssetId asset) const;  // file order
  QString nameOf(Entity e) const;
  void setRootTransform(AssetId asset, const Mat4& m);
  void setShadowCasting(AssetId asset, bool cast, bool receive);
  void destroyAsset(AssetId asset);
  bool hasAsset(AssetId asset) const { return assets_.count(asset) != 0; }
  int assetCount() const { return int(assets_.size()); }

  // --- entities ---
  bool isRenderable(Entity e) const;
  // Whether the entity's mesh carries colours per vertex (its materials multiply them in).
  bool hasVertexColours(Entity e) const;
  MaterialInstance* materialOf(Entity e) const;  // primitive 0
  void setMaterial(Entity e, MaterialInstance* m);  // primitive 0
  void setLayer(Entity e, int layer);
  int layerOf(Entity e) const;
  void setLayerEnabled(int layer, bool on);
  bool layerEnabled(int layer) const { return layer >= 0 && layer < kLayerCount && layers_[layer]; }
  void addToScene(Entity e);
  void removeFromScene(Entity e);
  bool inScene(Entity e) const;
  // Drawn now: in the scene, on an enabled layer, rendering on.
  bool isDrawn(Entity e) const;
  std::optional<Box> localBox(Entity e) const;
  Mat4 localTransform(Entity e) const;
  void setLocalTransform(Entity e, const Mat4& m);
  Mat4 worldTransform(Entity e) const;

  // --- camera ---
  void lookAt(const Vec3& eye, const Vec3& target, const Vec3& up = {0, 1, 0});
  Mat4 cameraModelMatrix() const { return cameraModel_; }
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  QSize viewportSize() const;  // physical pixels
  double devicePixelRatio() const;
  double verticalFov() const { return fovY_; }

  // --- materials ---
  std::variant<std::shared_ptr<Material>, QString> createMaterial(const QByteArray& fileBytes);
  MaterialInstance* createInstance(const std::shared_ptr<Material>& material);
  MaterialInstance* createStandardInstance(bool blended);
  void destroyInstance(MaterialInstance* instance);
  void destroyMaterial(const std::shared_ptr<Material>& material);
  int liveInstances() const { return int(instances_.size()); }

  // --- lights and environment ---
  Entity addLight(const LightDesc& light);
  void setLightDirection(Entity light, const Vec3& direction);
  std::optional<Vec3> lightDirection(Entity light) const;
  std::optional<LightDesc> lightOf(Entity light) const;
  void setShadowOptions(Entity light, const ShadowOptions& o);
  void removeLight(Entity light);
  std::vector<Entity> lights() const;
  void setIndirectLight(const QString& ktxPath, double intensity);
  void removeIndirectLight();
  void setSkybox(const QString& ktxPath);
  void setSolidBackground(const QVector4D& linearColor);
  void setShadows(bool on);
  void setAmbientOcclusion(const AmbientOcclusion& ao);
  void setAntiAliasing(const AntiAliasing& aa);
  void setColorGrading(std::optional<ColorGrading> grading);
  void setRenderQuality(const QString& level);
  void setBloom(double strength);
  // The grading pass covers only where the drawn parts' bounds fall on screen (the rest is
  // background, drawn without grading); off, it covers the whole view. On unless set.
  void setGradedAreaFollowsParts(bool on);
  // What the grading pass covers now, as fractions of the view: x, y, width, height.
  QVector4D gradedArea() const { return gradedArea_; }
  void setDithering(bool on);
  const ViewState& viewState() const { return state_; }

  // --- interaction quality ---
  // While the camera moves (or parts arrive), the costly passes (ambient occlusion,
  // multisampling, the grading's edge blend) step down; once it has rested they come back
  // and one full-quality frame is drawn (fullQualityFrameDrawn). viewState() keeps what
  // was asked for. On by default. The camera rests after kRestDelayMs without a step, or
  // sooner when its steps come at a steady pace (see RestDelay); parts arriving wait the
  // full delay. Stepping down with occlusion or multisampling to leave out, a second view of
  // the same scene draws, without them: each view keeps its targets, so none is made again
  // when the camera stops or starts.
  static constexpr int kRestDelayMs = RestDelay::kLongestMs;
  // The wait without a step, after the steps so far, before the camera counts as resting.
  int restDelayMs() const { return restDelay_.ms(); }
  // The camera is known to have stopped (a drag let go): full quality comes back without
  // waiting out the rest delay. A camera that moves after all steps down again.
  void settle();
  void setInteractionQuality(bool on);
  bool interactionQuality() const { return interactionQuality_; }
  bool steppedDown() const { return stepDown_; }
  // From a camera step until the camera rests (coarser levels, sheets' back faces left out).
  bool cameraMoving() const { return moving_; }
  quint64 fullQualityFrames() const { return fullQualityFrames_; }

  // --- levels of detail ---
  // Once a file is in, coarser levels of its larger meshes are made on a worker thread
  // (detailLevelsReady follows). Each part is then drawn with the coarsest level whose
  // deviation from the full surface spans at most kRestDetailPixels on screen, or
  // movingDetailPixels() while the camera moves. A part asked for in full detail (a
  // selection) and a part the eye is inside of are always drawn in full. Picking and hit
  // points always use the full meshes.
  // At rest, a pixel and a half: the whole body then draws about two thirds of the
  // triangles it would at one pixel (200 k against 290 k), and the frame at rest is a sixth
  // shorter, while no outline lies more than a pixel and a half off the full surface (side
  // by side with one pixel, only a few more facets on small bones tell them apart, and only
  // magnified).
  static constexpr double kRestDetailPixels = 1.5;
  static constexpr double kMovingDetailPixels = 6.0;
  // The bound while the camera moves, for a machine that needs a lighter moving picture:
  // from kRestDetailPixels to kMaxMovingDetailPixels (kMovingDetailPixels unless set). A value
  // out of that range is brought back into it; one that is not a finite number gives the
  // default. Applied at once.
  static constexpr double kMaxMovingDetailPixels = 24.0;
  void setMovingDetailPixels(double pixels);
  double movingDetailPixels() const { return movingDetailPixels_; }
  // Sheets' back faces are left out while moving only from this many times a file's
  // bounding radius away from its centre (the whole body, a region seen whole).
  static constexpr double kSheetCullDistance = 2.5;
  void setFullDetail(Entity e, bool on);
  bool fullDetail(Entity e) const;
  // Off: every part in full detail (comparisons and tools). On by default.
  void setDetailLevelsEnabled(bool on);
  bool detailLevelsEnabled() const { return detailLevelsEnabled_; }
  bool hasDetailLevels(AssetId asset) const;
  // Assets whose levels are still being made.
  int pendingDetailLevels() const;
  // The level primitive 0 of the entity is drawn with (0: full), and how many coarser
  // levels it has.
  int detailLevel(Entity e) const;
  int detailLevelCount(Entity e) const;
  // Triangles drawn now over all drawn entities (benchmarks and tests).
  qint64 drawnTriangles() const;
  // The same counted from the index lists handed to the renderer (tests).
  qint64 trianglesInDraws() const;
  // Draw calls now: the parts drawn on their own and the merged draws.
  int drawCount() const;

  // --- merged draws ---
  // Opaque parts of one file that look alike (the material their file gave them, unchanged,
  // in the place their file put them) are drawn together, one draw per look, each at its
  // own level of detail. A part whose look, place or visibility changes is drawn on its
  // own until it is back to its file's. Off: every part on its own (comparisons). On by
  // default.
  void setDrawMerging(bool on);
  bool drawMerging() const { return mergingEnabled_; }
  // Whether the entity is drawn now as part of a merged draw.
  bool drawnMerged(Entity e) const;
  quint64 detailSwitches() const { return detailSwitches_; }

  // --- picking ---
  // Asks for the entity under a pixel (rows counted from the bottom); the answer comes
  // once, later, on the UI thread; a viewer that is no longer active never answers.
  void pick(int x, int yFromBottom, std::function<void(PickAnswer)> answer);
  // The nearest drawn surface that the segment from..to (world points) crosses: its entity
  // and the world point, answered at once from our own copy of the geometry.
  std::optional<std::pair<Entity, Vec3>> firstHit(const Vec3& from, const Vec3& to) const {
    if (!active_ || !root_) return std::nullopt;
    return castRay(from, to);
  }

  // The view item (for grabbing frames).
  QQuickItem* item() const { return root_; }
  QQuickWindow* window() const;

 signals:
  void readyChanged();
  void fullQualityFrameDrawn();
  void detailLevelsReady(quint32 asset);

 private:
  // The geometries one model can draw: [0] the full mesh, then the coarser levels.
  struct DetailSet {
    std::vector<QPointer<QObject>> geometries;
    std::vector<double> errors;     // of the coarser levels, in mesh units
    std::vector<qint64> triangles;  // per geometry
    int current = 0;
  };
  struct EntityRec {
    AssetId asset = 0;
    Entity parent = 0;
    QString name;
    QPointer<QObject> node;
    std::vector<QPointer<QObject>> models;  // renderables: primitive 0 first
    MaterialInstance* material = nullptr;
    std::optional<Box> box;
    Mat4 local;
    int layer = 0;
    bool inScene = true;
    bool renderable = false;
    bool vertexColours = false;
    bool light = false;
    LightDesc lightDesc;
    std::vector<DetailSet> detail;  // parallel to models
    bool fullDetail = false;
    std::vector<MaterialInstance*> fileMaterials;  // parallel to models
    bool merged = false;
  };
  struct MergedDraw {
    QPointer<QObject> model, geometry;
    MaterialInstance* material = nullptr;
    const MergePlan* plan = nullptr;  // the plan its buffers come from
    int group = 0;
    int buffer = MergePlan::kFullBuffer;
    std::vector<int> members;  // the group's members in its list as last sent, in their order, with their levels
    bool sent = false;
    bool shown = false;
    bool twoSided = false;  // its look shows both faces of an open sheet
    bool culled = false;    // its back faces left out for now (see cullSheetsWhileMoving)
  };
  struct AssetRec {
    QPointer<QObject> root;
    std::vector<Entity> entities;
    Mat4 rootTransform;
    std::shared_ptr<const MeshFile> file;
    std::vector<MaterialInstance*> fileMaterials;
    bool detailLevels = false;
    std::shared_ptr<const MergePlan> plan;
    // With the levels of detail turned off, the plan with the levels waits here while a plan
    // of the full meshes is drawn.
    std::shared_ptr<const MergePlan> levelledPlan;
    std::vector<MergedDraw> draws;  // one a group and buffer of the plan
    std::vector<std::vector<int>> order;  // per group: its members, nearest first as seen from orderedFrom
    std::optional<Vec3> orderedFrom;
    bool mergeDirty = false;  // which parts are drawn merged may have changed
    bool listsDirty = false;  // only the levels or the order of the merged parts
    bool drawnAsFiled = false;  // every part of the file drawn as filed: none hidden, peeled, moved or restyled
    std::optional<std::pair<bool, bool>> shadows;  // cast, receive
  };
  struct LoadedFile {
    GltfResult file;
    std::shared_ptr<const FileDetailLevels> levels;  // from the cache of levels, when it has them
    std::shared_ptr<const MergePlan> plan;
    QString path;
  };
  static LoadedFile readAndPlan(const QString& path);

  explicit Viewer(ViewerOptions options, QObject* owner);
  QObject* make(const QString& type, QObject* parent);
  QObject* makeFromSource(const QString& qml, QObject* parent, bool sceneNode);
  QObject* instantiate(QQmlComponent* component, QObject* parent, bool sceneNode);
  AssetId buildAsset(const LoadedFile& loaded, bool addToScene);
  void attachDetailLevels(AssetId asset, const std::shared_ptr<const FileDetailLevels>& levels,
                          std::shared_ptr<const MergePlan> plan);
  MaterialInstance* makeFileMaterial(const MaterialDesc& m);
  void showNode(const EntityRec& e);
  void markMergeDirty(AssetId asset, bool listsOnly = false);
  void flushMerges();
  void rebuildMerged(AssetRec& a, bool listsOnly = false);
  void planWithoutLevels(AssetRec& a);
  void cullSheetsWhileMoving(AssetRec& a);
  void cullSheetsWhileMoving();
  void dropMergedDraws(AssetRec& a);
  // In the scene (with every parent) and on an enabled layer, whether rendering is on or not.
  bool shownInScene(Entity e, const EntityRec& rec) const;
  // The entity's transform within its asset (its parents' and its own, not the asset's).
  Mat4 placementInAsset(const EntityRec& e) const;
  void applyTransform(QObject* node, const Mat4& m);
  void refreshVisibility(const EntityRec& e);
  void becomeReady();
  void useWindow(QQuickWindow* w);
  void answerPicks();
  void startDetailLevels(AssetId asset, const QString& path);
  void updateDetailLevels();
  void applyDetailLevel(EntityRec& e, Entity id, double viewportHeight, const Vec3& eye);
  std::optional<std::pair<Entity, Vec3>> castRay(const Vec3& from, const Vec3& to) const;
  struct PendingPick {
    int x, yFromBottom;
    std::function<void(PickAnswer)> answer;
  };
  std::vector<PendingPick> pendingPicks_;
  std::map<QString, QFuture<LoadedFile>> prefetched_;
  // Both views' environments; setRestEnv: the resting view's only (the passes the moving
  // view goes without).
  void setEnv(const char* name, const QVariant& v);
  void setEnvEnum(const char* name, const char* key);
  void setRestEnv(const char* name, const QVariant& v);
  // Sets a texture property of both environments (type: the texture's QML type).
  void setEnvTexture(const char* name, const QString& type, const QString& path);
  void rebuildEffects();
  void applyBackground();
  void aimSky();
  void aimGradedArea();
  // A camera step (cameraStep) or parts coming or going.
  void noteSceneMoved(bool cameraStep = false);
  void cameraRested();
  void applyStepDown(bool down);
  bool motionCostsPasses() const;
  bool movingViewDrawn() const;
  bool restViewPasses() const;  // occlusion, multisampling or temporal blending: what the moving view leaves out
  QObject* scene() const;
  QObject* camera() const;
  QObject* env() const;
  QObject* movingEnv() const;

  ViewerOptions options_;
  QPointer<QQuickItem> root_;
  QPointer<QQuickItem> view_, movingView_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection beforeSync_;
  QPointer<QQuickWindow> lastWindow_;  // the last window the view was in (its frames may still draw it)
  QQmlEngine* engine_ = nullptr;
  std::map<QString, QQmlComponent*> components_;
  bool ready_ = false;
  bool active_ = true;
  bool rendering_ = true;
  bool held_ = false;
  bool warmedUp_ = false, warmingUp_ = false;  // the warm-up scene: drawn once; being drawn
  void warmUp();
  int holdGeneration_ = 0;
  void showView();
  std::array<bool, kLayerCount> layers_{true, true, true, true, true};
  std::map<Entity, EntityRec> entities_;
  std::map<AssetId, AssetRec> assets_;
  QHash<QObject*, Entity> entityOfModel_;
  std::vector<std::unique_ptr<MaterialInstance>> instances_;
  std::vector<std::shared_ptr<Material>> materials_;
  Entity nextEntity_ = 1;
  AssetId nextAsset_ = 1;
  Mat4 cameraModel_;
  double fovY_ = 0.7853981633974483;  // 45 degrees
  double zNear_ = 0.05, zFar_ = 100;
  ViewState state_;
  bool interactionQuality_ = true;
  bool stepDown_ = false;
  bool moving_ = false;
  bool detailLevelsEnabled_ = true;
  double movingDetailPixels_ = kMovingDetailPixels;
  bool mergingEnabled_ = true;
  bool mergeQueued_ = false;
  quint64 detailSwitches_ = 0;
  quint64 fullQualityFrames_ = 0;
  QTimer* restTimer_ = nullptr;
  bool settling_ = false;  // the rest timer was cut short by settle()
  RestDelay restDelay_;
  QElapsedTimer stepClock_;
  // Camera steps taken, and the last one of them in a frame on screen (written on the render
  // thread, held apart from the viewer so that a frame ending as it goes does no harm).
  struct StepMarks {
    std::atomic<quint64> taken{0}, synced{0}, shown{0};
  };
  std::shared_ptr<StepMarks> steps_ = std::make_shared<StepMarks>();
  QMetaObject::Connection stepSynced_, stepShown_;
  // Sets the grading pass (the view's item that shows it graded) for the edge blend and sky
  // in use, with the grading's table, and shows it.
  void chooseGradingPass();
  QObject* gradingPass() const;
  void showGradingPass(bool on);
  bool gradingShown_ = false;
  bool gradedAreaFollowsParts_ = true;
  QVector4D gradedArea_{0, 0, 1, 1};
  // The world bounds (low and high corners) of every part drawn, made again when parts are
  // shown, hidden, moved, added or taken away.
  std::vector<std::pair<Vec3, Vec3>> drawnBounds_;
  bool drawnBoundsDirty_ = true;
  // The grading the pass's table was made for; the sky its faces were read from, and whether
  // they could be.
  std::optional<ColorGrading> gradingTableFor_;
  QString gradingSkyFor_;
  bool gradingSkyShown_ = false;
  bool gradingSkyByHeight_ = false;  // the pass reads the sky's ramp (see skyRampFile)
  std::optional<std::array<double, 11>> skyAimedAt_;  // the camera the sky's rays were set for
  // Per view (resting, moving): each environment has textures of its own.
  std::array<QPointer<QObject>, 2> probeTextures_, skyTextures_;
};

// Light units of the scene code to the renderer's brightness scale.
double directionalBrightness(double lux);
double pointBrightness(double intensity);
double probeExposure(double intensity);

// sRGB (0..1) to linear light, per channel.
double srgbToLinear(double c);
double linearToSrgb(double c);

}  // namespace veltrisa::render
