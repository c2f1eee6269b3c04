// The overlays' re-projection: it follows changes and size changes, collapses overlapping
// requests into one extra run, culls points outside the view's margin and projects nothing
// for a zero-sized view.
#include <gtest/gtest.h>

#include <deque>

#include "app/shell/change_counter.h"
#include "app/viewer/overlay_projector.h"
#include "support/qt_wait.h"

namespace veltrisa {
namespace {

using render::Mat4;
using render::Vec3;

// A matrix source that answers only when the test says so, like a renderer that is busy.
struct DeferredMatrices {
  std::deque<OverlayProjector::MatrixReply> waiting;
  int asked = 0;
  OverlayProjector::MatrixSource source() {
    return [this](OverlayProjector::MatrixReply reply) {
      ++asked;
      waiting.push_back(std::move(reply));
    };
  }
  void answer(std::optional<Mat4> m) {
    auto reply = std::move(waiting.front());
    waiting.pop_front();
    reply(m);
  }
};

Mat4 shiftedX(double dx) {
  Mat4 m;
  m.at(0, 3) = dx;
  return m;
}

TEST(OverlayProjector, OverlappingRequestsCollapseIntoOneExtraRun) {
  ChangeCounter changes;
  DeferredMatrices matrices;
  OverlayProjector projector;
  projector.setViewSize({400, 800});
  projector.setWorldPoints({{0, 0, 0}});
  projector.setChangeSource(&changes);
  projector.setMatrixSource(matrices.source());
  ASSERT_EQ(matrices.asked, 1);
  // Three changes while the first run waits for its matrix: one more run, not three.
  changes.bump();
  changes.bump();
  projector.reproject();
  EXPECT_TRUE(projector.busy());
  EXPECT_TRUE(projector.rerunPending());
  EXPECT_EQ(matrices.asked, 1);
  matrices.answer(Mat4::identity());
  ASSERT_TRUE(projector.results().at(0));
  EXPECT_NEAR(projector.results()[0]->x, 200, 1e-9);
  EXPECT_EQ(matrices.asked, 2);
  EXPECT_TRUE(projector.busy());
  EXPECT_FALSE(projector.rerunPending());
  // The extra run shows the camera as it is now.
  matrices.answer(shiftedX(0.5));
  EXPECT_NEAR(projector.results()[0]->x, 300, 1e-9);
  EXPECT_FALSE(projector.busy());
  EXPECT_EQ(matrices.asked, 2);
  // Once idle, the next change starts a run of its own.
  changes.bump();
  EXPECT_EQ(matrices.asked, 3);
}

TEST(OverlayProjector, FailedReadKeepsThePositionsAndEndsTheRun) {
  DeferredMatrices matrices;
  OverlayProjector projector;
  projector.setViewSize({400, 800});
  projector.setWorldPoints({{0, 0, 0}});
  projector.setMatrixSource(matrices.source());
  matrices.answer(Mat4::identity());
  projector.reproject();
  projector.reproject();  // marks a rerun that the failure drops
  matrices.answer(std::nullopt);
  EXPECT_FALSE(projector.busy());
  EXPECT_EQ(matrices.asked, 2);
  ASSERT_TRUE(projector.results().at(0));
  EXPECT_NEAR(projector.results()[0]->x, 200, 1e-9);
  projector.reproject();  // and a later request runs again
  EXPECT_EQ(matrices.asked, 3);
}

TEST(OverlayProjector, CullsOutsideTheMarginAndBehindTheCamera) {
  Mat4 m;
  OverlayProjector projector;
  projector.setViewSize({320, 800});
  projector.setMatrixSource([&m](OverlayProjector::MatrixReply reply) { reply(m); });
  // x = (X + 1) / 2 * 320: X = -1.125 is 20 px left of the view, -1.128125 is 20.5 px left.
  projector.setWorldPoints({{0, 0, 0}, {-1.125, 0, 0}, {-1.128125, 0, 0}, {0, -1.046875, 0}, {0, -1.0625, 0}});
  const auto& r = projector.results();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(r[0]);
  ASSERT_TRUE(r[1]);
  EXPECT_NEAR(r[1]->x, -20, 1e-9);
  EXPECT_FALSE(r[2]);
  EXPECT_TRUE(r[3]);   // y = 818.75
  EXPECT_FALSE(r[4]);  // y = 825
  m.at(3, 3) = 0;  // every point now sits on the camera plane
  projector.reproject();
  for (const auto& p : projector.results()) EXPECT_FALSE(p);
}

TEST(OverlayProjector, SizeChangesProjectOnceAfterTheEventAndZeroSizeProjectsNothing) {
  DeferredMatrices matrices;
  OverlayProjector projector;
  projector.setWorldPoints({{0, 0, 0}});
  projector.setMatrixSource(matrices.source());
  EXPECT_EQ(matrices.asked, 0);  // a zero-sized view asks for nothing
  projector.setViewWidth(400);
  projector.setViewHeight(800);
  EXPECT_EQ(matrices.asked, 0);
  ASSERT_TRUE(testing::waitUntil([&] { return matrices.asked > 0; }, 2000));
  EXPECT_EQ(matrices.asked, 1);
  matrices.answer(Mat4::identity());
  ASSERT_TRUE(projector.results().at(0));
  EXPECT_NEAR(projector.results()[0]->y, 400, 1e-9);
  bool cleared = false;
  QObject::connect(&projector, &OverlayProjector::projected, [&] { cleared = projector.results().empty(); });
  projector.setViewHeight(0);
  ASSERT_TRUE(testing::waitUntil([&] { return cleared; }, 2000));
  EXPECT_EQ(matrices.asked, 1);
}

TEST(OverlayProjector, QmlPointListKeepsSlotsOfBadEntries) {
  OverlayProjector projector;
  projector.setViewSize({400, 800});
  projector.setMatrixSource([](OverlayProjector::MatrixReply reply) { reply(Mat4::identity()); });
  projector.setPointList({QVariant::fromValue(QVector3D(1, 1, 0.5f)), QVariant(QStringLiteral("nonsense")), QVariant()});
  const QVariantList out = projector.projectionList();
  ASSERT_EQ(out.size(), 3);
  EXPECT_NEAR(out[0].toMap().value("x").toDouble(), 400, 1e-6);
  EXPECT_NEAR(out[0].toMap().value("depth").toDouble(), 0.5, 1e-6);
  EXPECT_FALSE(out[1].isValid());
  EXPECT_FALSE(out[2].isValid());
}

}  // namespace
}  // namespace veltrisa
