// The picture cards' scenes: what each shows at a moment of its cycle, and the still frame
// at t = 0.7 that reduced motion holds.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>

#include "app/onboarding/intro_scenes.h"
#include "app/onboarding/onboarding_flow_state.h"
#include "app/shell/language_settings.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;

namespace {

TEST(IntroScenes, EasingRunsFromZeroToOneInsideItsInterval) {
  EXPECT_DOUBLE_EQ(introEased(0.1, 0.2, 0.4), 0.0);
  EXPECT_DOUBLE_EQ(introEased(0.5, 0.2, 0.4), 1.0);
  EXPECT_NEAR(introEased(0.3, 0.2, 0.4), 0.5, 1e-6);  // the curve is symmetric
  EXPECT_LT(introEased(0.22, 0.2, 0.4), 0.1);          // slow at the start
  // The pin's curve passes 1 before it settles.
  double peak = 0;
  for (double t = 0.45; t <= 0.6; t += 0.005) peak = std::max(peak, introOvershoot(t, 0.45, 0.6));
  EXPECT_GT(peak, 1.0);
  EXPECT_NEAR(introOvershoot(0.6, 0.45, 0.6), 1.0, 1e-6);
}

TEST(IntroScenes, TheStillFrameShowsWhatEachSceneIsAbout) {
  const double t = IntroMotion::frozenT();
  const IntroSceneFrame turn = introSceneFrame("turn", t, false);
  EXPECT_NEAR(turn.turn, -0.52, 0.01);
  ASSERT_EQ(turn.dots.size(), 1u);
  EXPECT_TRUE(turn.dots[0].pressed);

  const IntroSceneFrame zoom = introSceneFrame("zoom", t, false);
  EXPECT_NEAR((zoom.zoom - 1) / 0.9, 0.83, 0.02);
  EXPECT_EQ(zoom.zoomCentre, QPointF(0, -0.45));
  EXPECT_EQ(introSceneFrame("zoom", t, true).zoomCentre, QPointF(0.6, -0.3));
  EXPECT_EQ(zoom.dots.size(), 2u);

  const IntroSceneFrame tap = introSceneFrame("tap", t, false);
  EXPECT_TRUE(tap.marker);
  EXPECT_DOUBLE_EQ(tap.label, 1.0);
  EXPECT_EQ(tap.ring, 0.0);
  EXPECT_TRUE(tap.dots.empty());
  EXPECT_EQ(tap.point, QPointF(0.33, 0.39));
  EXPECT_EQ(introSceneFrame("tap", t, true).picture, QStringLiteral("dog_skeleton"));

  const IntroSceneFrame depth = introSceneFrame("depth", t, false);
  EXPECT_DOUBLE_EQ(depth.overOpacity, 1.0);
  EXPECT_EQ(depth.chip, 3);

  const IntroSceneFrame systems = introSceneFrame("systems", t, false);
  EXPECT_DOUBLE_EQ(systems.overOpacity, 1.0);
  EXPECT_DOUBLE_EQ(systems.panel, 1.0);
  EXPECT_EQ(systems.switches, (std::vector<double>{0, 1, 1}));

  const IntroSceneFrame pin = introSceneFrame("pin", t, false);
  EXPECT_NEAR(pin.pin, 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(pin.note, 1.0);
  EXPECT_EQ(pin.ring, 0.0);

  const IntroSceneFrame layers = introSceneFrame("dogLayers", t, true);
  EXPECT_EQ(layers.picture, QStringLiteral("dog_organs"));
  EXPECT_EQ(layers.overPicture, QStringLiteral("dog_skeleton"));
  EXPECT_GT(layers.overOpacity, 0.0);
  EXPECT_LT(layers.overOpacity, 0.2);
  EXPECT_EQ(layers.chips.value(layers.chip), QStringLiteral("organs"));

  const IntroSceneFrame compass = introSceneFrame("compass", t, true);
  EXPECT_DOUBLE_EQ(compass.overOpacity, 1.0);
  EXPECT_EQ(compass.compassLit, QStringLiteral("cranial"));

  const IntroSceneFrame points = introSceneFrame("points", t, true);
  EXPECT_EQ(points.points, (std::vector<double>{1, 1, 1, 1}));
  EXPECT_TRUE(points.chipFilled);
}

TEST(IntroScenes, TheCycleMovesEachSceneThroughItsSteps) {
  struct Case {
    const char* kind;
    double t;
    std::function<bool(const IntroSceneFrame&)> holds;
    const char* what;
  };
  const Case cases[] = {
      {"tap", 0.25, [](const IntroSceneFrame& f) { return f.dots.size() == 1 && f.dots[0].pressed; }, "pressed at 0.25"},
      {"tap", 0.4, [](const IntroSceneFrame& f) { return f.ring > 0 && f.ringOpacity > 0 && f.dots.empty(); }, "ring grows, dot gone"},
      {"tap", 0.1, [](const IntroSceneFrame& f) { return !f.marker && f.label == 0; }, "nothing marked yet"},
      {"depth", 0.1, [](const IntroSceneFrame& f) { return f.overOpacity == 0 && f.chip == 0; }, "superficial first"},
      {"zoom", 0.0, [](const IntroSceneFrame& f) { return f.zoom == 1; }, "not zoomed at the start"},
      {"pin", 0.3, [](const IntroSceneFrame& f) { return f.ring == 44 && f.ringFills && f.pin < 0; }, "ring fills before the pin"},
      {"dogLayers", 0.1, [](const IntroSceneFrame& f) { return f.picture == "dog_skin" && f.chip == 0; }, "skin first"},
      {"dogLayers", 0.99, [](const IntroSceneFrame& f) { return f.picture == "dog_skeleton" && f.overPicture == "dog_skin"; },
       "the skeleton fades back to the skin"},
      {"compass", 0.2, [](const IntroSceneFrame& f) { return f.compassLit == "left" && f.dots.size() == 1 && !f.dots[0].pressed; },
       "the dot arrives on the compass"},
      {"points", 0.05, [](const IntroSceneFrame& f) { return !f.chipFilled && f.points == std::vector<double>(4, 0.0); }, "no points yet"},
      {"points", 0.95, [](const IntroSceneFrame& f) { return !f.chipFilled; }, "points gone again"},
      {"systems", 0.1, [](const IntroSceneFrame& f) { return f.panel > 0 && f.panel < 1 && f.switches[0] == 1; }, "panel slides in"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(introSceneFrame(c.kind, c.t, true))) << c.kind << " at " << c.t << ": " << c.what;
}

TEST(IntroScenes, ReducedMotionHoldsTheGridAndTheWelcomePicture) {
  IntroMotion::setSource([] { return true; });
  ASSERT_TRUE(IntroMotion::instance().reduced());
  EXPECT_EQ(IntroMotion::instance().frame("depth", 0.1, false).value("chip").toInt(), 3) << "frozen at 0.7 whatever t says";

  QQuickView view;
  ASSERT_TRUE(veltrisa::testing::showScreen(
      view,
      veltrisa::testing::inlineQml("import QtQuick\nimport Veltrisa.App\nRectangle { color: Theme.paper\n"
                                   "LayoutMirroring.enabled: L10n.localeName.startsWith(\"ar\"); LayoutMirroring.childrenInherit: true\n"
                                   "IntroCardGrid { objectName: \"grid\"; x: 20; y: 20; width: parent.width - 40 } }"),
      {900, 700}));
  QQuickItem* grid = veltrisa::testing::findItem(view.rootObject(), "grid");
  ASSERT_TRUE(grid);
  grid->setProperty("pictureBase", OnboardingFlowState::pictureBase());
  QTest::qWait(300);
  view.grabWindow().save(veltrisa::testing::screenshotPath("intro-cards-still-en.png"));
  grid->setProperty("animalSet", true);
  for (const char* lang : {"ar", "ja"}) {
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(lang))));
    QTest::qWait(200);
    view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("intro-cards-dog-still-%1.png").arg(lang)));
  }
  ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt)));
  EXPECT_DOUBLE_EQ(grid->property("t").toDouble(), 0.7);
  QTest::qWait(300);
  EXPECT_DOUBLE_EQ(grid->property("t").toDouble(), 0.7);

  // Motion allowed again: the cycle runs.
  IntroMotion::setSource([] { return false; });
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return grid->property("t").toDouble() != 0.7; }, 2000));
  const double a = grid->property("t").toDouble();
  QTest::qWait(200);
  EXPECT_NE(grid->property("t").toDouble(), a);
  IntroMotion::setSource({});
}

}  // namespace
