// The key light fixed to the camera: its direction seen from the camera stays the same
// however the camera turns, it is left alone while the camera has not moved, and off the
// quality path it keeps the direction the lighting gave it.
#include <gtest/gtest.h>

#include "app/viewer/rendering_profile.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

using render::Vec3;

// The world direction turned into the camera's frame (the transpose of its rotation).
Vec3 inCameraSpace(const render::Mat4& m, const Vec3& d) {
  return {m.at(0, 0) * d.x + m.at(1, 0) * d.y + m.at(2, 0) * d.z, m.at(0, 1) * d.x + m.at(1, 1) * d.y + m.at(2, 1) * d.z,
          m.at(0, 2) * d.x + m.at(1, 2) * d.y + m.at(2, 2) * d.z};
}

struct KeyLight : ::testing::Test {
  std::unique_ptr<testing::SceneWindow> win;
  render::Viewer* viewer = nullptr;
  void SetUp() override {
    win = std::make_unique<testing::SceneWindow>();
    viewer = render::Viewer::create(win->host(), {}, win->host());
    ASSERT_TRUE(testing::waitUntil([&] { return viewer->ready(); }));
  }
  void TearDown() override { forgetViewerCaches(viewer); }
  Vec3 lightNow() { return *viewer->lightDirection(*keyLightOf(*viewer)); }
};

TEST_F(KeyLight, FollowsTheCameraAndSkipsWhenItHasNotMoved) {
  applyRenderProfile(*viewer, ProfileInputs{}, {});
  ASSERT_TRUE(keyLightOf(*viewer));
  const Vec3 key = Vec3{0.5, -0.8, -0.7}.normalized();
  for (const Vec3& eye : {Vec3{0, 0, 2}, Vec3{2, 0.5, 0}, Vec3{-1, 1.5, -1}}) {
    viewer->lookAt(eye, {0, 0, 0});
    updateCameraLight(*viewer);
    const Vec3 seen = inCameraSpace(viewer->cameraModelMatrix(), lightNow());
    EXPECT_NEAR(seen.x, key.x, 1e-4);
    EXPECT_NEAR(seen.y, key.y, 1e-4);
    EXPECT_NEAR(seen.z, key.z, 1e-4);
  }
  // An unmoved camera costs no light call: a direction set meanwhile stays.
  viewer->setLightDirection(*keyLightOf(*viewer), {0, -1, 0});
  updateCameraLight(*viewer);
  EXPECT_NEAR(lightNow().y, -1, 1e-9);
  viewer->lookAt({0, 0, 2}, {0, 0, 0});
  updateCameraLight(*viewer);
  EXPECT_GT(std::abs(lightNow().y + 1), 0.01);
}

TEST_F(KeyLight, OffTheQualityPathTheLightKeepsItsDirection) {
  applyRenderProfile(*viewer, ProfileInputs{}, {});
  const render::Entity sun = *keyLightOf(*viewer);
  ProfileInputs plain;
  plain.tuning = RenderTuning::fromMap({{QStringLiteral("hd"), QStringLiteral("0")}});
  applyLighting(*viewer, plain);
  const Vec3 before = *viewer->lightDirection(sun);
  viewer->lookAt({2, 0, 0}, {0, 0, 0});
  updateCameraLight(*viewer);
  const Vec3 after = *viewer->lightDirection(sun);
  EXPECT_NEAR((after - before).length(), 0, 1e-12);
}

// The table's bound for the moving picture reaches the viewer, kept within the viewer's range.
using Profile = KeyLight;
TEST_F(Profile, TheMovingDetailBoundOfTheTableReachesTheViewer) {
  for (const auto& [text, kept] : std::vector<std::pair<const char*, double>>{
           {"10", 10}, {"oops", render::Viewer::kMovingDetailPixels}, {"1000", render::Viewer::kMaxMovingDetailPixels}}) {
    ProfileInputs in;
    in.tuning = RenderTuning::fromMap({{QStringLiteral("movingdetail"), QString::fromLatin1(text)}});
    applyRenderProfile(*viewer, in, {});
    EXPECT_EQ(viewer->movingDetailPixels(), kept) << text;
  }
}

// Two live viewers get the new background when the setting changes; a forgotten one no
// longer does. A quality change re-applies ambient occlusion to the live ones.
TEST(ProfileListeners, BackgroundAndQualityReachTheLiveViewers) {
  QObject notifier;
  std::vector<std::function<void()>> background, quality;
  bool dark = true, lowPower = false;
  ProfileInputs in;
  in.darkBackground = [&] { return dark; };
  in.lowPower = [&] { return lowPower; };
  in.tuning = RenderTuning::fromMap({{QStringLiteral("sky"), QStringLiteral("0")}});
  in.listenBackground = [&](QObject*, std::function<void()> f) {
    background.push_back(f);
    return QMetaObject::Connection();
  };
  in.listenQuality = [&](QObject*, std::function<void()> f) {
    quality.push_back(f);
    return QMetaObject::Connection();
  };
  testing::SceneWindow win(200, 200);
  render::Viewer* a = render::Viewer::create(win.host(), {}, win.host());
  render::Viewer* b = render::Viewer::create(win.host(), {}, win.host());
  ASSERT_TRUE(testing::waitUntil([&] { return a->ready() && b->ready(); }));
  applyRenderProfile(*a, in, {});
  applyRenderProfile(*b, in, {});
  ASSERT_EQ(background.size(), 2u);
  const QVector4D darkColour = a->viewState().clearColor;
  dark = false;
  for (auto& f : background) f();
  EXPECT_NE(a->viewState().clearColor, darkColour);
  EXPECT_EQ(b->viewState().clearColor, a->viewState().clearColor);
  forgetViewerCaches(b);
  dark = true;
  for (auto& f : background) f();
  EXPECT_EQ(a->viewState().clearColor, darkColour);
  EXPECT_NE(b->viewState().clearColor, darkColour);  // forgotten: left as it was
  // The quality listener (subscribed once for the run) re-applies to the live viewers.
  EXPECT_LE(quality.size(), 1u);
  EXPECT_TRUE(a->viewState().ao.enabled);
  lowPower = true;
  reapplyQuality();
  EXPECT_FALSE(a->viewState().ao.enabled);
  forgetViewerCaches(a);
}

}  // namespace
}  // namespace veltrisa
