// Tearing a view down while its window's render thread is drawing it: the view leaves the
// window, is freed once no frame can draw it any more, and nothing crashes, however the
// view goes (its teardown, its owner deleted, its window closed right after).
#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "platform/files/paths.h"
#include "platform/render/viewer.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::SceneWindow;
using veltrisa::testing::waitUntil;

enum class Way { teardown, ownerDeleted, windowClosed };

struct TeardownCase {
  const char* name;
  Way way;
};

class ViewTeardown : public ::testing::TestWithParam<TeardownCase> {
 protected:
  void SetUp() override {
    boxes = dir.filePath(QStringLiteral("boxes.glb"));
    ASSERT_TRUE(fixtures::writeBoxes(boxes, {{QStringLiteral("a"), {-0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.9, 0.2, 0.2, 1}},
                                             {QStringLiteral("b"), {0.3, 0, 0}, {0.2, 0.2, 0.2}, {0.2, 0.3, 0.9, 1}}}));
  }
  QTemporaryDir dir;
  QString boxes;
};

TEST_P(ViewTeardown, AViewGoingWhileItsFrameIsDrawnNeverCrashes) {
  bool renderThreadSeen = false;
  for (int round = 0; round < 12; ++round) {
    auto win = std::make_unique<SceneWindow>();
    auto* owner = new QObject();
    ViewerOptions o;
    o.key = QStringLiteral("teardown");
    o.eye = {0, 0, 2.5};
    Viewer* viewer = Viewer::create(win->host(), o, owner);
    ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
    viewer->addLight({LightDesc::Type::directional, {1, 1, 1}, 140000, true, {}, Vec3{0.5, -0.8, -0.7}.normalized()});
    viewer->setShadows(true);
    viewer->setAmbientOcclusion({true});
    viewer->setColorGrading(ColorGrading{});
    // Every other round under a sky, which the grading pass draws from a cube map of its own.
    if (round % 2) viewer->setSkybox(paths::assetPath(QStringLiteral("env/studio_sky.ktx")));
    auto load = viewer->loadAsset(boxes, true);
    ASSERT_TRUE(veltrisa::testing::waitFor(load));
    QPointer<QQuickItem> view = viewer->item();
    ASSERT_TRUE(view);

    // Catch the render thread in the middle of a frame: it has just synchronised the scene.
    std::atomic<bool> synced{false};
    std::atomic<bool> offThread{false};
    auto c = QObject::connect(
        win->window(), &QQuickWindow::afterSynchronizing, win->window(),
        [&] {
          offThread = QThread::currentThread() != win->window()->thread();
          synced = true;
        },
        Qt::DirectConnection);
    viewer->lookAt({0.1 * round, 0, 2.5}, {0, 0, 0});
    win->window()->update();
    ASSERT_TRUE(waitUntil([&] { return synced.load(); }, 5000));
    QObject::disconnect(c);
    renderThreadSeen = renderThreadSeen || offThread;

    switch (GetParam().way) {
      case Way::teardown:
        viewer->teardown();
        EXPECT_FALSE(viewer->active());
        EXPECT_FALSE(viewer->item());
        break;
      case Way::ownerDeleted:
        delete owner;
        owner = nullptr;
        break;
      case Way::windowClosed:
        viewer->teardown();
        win.reset();  // straight after: the window and its render thread go first
        break;
    }
    // The view is freed soon (after the frame, or with its window).
    EXPECT_TRUE(waitUntil([&] { return view.isNull(); }, 5000)) << "round " << round;
    delete owner;
    win.reset();
  }
  if (!renderThreadSeen) GTEST_SKIP() << "this platform draws on the UI thread; the teardowns ran there";
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewTeardown,
                         ::testing::Values(TeardownCase{"teardown", Way::teardown},
                                           TeardownCase{"ownerDeleted", Way::ownerDeleted},
                                           TeardownCase{"windowClosed", Way::windowClosed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrisa::render
