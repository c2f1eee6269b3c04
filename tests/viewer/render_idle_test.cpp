// The render idle controller on a test clock: wakes, holds and releases against the pause
// and resume of the renderer, the app coming back and the window changing its metrics.
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

#include "app/viewer/render_idle_controller.h"
#include "platform/engine/ui_binding.h"

using namespace veltrisa;

namespace {

class RenderIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    c.resetForTesting();
    c.setClockForTesting([this] { return nowUs; });
    c.setActionsForTesting([this] { ++pauses; }, [this] { ++resumes; });
    registerRenderIdleObserver();
  }
  void TearDown() override { c.resetForTesting(); }
  // Moves the clock on and runs the idle check the armed timer would run then.
  void after(qint64 us) {
    nowUs += us;
    if (c.timerArmed()) c.onIdleTimer();
  }
  RenderIdleController& c = RenderIdleController::instance();
  qint64 nowUs = 1'000'000'000;
  int pauses = 0, resumes = 0;
};

TEST_F(RenderIdle, AWakePausesAtItsDeadlineAndALaterShortWakeNeverShortensIt) {
  c.wake(3'000'000);
  after(1'000'000);
  c.wake(500'000);
  EXPECT_EQ(c.deadlineUs(), 1'000'000'000 + 3'000'000) << "the 3 s deadline holds";
  EXPECT_EQ(c.timerIntervalMs(), 2000) << "the timer is armed for what is left";
  after(1'000'000);
  EXPECT_FALSE(c.paused()) << "the half-second wake does not end rendering early";
  after(1'000'000);
  EXPECT_TRUE(c.paused());
  EXPECT_EQ(pauses, 1);
  EXPECT_FALSE(c.timerArmed());

  // A wake while paused resumes at once and pauses again at its own deadline.
  c.wake();
  EXPECT_FALSE(c.paused());
  EXPECT_EQ(resumes, 1);
  after(RenderIdleController::kDefaultWakeUs - 1);
  EXPECT_FALSE(c.paused());
  after(1);
  EXPECT_TRUE(c.paused());
  EXPECT_EQ(pauses, 2);
}

TEST_F(RenderIdle, HoldsKeepRenderingUntilTheLastReleaseThenCountDown) {
  c.wake();
  after(RenderIdleController::kDefaultWakeUs);
  ASSERT_TRUE(c.paused());
  c.hold();
  c.hold();
  EXPECT_FALSE(c.paused()) << "a hold resumes";
  after(10'000'000);
  c.onIdleTimer();
  EXPECT_FALSE(c.paused()) << "open holds outlast any deadline";
  c.release();
  after(10'000'000);
  c.onIdleTimer();
  EXPECT_FALSE(c.paused()) << "one hold is still open";
  c.release();
  EXPECT_EQ(c.holdCount(), 0);
  after(RenderIdleController::kDefaultWakeUs - 1);
  EXPECT_FALSE(c.paused());
  after(1);
  EXPECT_TRUE(c.paused()) << "the last release counts down 1.5 s";

  // A release without a hold changes nothing, not even a wake.
  const qint64 deadline = c.deadlineUs();
  c.release();
  EXPECT_TRUE(c.paused());
  EXPECT_EQ(c.deadlineUs(), deadline);
  EXPECT_EQ(c.holdCount(), 0);
}

TEST_F(RenderIdle, TheAppComingBackAndNewWindowMetricsEachWakeForTwoSeconds) {
  c.wake();
  after(RenderIdleController::kDefaultWakeUs);
  ASSERT_TRUE(c.paused());
  c.didChangeAppLifecycleState(int(engine::AppLifecycleState::resumed));
  EXPECT_FALSE(c.paused());
  EXPECT_EQ(c.deadlineUs(), nowUs + 2'000'000);
  after(2'000'000);
  EXPECT_TRUE(c.paused());
  c.didChangeAppLifecycleState(int(engine::AppLifecycleState::inactive));
  EXPECT_TRUE(c.paused()) << "other lifecycle states are ignored";

  // A real window resized: the binding tells its observers, and rendering runs 2 s.
  QQuickWindow window;
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  after(3'000'000);
  c.onIdleTimer();
  ASSERT_TRUE(c.paused());
  window.resize(420, 260);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.paused(); }, 5000));
  EXPECT_EQ(c.deadlineUs(), nowUs + RenderIdleController::kMetricsWakeUs);
}

TEST_F(RenderIdle, BeforeRegistrationNothingCounts) {
  c.uninstallForTesting();
  ASSERT_FALSE(c.installed());
  c.hold();
  c.wake(5'000'000);
  EXPECT_EQ(c.holdCount(), 0);
  EXPECT_EQ(c.deadlineUs(), 0);
  EXPECT_FALSE(c.timerArmed());
}

}  // namespace
