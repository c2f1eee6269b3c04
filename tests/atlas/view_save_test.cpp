// The view saves of the close-up models screen and of the atlas: their guards and records.
#include "app/atlas/view_save.h"

#include <gtest/gtest.h>

#include "app/shell/debouncer.h"
#include "support/qt_wait.h"

using namespace veltrisa;

namespace {

// A state that passes the guards when shown is "heart", the same as the model id. Tests change one
// thing in it to make a guard fail.
CloseUpViewState closeUpShowing(const QString& shown) {
  CloseUpViewState s;
  s.hasOrbitCamera = true;
  s.keepsViews = true;
  s.modelId = QStringLiteral("heart");
  s.shownModelId = shown;
  s.pose = {{0.1234, -0.5, 0}, 3.14159, -0.0004, 2.5};
  s.layer = 2;
  return s;
}

TEST(CloseUpViewSave, WritesCameraAndLayerUnderTheModel) {
  ViewMemory memory;
  EXPECT_TRUE(saveCloseUpView(memory, closeUpShowing(QStringLiteral("heart"))));
  // The camera is stored as the orbit pose itself: target, two angles and distance, all in rounded
  // thousandths. So 3.14159 becomes 3142 and -0.0004 becomes 0. The atlas record further down
  // holds an eye offset instead.
  EXPECT_EQ(memory.get(QStringLiteral("detail:heart"))->dump(), R"({"c":[123,-500,0,3142,0,2500],"p":2})");
}

TEST(CloseUpViewSave, GuardsWriteNothing) {
  // Each change breaks a single condition of an otherwise valid state, so a failure points to the
  // guard by its name.
  const std::pair<const char*, std::function<void(CloseUpViewState&)>> cases[] = {
      {"controller still on the previous model", [](CloseUpViewState& s) { s.shownModelId = QStringLiteral("molar"); }},
      {"controller shows no model yet", [](CloseUpViewState& s) { s.shownModelId.reset(); }},
      {"no orbit camera", [](CloseUpViewState& s) { s.hasOrbitCamera = false; }},
      {"opened on a structure", [](CloseUpViewState& s) { s.keepsViews = false; }},
  };
  for (const auto& [name, change] : cases) {
    ViewMemory memory;
    CloseUpViewState s = closeUpShowing(QStringLiteral("heart"));
    change(s);
    EXPECT_FALSE(saveCloseUpView(memory, s)) << name;
    EXPECT_TRUE(memory.states().empty()) << name;
  }
}

// The counterpart for the atlas: complete and valid, so each test needs to change only what it is
// about.
AtlasViewState atlasState() {
  AtlasViewState s;
  s.hasOrbitCamera = true;
  s.keepsViews = true;
  s.model = ModelChoice::of(Limb::upper, false);
  s.systems = {BodySystem::bone, BodySystem::nerve};
  s.peel = 2;
  s.side = SideFilter::left;
  s.selection = QStringLiteral("FJ1446");
  s.pose = {{0.1, 0.2, 0}, 0, 0, 1.5};  // eye straight in front: offset (0, 0, 1.5)
  s.xray = true;
  s.cut = SectionCut{SectionAxis::sagittal, 0.25};
  return s;
}

TEST(AtlasViewSaveState, WritesTheViewThenTheLastHumanModel) {
  ViewMemory memory;
  AtlasViewState s = atlasState();
  s.landmarksShown = true;
  ASSERT_TRUE(saveAtlasViewState(memory, s));
  // The pose turns into focus and eye offset: a distance of 1.5 with both angles zero gives the
  // last three numbers 0, 0, 1500.
  EXPECT_EQ(memory.get(QStringLiteral("human:upper_limb"))->dump(),
            R"({"s":"upper_limb","y":["bone","nerve"],"p":2,"d":"l","sel":"FJ1446","c":[100,200,0,0,0,1500],)"
            R"("x":1,"cut":["sagittal",250],"lm":1})");
  EXPECT_EQ(memory.lastHumanModel(), QStringLiteral("human:upper_limb"));
}

TEST(AtlasViewSaveState, CameraOffsetFollowsTheOrbitAngles) {
  AtlasViewState s = atlasState();
  s.pose = {{0, 0, 0}, std::acos(-1.0) / 2, 0, 2};  // az 90°: the eye on +x
  const SharedView v = atlasSaveView(s);
  // The offset is distance times sine and cosine of the angle, here 2 · 1 on x and 2 · 0 on z. The
  // cosine of a rounded quarter turn is not exactly zero, hence the tolerance.
  EXPECT_NEAR(v.eyeOffset->x, 2, 1e-12);
  EXPECT_NEAR(v.eyeOffset->y, 0, 1e-12);
  EXPECT_NEAR(v.eyeOffset->z, 0, 1e-12);
  EXPECT_TRUE(v.pins.empty());
  EXPECT_TRUE(v.message.isEmpty());
}

TEST(AtlasViewSaveState, GuardsWriteNothing) {
  // While a stored view waits to be applied, the screen still shows something else, and saving
  // then would overwrite the stored view.
  const std::pair<const char*, std::function<void(AtlasViewState&)>> cases[] = {
      {"stored view not applied yet", [](AtlasViewState& s) { s.storedViewPending = true; }},
      {"opened on a shared view or a focus", [](AtlasViewState& s) { s.keepsViews = false; }},
      {"no controller or orbit camera", [](AtlasViewState& s) { s.hasOrbitCamera = false; }},
  };
  for (const auto& [name, change] : cases) {
    ViewMemory memory;
    AtlasViewState s = atlasState();
    change(s);
    EXPECT_FALSE(saveAtlasViewState(memory, s)) << name;
    EXPECT_TRUE(memory.states().empty()) << name;
  }
}

TEST(Debouncer, FlushRunsOnlyAPendingActionAndOnlyOnce) {
  int runs = 0;
  // The delay is far longer than the test, so the timer cannot fire and each counted run comes
  // from flush().
  Debouncer d([&] { ++runs; }, 60'000);
  d.flush();
  EXPECT_EQ(runs, 0) << "nothing pending";
  d.schedule();
  d.schedule();
  EXPECT_TRUE(d.pending());
  d.flush();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(d.pending());
  // The first flush cleared the pending state, so a second one finds nothing to do.
  d.flush();
  EXPECT_EQ(runs, 1);
}

TEST(Debouncer, RunsOnceAfterTheQuietTime) {
  int runs = 0;
  // The shortest delay lets the real timer fire here, without flush().
  Debouncer d([&] { ++runs; }, 1);
  d.schedule();
  d.schedule();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return runs > 0; }));
  EXPECT_EQ(runs, 1) << "two schedules in a row run the action once";
  EXPECT_FALSE(d.pending());
}

}  // namespace
