/*
 * Checks how viewer settings become rendering values and how parts, limbs and layers get their
 * displayed names. The rendering tests put texts into the shared table behind `renderTuning()`,
 * and `renderTunables()` combines them with the background and low-power flags, so the fixture
 * empties the table after each test. The name tests first read the built-in English texts, then
 * install callbacks that replace some of them. Those callbacks are shared as well and have to be
 * removed at the end.
 */
#include "app/viewer/viewer_settings.h"
#include "platform/render/viewer.h"

#include <gtest/gtest.h>

#include "app/content/display_names.h"

namespace veltrisa {
namespace {

// Battery is low power whatever the memory and high is not, even with 1 GiB. Only auto_ looks at
// the memory: 4 GiB is low and 5 GiB is not, while an unknown size or 0 does not count as low.
TEST(GraphicsQuality, LowPowerAndThePixelRatioCap) {
  const std::int64_t gib = std::int64_t(1) << 30;
  EXPECT_FALSE(GraphicsQualitySetting::lowPower(GraphicsQuality::auto_, std::nullopt));
  EXPECT_TRUE(GraphicsQualitySetting::lowPower(GraphicsQuality::battery, std::nullopt));
  EXPECT_FALSE(GraphicsQualitySetting::lowPower(GraphicsQuality::high, 1 * gib));
  EXPECT_TRUE(GraphicsQualitySetting::lowPower(GraphicsQuality::auto_, 4 * gib));
  EXPECT_FALSE(GraphicsQualitySetting::lowPower(GraphicsQuality::auto_, 5 * gib));
  EXPECT_FALSE(GraphicsQualitySetting::lowPower(GraphicsQuality::auto_, 0));

  // In low power the ratio is limited to 2, so 3 becomes 2 and 1.5 stays. Without low power the
  // screen's own ratio passes through.
  GraphicsQualitySetting autoQ, battery(nullptr, GraphicsQuality::battery);
  EXPECT_EQ(autoQ.pixelRatioCap(3), 3);
  EXPECT_EQ(battery.pixelRatioCap(3), 2);
  EXPECT_EQ(battery.pixelRatioCap(1.5), 1.5);
  EXPECT_EQ(autoQ.pixelRatioCap(1.5), 1.5);
}

// The tuning table outlives a test, so it is cleared here; otherwise one test's overrides would
// show up as the next one's defaults.
class Tunables : public ::testing::Test {
 protected:
  void TearDown() override { renderTuning().clear(); }
};

// The first argument selects the dark background and the second low power. Low power turns off
// ambient occlusion and multisampling unless the table sets them.
TEST_F(Tunables, AnEmptyTableGivesTheDefaults) {
  const RenderTunables dark = renderTunables(true, false);
  EXPECT_TRUE(dark.hd);
  EXPECT_FALSE(dark.shadows);
  EXPECT_TRUE(dark.sky);
  EXPECT_TRUE(dark.ao);
  EXPECT_TRUE(dark.msaa);
  EXPECT_EQ(dark.tone, "agx");
  EXPECT_EQ(dark.points, 0);
  EXPECT_EQ(dark.movingDetail, render::Viewer::kMovingDetailPixels);
  EXPECT_EQ(dark.colorGradingKey(), "agx|0.8|1.1|1.1");
  EXPECT_FALSE(renderTunables(false, false).sky) << "no sky on the light background";
  const RenderTunables low = renderTunables(true, true);
  EXPECT_FALSE(low.ao);
  EXPECT_FALSE(low.msaa);
}

// "bright" is not a number, so `sun` keeps its default of 140000. The direction (0, 0, -2) is
// scaled to unit length and becomes (0, 0, -1).
TEST_F(Tunables, TextsOverrideTheDefaults) {
  renderTuning() = {{"shadows", "true"}, {"ao", "1"},          {"fxaa", "yes"},    {"ibl", "100"},
                    {"sun", "bright"},   {"keydir", "0,0,-2"}, {"tone", "filmic"}, {"aotype", "gtao"},
                    {"movingdetail", "10"}};
  const RenderTunables t = renderTunables(true, true);
  EXPECT_TRUE(t.shadows);
  EXPECT_TRUE(t.ao) << "set explicitly, even in low power";
  EXPECT_FALSE(t.fxaa) << "any text but 1 or true is off";
  EXPECT_EQ(t.ibl, 100);
  EXPECT_EQ(t.sun, 140000);
  EXPECT_EQ(t.keyDir, QVector3D(0, 0, -1));
  EXPECT_EQ(t.tone, "filmic");
  EXPECT_EQ(t.aoType, AmbientOcclusionType::groundTruth);
  EXPECT_EQ(t.movingDetail, 10);
  // Too few components, a component that is not a number, and a vector without length, which
  // cannot be normalised, all give the default direction.
  for (const char* bad : {"1,2", "1,2,x", "0,0,0"}) {
    renderTuning()["keydir"] = bad;
    EXPECT_EQ(renderTunables(true, false).keyDir, defaultKeyDirection()) << bad;
  }
  // Switching `hd` off overrides the rest: shadows go off although the table still says "true",
  // and `points` changes from 0 to 1.
  renderTuning()["hd"] = "0";
  const RenderTunables plain = renderTunables(true, false);
  EXPECT_FALSE(plain.shadows);
  EXPECT_FALSE(plain.sky);
  EXPECT_EQ(plain.points, 1);
}

TEST_F(Tunables, TheBackgroundIsLinearOnTheQualityPath) {
  EXPECT_EQ(backgroundColorOf(true).name(), "#0a0b0d");
  EXPECT_EQ(backgroundColorOf(false).name(), "#e4e0da");
  ViewerBackgroundStore::install(new ViewerBackgroundStore(nullptr, true));
  // The red byte is 10, and 10 / 255 = 0.0392 lies on the straight part of the sRGB curve, so its
  // linear value is 0.0392 / 12.92 = 0.003035. With `hd` off the bytes are used unconverted.
  EXPECT_NEAR(viewerBackgroundColor().redF(), 0.0030352698, 1e-4);
  renderTuning()["hd"] = "false";
  EXPECT_EQ(viewerBackgroundColor(), QColor(10, 11, 13));
}

struct PartNameCase {
  const char* part;
  const char* shown;
};
class PartNames : public ::testing::TestWithParam<PartNameCase> {};
TEST_P(PartNames, ReadableNames) { EXPECT_EQ(partDisplayName(GetParam().part), GetParam().shown); }
// A side word is dropped at either end in any case, but only as a whole word and only if something
// remains: "Leftover part" and "Right" stay. A closing lower-case "muscle" then goes too, while
// "Muscle" with a capital stays. The first letter is made upper case.
INSTANTIATE_TEST_SUITE_P(Cases, PartNames,
                         ::testing::Values(PartNameCase{"Biceps brachii muscle right", "Biceps brachii"},
                                           PartNameCase{"left gluteus maximus", "Gluteus maximus"},
                                           PartNameCase{"Gluteus maximus LEFT", "Gluteus maximus"},
                                           PartNameCase{"Rib 3 left", "Rib 3"},
                                           PartNameCase{"Leftover part", "Leftover part"},
                                           PartNameCase{"Right", "Right"}, PartNameCase{"muscle", "Muscle"},
                                           PartNameCase{"Tibialis Muscle", "Tibialis Muscle"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DisplayNames, DepthLabelsAndTheInstalledTexts) {
  EXPECT_EQ(depthLabel(0), "bone layer");
  EXPECT_EQ(depthLabel(1), "superficial layer");
  EXPECT_EQ(depthLabel(2), "middle layer");
  // Any depth other than 0, 1 or 2, negative ones included, is named as the deep layer.
  EXPECT_EQ(depthLabel(7), "deep layer");
  EXPECT_EQ(depthLabel(-1), "deep layer");
  EXPECT_EQ(limbLabel(Limb::headNeck), "Head and neck");
  // A region's model is named apart from the plain region label: the limbs show the right side.
  const std::pair<Limb, const char*> models[] = {{Limb::upper, "Right upper limb"}, {Limb::lower, "Right lower limb"},
                                                 {Limb::trunk, "Trunk"}, {Limb::headNeck, "Head and neck"}};
  for (const auto& [limb, name] : models) EXPECT_EQ(limbDisplayName(limb), name);
  EXPECT_EQ(detailModelName("heart", "Heart"), "Heart");
  EXPECT_EQ(boneName("femur", "Femur"), "Femur");
  EXPECT_EQ(translateTextOrNull(std::nullopt), std::nullopt);

  // The callbacks return the key or a changed text, so the expectations show which key each
  // function builds, for example "bone:femur". The limb sources stay empty to test the English
  // fallback.
  NameSources s;
  s.contentName = [](const QString& key, const QString&) { return key; };
  s.translateText = [](const QString& t) { return t.toUpper(); };
  s.depthText = [](DepthLayer d) { return QString::number(int(d)); };
  installNameSources(s);
  EXPECT_EQ(boneName("femur", "Femur"), "bone:femur");
  EXPECT_EQ(movementName("flex", "Flexion"), "movement:flex");
  EXPECT_EQ(structureName("artery", "aorta", "Aorta"), "artery:aorta");
  EXPECT_EQ(detailStructureName("mitral", "Mitral valve"), "detail:mitral");
  EXPECT_EQ(detailModelName("heart", "Heart"), "detailmodel:heart");
  EXPECT_EQ(limbDisplayName(Limb::upper), "Right upper limb") << "a source left empty keeps the English text";
  EXPECT_EQ(translateTextOrNull(QStringLiteral("abc")), "ABC");
  EXPECT_EQ(depthLabel(5), "3");
  EXPECT_EQ(limbLabel(Limb::upper), "Upper limb") << "a source left empty keeps the English text";
  // Installing empty sources restores the English texts for tests that run later in the same
  // process.
  installNameSources({});
}

}  // namespace
}  // namespace veltrisa
