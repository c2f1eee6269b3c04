// Picking on the bundled body model: a tap at the screen position of a known part gives that
// part back, a long press gives a point on it, a double tap frames it; with screenshots of
// the whole body and of a framed part when VELTRISA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>

#include "app/content/body_catalog.h"
#include "app/shell/async.h"
#include "app/viewer/atlas_viewer.h"
#include "app/viewer/orbit_animator.h"
#include "app/viewer/orbit_camera.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/render_idle_controller.h"
#include "app/wiring/scene_catalog_setup.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

using render::Vec3;

template <typename T>
T await(QFuture<T> f) {
  testing::waitUntil([&] { return f.isFinished(); }, 5000);
  return f.result();
}

TEST(BundledModelPicking, TapHitPointAndFraming) {
  ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
  installAtlasViewerEnvironment();
  RenderIdleController::instance().resetForTesting();
  RenderIdleController::instance().setActionsForTesting([] {}, [] {});
  const auto& env = AtlasViewerEnvironment::instance();
  testing::SceneWindow win(480, 640);
  render::ViewerOptions o;
  o.eye = {0, 0.05, 2.5};
  render::Viewer* v = render::Viewer::create(win.host(), o, win.host());
  ASSERT_TRUE(testing::waitUntil([&] { return v->ready(); }));
  auto* c = ModelController::create(v, env.catalog, {true, Limb::trunk, false}, SideFilter::both, std::nullopt,
                                    env.services, win.host());
  c->setDistance(2.5);
  c->setViewDirection(ViewDir::anterior);
  ASSERT_TRUE(testing::waitFor(c->loadVisibleParts(), 120000));
  const FocusBox box = focusBoxFor(true, Limb::trunk);
  OrbitAnimator animator(&c->focus(), box.min, box.max, 0.35, 5, OrbitHooks::forViewer(v));
  animator.refreshProjectionScale();
  animator.syncFromCamera();
  c->setAnimator(&animator);
  c->onCameraMoved = [&] { animator.syncFromCamera(); };

  // The known part: the drawn part whose box reaches furthest to the front, tapped at the
  // middle of its box's front.
  const QSize vp = v->viewportSize();
  const double ratio = v->devicePixelRatio();
  std::optional<QString> known;
  QPointF at;
  double front = -1e9;
  for (const ScenePart* p : c->allParts()) {
    if (!c->isPartPickable(p->id)) continue;
    const auto b = c->partBounds(p->id);
    if (!b || b->max.z <= front) continue;
    const render::Vec4 clip = c->viewProjection() * render::Vec4{b->centre.x, b->centre.y, b->max.z, 1};
    const double x = (clip.x / clip.w + 1) / 2 * vp.width() / ratio, y = (1 - clip.y / clip.w) / 2 * vp.height() / ratio;
    if (x < 0 || y < 0 || x > 480 || y > 640) continue;
    front = b->max.z;
    known = p->id;
    at = {x, y};
  }
  ASSERT_TRUE(known);
  const PickResult tapped = await(pick(c, at, ratio));
  EXPECT_EQ(tapped.part, known);
  EXPECT_FALSE(await(pick(c, {3, 3}, ratio)).part);  // the corner is empty space

  const auto hit = await(hitPoint(c, at, ratio));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->part, *known);
  EXPECT_TRUE(hit->exact);
  const auto b = *c->partBounds(*known);
  EXPECT_TRUE(isInsideBox(hit->point, b.min, b.max));
  // An answer whose depth lies far behind the part falls back to the box centre.
  render::PickAnswer far{*c->entityOfPart(*known), at.x() * ratio, at.y() * ratio, 0.99999};
  const auto fallback = hitOfAnswer(c, far);
  ASSERT_TRUE(fallback);
  EXPECT_FALSE(fallback->exact);
  EXPECT_NEAR((fallback->point - b.centre).length(), 0, 1e-12);

  const QString out = qEnvironmentVariable("VELTRISA_SCREENSHOT_DIR");
  if (!out.isEmpty()) {
    QDir().mkpath(out);
    win.grab().save(out + "/atlas_whole_body.png");
  }
  // A double tap frames the part: focus at its box centre, azimuth and elevation kept.
  const double az = animator.azimuth(), el = animator.elevation();
  QFuture<void> framed = focusAt(c, at, ratio);
  ASSERT_TRUE(testing::waitUntil([&] { return framed.isFinished() && !animator.animating(); }, 5000));
  EXPECT_NEAR((animator.focus() - clampToBox(b.centre, box.min, box.max, 0.1)).length(), 0, 1e-9);
  EXPECT_NEAR(animator.azimuth(), az, 1e-9);
  EXPECT_NEAR(animator.elevation(), el, 1e-9);
  EXPECT_NEAR(animator.radius(), std::clamp(framingDistance(b.min, b.max, animator.projectionScaleX(), animator.projectionScaleY()), 0.35, 5.0), 1e-9);
  EXPECT_NEAR((c->cameraPosition() - eyeOf(animator.pose())).length(), 0, 1e-9);
  if (!out.isEmpty()) win.grab().save(out + "/atlas_framed_part.png");
  // A double tap on empty space goes back to the view direction's pose.
  QFuture<void> back = focusAt(c, {3, 3}, ratio);
  ASSERT_TRUE(testing::waitUntil([&] { return back.isFinished() && !animator.animating(); }, 5000));
  EXPECT_NEAR(animator.radius(), 2.5, 1e-3);  // the start eye sits 5 cm above the focus
  // Camera operations.
  faceTowards(c, {0, 1.2, 0});  // straight above: from +z, the height clamped
  EXPECT_NEAR(c->focus().y, 0.9, 1e-12);
  EXPECT_NEAR((cameraState(c).eyeOffset - Vec3{0, 0.05, 2.5}).length(), 0, 1e-9);
  const int before = c->changes().value();
  setFocusHeight(c, 0.9 + 1e-6);
  EXPECT_EQ(c->changes().value(), before);
  c->onCameraMoved = nullptr;
  c->setAnimator(nullptr);
}

}  // namespace
}  // namespace veltrisa
