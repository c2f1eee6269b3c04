#include "app/atlas/view_save.h"

#include "app/viewer/orbit_camera.h"

namespace veltrisa {

QString closeUpViewKey(const QString& modelId) { return QStringLiteral("detail:") + modelId; }

ojson closeUpViewRecord(const OrbitPose& pose, int layer) {
  ojson c = ojson::array();
  for (std::int64_t v : poseToIntList(pose)) c.push_back(v);
  ojson j = ojson::object();
  j["c"] = std::move(c);
  j["p"] = std::max(layer, 0);
  return j;
}

bool saveCloseUpView(ViewMemory& memory, const CloseUpViewState& s) {
  // A controller still showing the previous model must not write its camera under the new one.
  if (!s.hasOrbitCamera || !s.keepsViews || s.modelId.isEmpty() || s.shownModelId != s.modelId) return false;
  memory.put(closeUpViewKey(s.modelId), closeUpViewRecord(s.pose, s.layer));
  return true;
}

SharedView atlasSaveView(const AtlasViewState& s) {
  SharedView v;
  v.limb = s.model.whole ? std::nullopt : s.model.limb;
  v.female = s.model.female;
  v.systems = s.systems;
  v.peel = std::clamp(s.peel, 0, 3);
  v.side = s.side;
  v.selection = s.selection && !s.selection->isEmpty() ? s.selection : std::nullopt;
  v.focus = s.pose.focus;
  v.eyeOffset = fromVec(orbitOffset(s.pose.az, s.pose.el, s.pose.r));
  v.focusMode = s.xray;
  v.cut = s.cut;
  return v;
}

bool saveAtlasViewState(ViewMemory& memory, const AtlasViewState& s) {
  // Before the stored view is on screen the camera is still the opening one: writing it
  // would replace the view the user left.
  if (!s.hasOrbitCamera || !s.keepsViews || s.storedViewPending) return false;
  saveAtlasView(memory, s.model, atlasSaveView(s), s.landmarksShown);
  return true;
}

}  // namespace veltrisa
