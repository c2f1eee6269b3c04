// Frames of the fixture body for looking at: whole body and one region on the dark and the
// light background, with the full rendering profile. Runs only when
// VELTRISA_SCREENSHOT_DIR names a folder to write the PNG files into.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/viewer/model_controller.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

// Writes the box models into a temporary folder, describes them in a catalog and renders four
// frames: each background with the whole body and with the trunk alone.
TEST(Screenshots, FixtureBodyDarkAndLight) {
  const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "VELTRISA_SCREENSHOT_DIR not set";
  QDir().mkpath(out);
  QTemporaryDir dir;
  // The colours also classify the parts: the loop below compares with `muscle` to choose system
  // and depth, so a muscle part must use exactly this value.
  const std::array<double, 4> bone{0.82, 0.78, 0.68, 1}, muscle{0.7, 0.23, 0.2, 1};
  SceneCatalog cat;
  std::vector<fixtures::BoxPart> trunk = {
      {"skull", {0, 0.72, 0}, {0.09, 0.11, 0.1}, bone},          {"spine", {0, 0.2, -0.06}, {0.03, 0.35, 0.03}, bone},
      {"chest_muscle", {0, 0.35, 0.02}, {0.16, 0.17, 0.09}, muscle}, {"abdomen_muscle", {0, 0.05, 0.02}, {0.13, 0.13, 0.08}, muscle},
      {"pelvis", {0, -0.12, 0}, {0.15, 0.06, 0.08}, bone},       {"thigh_right", {-0.09, -0.42, 0}, {0.06, 0.22, 0.06}, muscle},
      {"thigh_left", {0.09, -0.42, 0}, {0.06, 0.22, 0.06}, muscle}, {"shin_right", {-0.09, -0.76, 0}, {0.04, 0.11, 0.04}, bone},
      {"shin_left", {0.09, -0.76, 0}, {0.04, 0.11, 0.04}, bone}};
  // The side comes from the name's ending: "thigh_left" is left, "shin_right" is right, and
  // "skull", with neither ending, is mid.
  for (const auto& b : trunk)
    cat.parts[b.name] = ScenePart{b.name, Limb::trunk, b.color == muscle ? 1 : 0,
                                  b.color == muscle ? BodySystem::muscle : BodySystem::bone,
                                  b.name.endsWith("_left") ? BodySide::left : b.name.endsWith("_right") ? BodySide::right : BodySide::mid,
                                  false, std::nullopt};
  // The arm is modelled around its own origin in a separate file; the placement of Limb::upper
  // below moves it to the shoulder side of the trunk.
  std::vector<fixtures::BoxPart> arm = {{"arm_right", {0, 0, 0}, {0.045, 0.3, 0.045}, muscle}};
  cat.parts["arm_right"] = ScenePart{"arm_right", Limb::upper, 1, BodySystem::muscle, BodySide::right, false, std::nullopt};
  ASSERT_TRUE(fixtures::writeBoxes(dir.filePath("model/trunk.glb"), trunk));
  ASSERT_TRUE(fixtures::writeBoxes(dir.filePath("model/upper_limb.glb"), arm));
  cat.placements[Limb::trunk] = {render::Mat4::identity(), 0, {BodySystem::bone, BodySystem::muscle}};
  cat.placements[Limb::upper] = {render::Mat4::translate({-0.22, 0.22, 0}), 0.22, {BodySystem::muscle}};
  for (const bool dark : {true, false}) {
    for (const bool whole : {true, false}) {
      // Each combination gets its own window, viewer and controller, so no camera or background
      // state carries over between frames.
      testing::SceneWindow win(480, 640);
      ControllerServices services;
      const QString root = dir.path();
      // Both callbacks drop the first seven characters of the asset path and look up the rest in
      // the temporary folder, so what remains has to match the names written above, such as
      // "model/trunk.glb".
      services.assets.hasAsset = [root](const QString& p) { return QFile::exists(root + "/" + p.mid(7)); };
      services.assets.assetUri = [root](const QString& p) { return root + "/" + p.mid(7); };
      services.profile.darkBackground = [dark] { return dark; };
      render::ViewerOptions o;
      o.clearColor = viewerBackgroundColor(dark, true);
      render::Viewer* v = render::Viewer::create(win.host(), o, win.host());
      // The controller is created only once the viewer reports that it is ready.
      ASSERT_TRUE(testing::waitUntil([&] { return v->ready(); }));
      ModelChoice choice{whole, Limb::trunk, false};
      auto* c = ModelController::create(v, &cat, choice, std::nullopt, std::nullopt, services, win.host());
      c->setDistance(whole ? 2.5 : 1.4);
      c->setViewDirection(ViewDir::anterior);
      ASSERT_TRUE(testing::waitFor(c->loadVisibleParts()));
      // The condition never becomes true, so this waits the full 1500 ms; its result is ignored
      // because running out of time is the intended end.
      testing::waitUntil([] { return false; }, 1500);  // the environment maps come in
      const QString name = QStringLiteral("%1/%2_%3.png").arg(out, whole ? "whole" : "trunk", dark ? "dark" : "light");
      EXPECT_TRUE(win.grab().save(name));
    }
  }
}

}  // namespace
}  // namespace veltrisa
