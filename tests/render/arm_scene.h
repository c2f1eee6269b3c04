/*
 * Loads a model into a real viewer, waits for its coarser levels and places the camera by the
 * model's measured bounds, so each test starts from a camera at rest. The fixture keeps the
 * window, viewer and asset for the test bodies, which move the camera from centre and extent. The
 * frame scheduler is one shared instance, reset before and after each test so that none inherits
 * another's state.
 */
#pragma once
// The bundled arm in a small window, framed from afar once its coarser levels are in; and
// the helpers the scene tests share: a pick that waits for its answer and the mean
// difference of two frames.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/files/paths.h"
#include "platform/render/frame_scheduler.h"
#include "platform/render/viewer.h"
#include "render/scene_window.h"

namespace veltrisa::testing {

using namespace veltrisa::render;

// The bundled arm with its coarser levels, seen from afar.
struct ArmScene : ::testing::Test {
  std::unique_ptr<SceneWindow> win;
  // A plain pointer that the fixture never deletes.
  render::Viewer* viewer = nullptr;
  render::AssetId asset = 0;
  void SetUp() override {
    FrameScheduler::instance().resetForTesting();
    win = std::make_unique<SceneWindow>(320, 480);
    ViewerOptions o;
    o.key = QStringLiteral("detail");
    o.eye = {0, 0, 3};
    o.clearColor = {1, 1, 1, 1};
    viewer = Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
    viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, false, {}, Vec3{0.3, -0.5, -0.8}.normalized()});
    auto loaded = viewer->loadAssetNow(paths::assetPath(QStringLiteral("model/upper_limb.glb")), true);
    ASSERT_TRUE(std::holds_alternative<AssetId>(loaded));
    asset = std::get<AssetId>(loaded);
    // The levels are made on a worker thread after the load returns, hence the long limit.
    ASSERT_TRUE(waitUntil([&] { return viewer->hasDetailLevels(asset); }, 60000));
    // Frame the arm's bounds.
    Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (Entity e : viewer->entitiesOf(asset))
      if (auto b = viewer->localBox(e)) {
        const Mat4 w = viewer->worldTransform(e);
        // The bits of k pick the corner: k = 5 gives +x, -y, +z. All eight are transformed, since
        // a rotation can make any of them the outermost.
        for (int k = 0; k < 8; ++k) {
          const Vec3 c = b->centre + Vec3{(k & 1 ? 1 : -1) * b->halfExtent.x, (k & 2 ? 1 : -1) * b->halfExtent.y,
                                          (k & 4 ? 1 : -1) * b->halfExtent.z};
          const Vec3 p = w.transformPoint(c);
          lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
          hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
      }
    centre = (lo + hi) * 0.5;
    // The length of the box's diagonal; the eye stands 1.6 times that in front of the centre along
    // z.
    extent = (hi - lo).length();
    viewer->lookAt(centre + Vec3{0, 0, extent * 1.6}, centre);
    waitRest();
  }
  void TearDown() override { FrameScheduler::instance().resetForTesting(); }
  // The condition is never true, so this waits out the full time, three rest delays, for the
  // camera to count as resting.
  void waitRest() { waitUntil([] { return false; }, Viewer::kRestDelayMs * 3); }
  std::vector<Entity> withLevels() const {
    std::vector<Entity> out;
    for (Entity e : viewer->entitiesOf(asset))
      if (viewer->detailLevelCount(e) > 0) out.push_back(e);
    return out;
  }
  Vec3 centre;
  double extent = 1;
};

// Without an answer in ten seconds this returns a default PickAnswer and does not fail the test
// itself.
inline PickAnswer pickAt(Viewer* v, int x, int y) {
  std::optional<PickAnswer> got;
  v->pick(x, y, [&](PickAnswer a) { got = a; });
  waitUntil([&] { return got.has_value(); }, 10000);
  return got.value_or(PickAnswer{});
}

inline double meanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  // Frames of different sizes get the largest difference there is, that of black against white.
  if (x.size() != y.size()) return 255;
  double sum = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  // The mean is over three channels per pixel: red off by 30 everywhere, the rest equal, gives 10.
  return sum / (3.0 * x.width() * x.height());
}

}  // namespace veltrisa::testing
