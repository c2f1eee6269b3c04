#pragma once
// What the view saves of the atlas and of the close-up models screen check and write. Each
// screen gathers what it currently shows into one of these records when its debounced save
// or a view-memory flush runs; the functions decide whether anything is stored and store it.
#include <QString>
#include <optional>
#include <set>

#include "app/viewer/model_choice.h"
#include "app/atlas/shared_view.h"
#include "app/atlas/view_memory.h"
#include "app/shell/records.h"

namespace veltrisa {

// --- close-up models screen ---

struct CloseUpViewState {
  bool hasOrbitCamera = false;  // a scene controller with its orbit camera exists
  bool keepsViews = false;      // opened without a structure to focus
  QString modelId;              // the screen's model
  std::optional<QString> shownModelId;  // the model the controller shows (may still be the previous one)
  OrbitPose pose;
  int layer = 0;  // index of the shown layer, 0 for the first
};

// "detail:" + model id.
QString closeUpViewKey(const QString& modelId);
// {"c": the pose as six integers, "p": the layer}.
ojson closeUpViewRecord(const OrbitPose& pose, int layer);
// Stores the record under the model's key unless a guard fails; true when it was put.
bool saveCloseUpView(ViewMemory& memory, const CloseUpViewState& state);

// --- atlas ---

struct AtlasViewState {
  bool hasOrbitCamera = false;     // a model controller with its orbit camera exists
  bool keepsViews = false;         // the atlas was opened plainly
  bool storedViewPending = false;  // the stored view of the model still waits to be applied
  ModelChoice model;
  std::set<BodySystem> systems;
  int peel = 0;
  SideFilter side = SideFilter::both;
  std::optional<QString> selection;  // the selected part's id
  OrbitPose pose;
  bool xray = false;
  std::optional<SectionCut> cut;
  bool landmarksShown = false;
};

// The view the save stores: camera as focus and the orbit's eye offset; no pins, no message.
SharedView atlasSaveView(const AtlasViewState& state);
// Stores the view under the model key, then the model as the last human model, unless a
// guard fails; true when it was put.
bool saveAtlasViewState(ViewMemory& memory, const AtlasViewState& state);

}  // namespace veltrisa
