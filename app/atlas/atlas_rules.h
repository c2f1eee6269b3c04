#pragma once
// The rules of the atlas screen that do not need a viewer: which chips stand, what Escape
// undoes next, the tools grid and its tiles, the region presets and the region jump, the
// selection panel's texts and the parts a selection stands for, and the muscles that attach
// to an isolated bone. The screen state (AtlasScreenState) asks these and shows the answers.
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

#include "app/atlas/entry_routes.h"  // isWideLayout: 900 logical pixels and wider
#include "app/content/body_catalog.h"
#include "app/shell/enums.h"
#include "app/shell/records.h"
#include "app/viewer/attachments.h"
#include "app/viewer/model_choice.h"

namespace veltrisa {

// The bone system is visible and either everything is peeled (level 3) or the muscles are off.
bool isBoneView(const std::set<BodySystem>& systems, int peelLevel);

// --- chips ---
struct ChipInputs {
  bool wholeBody = true;
  int peelLevel = 0;
  bool boneVisible = false;
  bool landmarkMode = false;
  bool boneView = false;
  bool xray = false;
  bool sectionCut = false;
  bool isolation = false;
  bool isolationHasMuscle = false;
  bool relationHighlight = false;
  bool partsChanged = false;
};
// The chip keys in their order: "chip_scene", "chip_peel", "chip_landmarks", "chip_xray",
// "chip_section", "isolation" (the isolation legend, which has no key of its own) and
// "chip_showAll"; empty when no chip stands.
QStringList atlasChips(const ChipInputs& in);
// The landmark hint line under the chips.
bool landmarkHintShown(bool boneVisible, bool landmarkMode, bool boneView, bool partSelected, bool selectedIsBone);

// --- Escape ---
enum class UnwindStep { none, clearSelection, exitIsolation, clearSection, xrayOff, showChrome };
UnwindStep unwindStep(bool partSelected, bool isolation, bool sectionCut, bool xray, bool chromeVisible);

// --- tools sheet ---
// 5 columns from 560 px, 3 from 360 px, else 2.
int toolColumns(double width);
double toolTileWidth(double width);
enum class ToolNote { none, needsMuscle, needsMuscleOrBone, needsVesselOrNerve };
struct ToolTileRule {
  QString key;   // "tool_xray" …
  QString icon;  // the icon font's name
  bool active = false;
  bool enabled = true;
  ToolNote note = ToolNote::none;
};
struct ToolInputs {
  bool xray = false;
  bool sectionCut = false;
  bool boneVisible = false;
  bool landmarkMode = false;
  bool boneView = false;
  bool isolation = false;
  const content::ModelPart* selected = nullptr;
};
// The tiles in their order; the landmarks tile only while the bone system is visible; no AR
// tile on the desktop.
std::vector<ToolTileRule> toolTiles(const ToolInputs& in);

// --- region presets and jump ---
struct RegionPreset {
  QString name;
  double height = 0;
  double distance = 0;
};
const std::vector<RegionPreset>& regionPresets();
// The preset whose height is nearest to y; ties keep the earlier preset.
int nearestRegionPreset(double y);
// Focus (0, height, 0), the azimuth and elevation of `current`, the preset's distance.
OrbitPose regionPoseFrom(const RegionPreset& preset, const OrbitPose& current);
// The chrome is visible and the camera at least 1.2 times closer than at home.
bool regionJumpShown(bool chromeVisible, std::optional<double> homeRadius, double currentRadius);
// The gesture hint is due once: not shown before, the whole body, zoomed in twofold.
bool navCoachDue(std::optional<bool> coachShown, bool wholeBody, double peakZoom);

// --- selection ---
// The parts that stand for a selected part: its muscle's parts, else its bone's, else every
// part of its structure, else the part itself.
std::set<QString> scenePartNodes(const content::ModelPart& part, const content::BodyCatalog& catalog);
// The ids to hide or fade for a selection: the muscle's parts, else the part alone.
std::set<QString> muscleOrPartIds(const content::ModelPart& part);
// The peel depth of a catalog part: its layer clamped to 1..3 for a muscle, 0 otherwise.
int partPeelDepth(const content::ModelPart& part);
// Peeling to `level` takes the part away.
bool peeledAway(const content::ModelPart& part, int level);
// The selection panel's values derived from the part.
struct PanelInfo {
  QString displayName, latin, english, kindLine, action, origin, insertion, nerve;
  int depthIndex = -1;          // the muscle's depth word: 0, 1, 2, 3 (3 or more); -1 without a muscle
  QString detailsRoute;         // "muscle", "bone", "structure" or empty
  QString detailsId;
  bool hasMuscle = false;
  bool hasBone = false;
  bool canIsolate = false;
  bool showBranch = false;      // artery, vein or nerve
};
struct PanelTexts {
  QString contentLanguage = QStringLiteral("en");
  QStringList systemLabels;  // nine, in BodySystem order
  QStringList depthLabels;   // four
  QString leftLabel, rightLabel;
};
PanelInfo panelInfo(const content::ModelPart& part, const PanelTexts& texts);

// --- isolation ---
// The bone's parts on the selected part's side: all for a midline part, else those on its
// side or the midline.
std::set<QString> attachmentNodesOfPart(const content::ModelPart& part);
std::vector<MuscleAttachment> filterBySet(const std::vector<MuscleAttachment>& attachments, const std::set<QString>& boneIds);
std::vector<MuscleAttachment> nodesOfRecord(const std::vector<MuscleAttachment>& attachments, const content::Muscle& muscle);
struct AttachedMuscles {
  std::vector<const content::Muscle*> origins, insertions;
};
// Each muscle once per end, sorted by its shown name; attachments of unknown parts are left out.
AttachedMuscles attachedMuscles(const std::vector<MuscleAttachment>& attachments, const content::BodyCatalog& catalog);
// The regions to load before isolating: the bone's own region, or for a muscle the regions
// of every bone whose match words occur in its origin and insertion (its own region too).
std::vector<Limb> isolationRegions(const content::ModelPart& part, const content::BodyCatalog& catalog);

// --- systems of a model ---
// The systems present in the model: for the whole body in any region.
std::set<BodySystem> systemsPresent(const ModelChoice& choice, const content::BodyCatalog& catalog);

// --- parking ---
// Covered by another 3D screen, or by a screen opened above the atlas.
inline bool isHiddenByScreens(int otherThreeDScreens, bool belowTop) { return otherThreeDScreens > 0 || belowTop; }

}  // namespace veltrisa
