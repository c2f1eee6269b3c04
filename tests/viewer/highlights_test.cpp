// Part looks on a real viewer: colour keys and highlight styles, the section plane, the
// material families and their caches, fading, hiding, isolation and the attachment
// patches, on small fixture models.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/shell/change_counter.h"
#include "app/viewer/attachments.h"
#include "app/viewer/pointer_actions.h"
#include "app/viewer/highlights.h"
#include "render/fixture_models.h"
#include "render/scene_window.h"

namespace veltrisa {
namespace {

using render::Vec3;

TEST(ColourKeys, FourDecimalsJoinedByCommas) {
  struct Case {
    std::vector<double> colour;
    const char* key;
  } cases[] = {
      {{1.0, 0.72, 0.05, 1.0}, "1.0000,0.7200,0.0500,1.0000"},
      {{0.1, 0.55, 0.3, 1.0}, "0.1000,0.5500,0.3000,1.0000"},
      {{0.10001, 0.55, 0.3, 1}, "0.1000,0.5500,0.3000,1.0000"},
      {{0.62, 0.46, 0.04}, "0.6200,0.4600,0.0400"},
      {{0, 1, 0.123456, 0.5}, "0.0000,1.0000,0.1235,0.5000"},
  };
  for (const Case& c : cases) EXPECT_EQ(colorKey(c.colour), QString::fromLatin1(c.key));
  EXPECT_EQ(vertexWhiteKey(), QStringLiteral("vc|1.0000,1.0000,1.0000,1.0000"));
}

TEST(ColourKeys, OnlyAmberAndGreenGlow) {
  const HighlightStyle amber = HighlightStyle::forColor({1.0, 0.72, 0.05, 1.0});
  EXPECT_EQ(amber.baseColor, (Rgba{1.0, 0.86, 0.22, 1.0}));
  EXPECT_EQ(amber.emissive, (Rgb{0.62, 0.46, 0.04}));
  EXPECT_EQ(HighlightStyle::forColor({0.10001, 0.55, 0.3, 1}).emissive, (Rgb{0.05, 0.36, 0.14}));
  const Rgba magenta{0.85, 0.1, 0.6, 1.0};
  const HighlightStyle m = HighlightStyle::forColor(magenta);
  EXPECT_EQ(m.baseColor, magenta);
  EXPECT_FALSE(m.emissive);
  EXPECT_EQ(m.rimPower, 2.5);
  EXPECT_FALSE(hasGlowingColor({magenta, {0.5, 0.62, 1.0, 1.0}}));
  EXPECT_TRUE(hasGlowingColor({magenta, kAmber}));
  ScenePart twoNumbers{"b", Limb::trunk, 0, BodySystem::bone, BodySide::mid, false, std::vector<double>{0.1, 0.2}};
  EXPECT_EQ(defaultPartColor(twoNumbers), kBoneDefault);
  ScenePart own{"m", Limb::trunk, 1, BodySystem::muscle, BodySide::mid, false, std::vector<double>{0.5, 0.4, 0.3}};
  EXPECT_EQ(defaultPartColor(own), (Rgba{0.5, 0.4, 0.3, 1.0}));
  EXPECT_TRUE(matchesDefaultColor(own, {0.50005, 0.4, 0.3, 0.2}));  // alpha is not compared
  EXPECT_FALSE(matchesDefaultColor(own, {0.5002, 0.4, 0.3, 1}));
  EXPECT_EQ(fadeAlpha(true), 0.07);
  EXPECT_EQ(fadeAlpha(false), 0.16);
}

TEST(Pulse, ThreeSwellsThatEndAtTheBaseGlow) {
  EXPECT_EQ(pulseGain(0), 1);
  EXPECT_EQ(pulseGain(1), 1);
  EXPECT_NEAR(pulseGain(1.0 / 6), 1 + 1.6 * (5.0 / 6), 1e-12);  // the first crest
  EXPECT_NEAR(pulseGain(1.0 / 3), 1, 1e-12);                  // between swells
  EXPECT_GT(pulseGain(1.0 / 6), pulseGain(0.5));
  EXPECT_GT(pulseGain(0.5), pulseGain(5.0 / 6));
}

TEST(SectionPlane, FromTheBoneBoundsAtBothEndsAndTheMiddle) {
  const Bounds box{{-0.3, -0.9, -0.2}, {0.3, 0.8, 0.1}};
  struct Case {
    SectionAxis axis;
    double position;
    Vec3 normal;
    double offset;
  } cases[] = {
      {SectionAxis::axial, 0, {0, 1, 0}, 0.8},        {SectionAxis::axial, 0.5, {0, 1, 0}, -0.05},
      {SectionAxis::axial, 1, {0, 1, 0}, -0.9},       {SectionAxis::axial, 0.25, {0, 1, 0}, 0.375},
      {SectionAxis::coronal, 0, {0, 0, 1}, 0.1},      {SectionAxis::coronal, 0.5, {0, 0, 1}, -0.05},
      {SectionAxis::coronal, 1, {0, 0, 1}, -0.2},     {SectionAxis::sagittal, 0, {-1, 0, 0}, 0.3},
      {SectionAxis::sagittal, 0.5, {-1, 0, 0}, 0},    {SectionAxis::sagittal, 1, {-1, 0, 0}, -0.3},
      {SectionAxis::axial, -2, {0, 1, 0}, 0.8},       {SectionAxis::sagittal, 7, {-1, 0, 0}, -0.3},
  };
  for (const Case& c : cases) {
    const SectionPlane p = sectionPlaneOf({c.axis, c.position}, box);
    EXPECT_EQ(p.normal, c.normal) << nameOf(c.axis).toStdString() << " " << c.position;
    EXPECT_NEAR(p.offset, c.offset, 1e-12) << nameOf(c.axis).toStdString() << " " << c.position;
  }
  EXPECT_NEAR(sectionPlaneOf({SectionAxis::sagittal, 0.25}, kNoBoneBounds).offset, 0.2, 1e-12);
}

TEST(Attachments, NodeNamesHaveFourPieces) {
  EXPECT_EQ(parseAttachmentNode("att|FJ1446|o|FJ3345"),
            (MuscleAttachment{"att|FJ1446|o|FJ3345", "FJ1446", AttachmentEnd::origin, "FJ3345"}));
  EXPECT_EQ(parseAttachmentNode("att|FJ1446M|i|FJ3262")->end, AttachmentEnd::insertion);
  for (const char* bad : {"", "att|m|o", "att|m|x|b", "patch|m|o|b", "att|m|o|b|extra", "FJ3345"})
    EXPECT_FALSE(parseAttachmentNode(QString::fromLatin1(bad))) << bad;
}

// --- on a viewer ---

struct LooksFixture : ::testing::Test {
  QTemporaryDir dir;
  SceneCatalog catalog;
  bool schoolMode = false;  // hides pectoral_left
  ChangeCounter schoolModeChanged;
  std::unique_ptr<testing::SceneWindow> win;
  render::Viewer* viewer = nullptr;
  ControllerServices services;
  ModelController* c = nullptr;
  PartLooks* looks = nullptr;

  void SetUp() override {
    auto add = [&](QString id, int layer, BodySystem s, BodySide side) {
      catalog.parts[id] = ScenePart{id, Limb::trunk, layer, s, side, false, std::nullopt};
    };
    add("sternum", 0, BodySystem::bone, BodySide::mid);
    add("rib_left", 0, BodySystem::bone, BodySide::left);
    add("pectoral_right", 1, BodySystem::muscle, BodySide::right);
    add("pectoral_left", 1, BodySystem::muscle, BodySide::left);
    add("intercostal_right", 1, BodySystem::muscle, BodySide::right);
    add("aorta", 0, BodySystem::artery, BodySide::mid);
    catalog.placements[Limb::trunk] = {render::Mat4::identity(), 0, {BodySystem::bone, BodySystem::muscle, BodySystem::artery}};
    const QString m = dir.filePath("model/");
    using fixtures::writeBoxes;
    const std::array<double, 4> bone{0.82, 0.78, 0.68, 1}, muscle{0.7, 0.23, 0.2, 1};
    // Two ways a file colours its parts: in the material (sternum, pectoral_right) or per
    // vertex under a white material (the others).
    ASSERT_TRUE(writeBoxes(m + "trunk.glb", {{"sternum", {0, 0, 0.05}, {0.04, 0.2, 0.03}, bone},
                                             {"rib_left", {0.15, 0, 0}, {0.03, 0.18, 0.08}, bone, true},
                                             {"pectoral_right", {-0.1, 0.08, 0.1}, {0.08, 0.06, 0.02}, muscle},
                                             {"pectoral_left", {0.1, 0.08, 0.1}, {0.08, 0.06, 0.02}, muscle, true},
                                             {"intercostal_right", {-0.15, -0.1, 0.02}, {0.03, 0.06, 0.06}, muscle, true}}));
    ASSERT_TRUE(writeBoxes(m + "trunk_artery.glb", {{"aorta", {0, 0.05, -0.05}, {0.02, 0.15, 0.02}, {0.8, 0.1, 0.1, 1}}}));
    ASSERT_TRUE(writeBoxes(m + "trunk_attach.glb", {{"att|pectoral|o|sternum", {0, 0.1, 0.081}, {0.02, 0.02, 0.002}},
                                                    {"att|pectoral|i|rib_left", {0.15, 0, 0.081}, {0.02, 0.02, 0.002}},
                                                    {"att|pectoral|o|nobone", {0, 0, 0}, {0.01, 0.01, 0.01}},
                                                    {"stray", {0, 0, 0}, {0.01, 0.01, 0.01}}}));
    services.hidesScenePart = [this](const QString& id) { return schoolMode && id == QStringLiteral("pectoral_left"); };
    services.listenHiddenParts = [this](QObject* context, std::function<void()> f) {
      return QObject::connect(&schoolModeChanged, &ChangeCounter::changed, context, std::move(f));
    };
    const QString root = dir.path();
    services.assets.hasAsset = [root](const QString& p) { return QFile::exists(root + "/" + p.mid(7)); };
    services.assets.assetUri = [root](const QString& p) { return root + "/" + p.mid(7); };
    win = std::make_unique<testing::SceneWindow>();
    render::ViewerOptions o;
    o.eye = {0, 0.05, 1.4};
    viewer = render::Viewer::create(win->host(), o, win->host());
    ASSERT_TRUE(testing::waitUntil([&] { return viewer->ready(); }));
    c = ModelController::create(viewer, &catalog, {false, Limb::trunk, false}, SideFilter::both,
                                std::vector<BodySystem>{BodySystem::bone, BodySystem::muscle}, services, win->host());
    ASSERT_TRUE(testing::waitFor(c->loadVisibleParts()));
    looks = PartLooks::of(c);
  }
  render::MaterialInstance* wears(const char* id) { return viewer->materialOf(*c->entityOfPart(QString::fromLatin1(id))); }
  bool drawn(const char* id) { return viewer->isDrawn(*c->entityOfPart(QString::fromLatin1(id))); }
  static QVector4D v4(double a, double b, double cc, double d) { return QVector4D(float(a), float(b), float(cc), float(d)); }
};

TEST_F(LooksFixture, AmberGlowsAndTintsTheOtherMusclesUntilTheMapIsCleared) {
  EXPECT_EQ(PartLooks::of(c), looks);  // one per controller
  looks->applyColors({{"pectoral_right", kAmber}}, true);
  render::MaterialInstance* amber = wears("pectoral_right");
  ASSERT_EQ(looks->highlightMaterials().count(colorKey(kAmber)), 1u);
  EXPECT_EQ(amber, looks->highlightMaterials().at(colorKey(kAmber)));
  EXPECT_EQ(amber->param("baseColorFactor"), v4(1.0, 0.86, 0.22, 1.0));
  EXPECT_EQ(amber->param("emissive")->toVector3D(), QVector3D(0.62f, 0.46f, 0.04f));
  EXPECT_EQ(amber->param("roughnessFactor")->x(), 0.45f);
  EXPECT_EQ(amber->param("rimColor")->toVector3D(), QVector3D(0, 0, 0));  // the look in use has no rim
  // The tint multiplies the file's own colour: white under vertex colours, else the material's.
  EXPECT_EQ(c->fileMaterialOf("pectoral_left")->param("baseColorFactor"), v4(0.7, 0.8, 0.82, 1.0));
  EXPECT_LT((*c->fileMaterialOf("pectoral_right")->param("baseColorFactor") - v4(0.7 * 0.7, 0.23 * 0.8, 0.2 * 0.82, 1.0)).length(), 1e-6);
  EXPECT_EQ(wears("sternum"), c->fileMaterialOf("sternum"));
  // The pulse on a test clock: a swell, then the plain glow and the timer ends.
  qint64 nowMs = 0;
  looks->setPulseClockForTesting([&] { return nowMs; });
  looks->pulseGroup(kAmber);
  EXPECT_TRUE(looks->pulsing());
  nowMs = 1300 / 6;
  looks->tickPulseForTesting();
  EXPECT_GT(amber->param("emissive")->x(), 0.62f * 1.5f);
  nowMs = 1300;
  looks->tickPulseForTesting();
  EXPECT_FALSE(looks->pulsing());
  EXPECT_EQ(amber->param("emissive")->toVector3D(), QVector3D(0.62f, 0.46f, 0.04f));
  // Magenta neither glows nor tints; the dropped part gets its file material back.
  const Rgba magenta{0.85, 0.1, 0.6, 1.0};
  looks->applyColors({{"pectoral_left", magenta}}, true);
  EXPECT_FALSE(looks->pulsing());
  EXPECT_EQ(wears("pectoral_right"), c->fileMaterialOf("pectoral_right"));
  EXPECT_EQ(c->fileMaterialOf("pectoral_right")->param("baseColorFactor"), v4(0.7, 0.23, 0.2, 1));  // its red, not white
  EXPECT_EQ(c->fileMaterialOf("intercostal_right")->param("baseColorFactor"), v4(1, 1, 1, 1));
  EXPECT_EQ(wears("pectoral_left")->param("emissive")->toVector3D(), QVector3D(0, 0, 0));
  // A colour that differs from the default only in alpha is the file material.
  looks->applyColors({{"sternum", {0.82, 0.78, 0.68, 0.3}}});
  EXPECT_EQ(wears("sternum"), c->fileMaterialOf("sternum"));
  EXPECT_EQ(wears("pectoral_left"), c->fileMaterialOf("pectoral_left"));
}

TEST_F(LooksFixture, PartsFadedBeforeTheirFileLoadsWearTheFadeOnceItLoads) {
  looks->setFaded({"aorta"});
  EXPECT_TRUE(looks->fadedNow().count("aorta"));
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone, BodySystem::muscle, BodySystem::artery})));
  ASSERT_TRUE(looks->fadeMaterials().count(BodySystem::artery));
  render::MaterialInstance* fade = looks->fadeMaterials().at(BodySystem::artery);
  EXPECT_EQ(wears("aorta"), fade);
  EXPECT_TRUE(fade->blended());
  EXPECT_EQ(fade->param("baseColorFactor"), v4(0.7, 0.23, 0.2, 0.07));  // no colour of its own: the other default
  looks->setFaded({});
  EXPECT_EQ(wears("aorta"), c->fileMaterialOf("aorta"));
}

TEST_F(LooksFixture, SchoolModeHidesAndShowsItsPartsAtOnce) {
  EXPECT_TRUE(drawn("pectoral_left"));
  schoolMode = true;
  schoolModeChanged.bump();
  EXPECT_FALSE(drawn("pectoral_left"));
  EXPECT_TRUE(drawn("pectoral_right"));
  schoolMode = false;
  schoolModeChanged.bump();
  EXPECT_TRUE(drawn("pectoral_left"));
}

TEST_F(LooksFixture, FadesOfOneSystemShareOneInstance) {
  const int before = viewer->liveInstances();
  looks->setFaded({"pectoral_right", "pectoral_left", "intercostal_right"});
  looks->fadeParts({"pectoral_right"});  // a second fade of the same system
  EXPECT_EQ(viewer->liveInstances(), before + 1);
  ASSERT_EQ(looks->fadeMaterials().size(), 1u);
  render::MaterialInstance* fade = looks->fadeMaterials().at(BodySystem::muscle);
  EXPECT_EQ(wears("pectoral_left"), fade);
  EXPECT_EQ(wears("intercostal_right"), fade);
  EXPECT_EQ(wears("pectoral_right"), c->fileMaterialOf("pectoral_right"));
  EXPECT_EQ(wears("sternum"), c->fileMaterialOf("sternum"));  // bones are not faded
  // A coloured part that is faded and unfaded gets its colour back.
  looks->applyColors({{"pectoral_left", kAnswerGreen}});
  EXPECT_EQ(wears("pectoral_left"), fade);
  looks->setFaded({});
  EXPECT_EQ(wears("pectoral_left"), looks->highlightMaterials().at(colorKey(kAnswerGreen)));
  // Focus mode with no focus parts fades everything but the bones; showAll keeps it.
  looks->setFocus(true, {});
  looks->showAll();
  EXPECT_EQ(looks->fadedNow(), (std::set<QString>{"intercostal_right", "pectoral_left", "pectoral_right"}));
  looks->setFocus(true, {"pectoral_right"});
  EXPECT_TRUE(looks->fadedNow().count("sternum"));
}

TEST_F(LooksFixture, SectionInstancesAreKeyedByWhatSetsTheirValues) {
  looks->applyColors({{"sternum", kAmber}, {"pectoral_right", kAmber}});
  looks->applySection(SectionCut{SectionAxis::axial, 0});
  render::MaterialInstance* bone = wears("sternum");
  render::MaterialInstance* muscle = wears("pectoral_right");
  ASSERT_NE(bone, nullptr);
  EXPECT_NE(bone, muscle);  // one colour, two systems: two instances
  EXPECT_EQ(bone->param("roughnessFactor")->x(), 0.6f);
  EXPECT_EQ(muscle->param("roughnessFactor")->x(), 0.5f);
  EXPECT_EQ(bone->param("baseColorFactor"), v4(1.0, 0.86, 0.22, 1.0));
  EXPECT_EQ(bone->param("emissive")->toVector3D(), QVector3D(0.62f, 0.46f, 0.04f));
  // The uncoloured muscles share the white vertex-colour instance, tinted while amber glows;
  // its cap is the muscle red.
  render::MaterialInstance* white = wears("pectoral_left");
  EXPECT_EQ(white, wears("intercostal_right"));
  EXPECT_EQ(white->param("baseColorFactor"), v4(0.7, 0.8, 0.82, 1.0));
  EXPECT_LT((white->param("capColor")->toVector3D() - QVector3D(0.56f, 0.184f, 0.16f)).length(), 1e-6);
  render::MaterialInstance* rib = wears("rib_left");
  EXPECT_LT((rib->param("capColor")->toVector3D() - QVector3D(0.656f, 0.624f, 0.544f)).length(), 1e-6);
  EXPECT_EQ(rib->material(), white->material());  // both from the vertex-colour material
  EXPECT_NE(rib->material(), bone->material());
  // The plane comes from the shown bones: sternum y -0.2..0.2, rib -0.18..0.18.
  EXPECT_EQ(bone->param("plane"), v4(0, 1, 0, 0.2));
  looks->applySection(SectionCut{SectionAxis::axial, 0.5});
  EXPECT_EQ(white->param("plane"), v4(0, 1, 0, 0));  // moving the cut keeps the instances
  EXPECT_EQ(wears("pectoral_left"), white);
  // A muscle coloured by its material keeps its own red under the cut, tinted while
  // something glows, and back when nothing does.
  looks->applyColors({{"sternum", kAmber}});
  render::MaterialInstance* red = wears("pectoral_right");
  ASSERT_NE(red, nullptr);
  EXPECT_NE(red, white);
  EXPECT_EQ(red->material(), bone->material());  // the plain section material
  EXPECT_LT((*red->param("baseColorFactor") - v4(0.7 * 0.7, 0.23 * 0.8, 0.2 * 0.82, 1.0)).length(), 1e-6);
  looks->applyColors({});
  EXPECT_EQ(wears("pectoral_right"), red);
  EXPECT_EQ(red->param("baseColorFactor"), v4(0.7, 0.23, 0.2, 1.0));
  EXPECT_EQ(white->param("baseColorFactor"), v4(1, 1, 1, 1));
}

TEST_F(LooksFixture, SectionMaterialsGoTenSecondsAfterTheCutAndTheBoundsStayUntilThen) {
  const int before = viewer->liveInstances();
  looks->applySection(SectionCut{SectionAxis::sagittal, 0});
  EXPECT_NEAR(looks->sectionBounds()->min.x, -0.04, 1e-6);
  EXPECT_FALSE(looks->sectionReleaseArmed());
  looks->applySection(std::nullopt);
  EXPECT_EQ(wears("sternum"), c->fileMaterialOf("sternum"));
  EXPECT_TRUE(looks->sectionReleaseArmed());
  EXPECT_EQ(looks->sectionReleaseIntervalMs(), 10000);
  looks->hideParts({"sternum"});  // the bounds stay those of the first cut
  looks->applySection(SectionCut{SectionAxis::sagittal, 0});
  EXPECT_FALSE(looks->sectionReleaseArmed());
  EXPECT_NEAR(looks->sectionBounds()->min.x, -0.04, 1e-6);
  looks->applySection(std::nullopt);
  looks->fireSectionReleaseForTesting();
  EXPECT_TRUE(looks->standardMaterials().empty());
  EXPECT_FALSE(looks->sectionBounds());
  EXPECT_EQ(viewer->liveInstances(), before);
  // With no bone shown the fixed box holds.
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::muscle})));
  looks->applySection(SectionCut{SectionAxis::axial, 0});
  EXPECT_EQ(looks->sectionBounds()->max.y, 1);
  // A faded part keeps its fade across the cut.
  looks->setFaded({"pectoral_left"});
  looks->applySection(std::nullopt);
  EXPECT_EQ(wears("pectoral_left"), looks->fadeMaterials().at(BodySystem::muscle));
}

TEST_F(LooksFixture, IsolationHidesTheOtherMusclesOnly) {
  looks->isolateParts({"pectoral_right"});
  EXPECT_TRUE(drawn("pectoral_right"));
  EXPECT_FALSE(drawn("pectoral_left"));
  EXPECT_FALSE(drawn("intercostal_right"));
  EXPECT_TRUE(drawn("sternum"));
  looks->showAll();
  EXPECT_TRUE(drawn("pectoral_left"));
  looks->hideParts({"sternum", "aorta"});  // the aorta is not loaded: skipped
  EXPECT_EQ(c->hiddenParts(), std::set<QString>{"sternum"});
}

TEST_F(LooksFixture, BoundsAreMeasuredAgainAfterAPartMoves) {
  ASSERT_NEAR(c->partBounds("sternum")->centre.z, 0.05, 1e-6);
  c->setPartTransform("sternum", render::Mat4::translate({0.1, 0.2, 0}));
  const auto b = c->partBounds("sternum");
  EXPECT_NEAR(b->centre.x, 0.1, 1e-6);
  EXPECT_NEAR(b->max.y, 0.4, 1e-6);
}

TEST_F(LooksFixture, PatchesFollowTheirBones) {
  AttachmentOverlays* att = AttachmentOverlays::of(c);
  ASSERT_TRUE(testing::waitFor(att->switchLimbs({Limb::trunk, Limb::upper})));  // not a region of this model: skipped
  EXPECT_EQ(att->attachmentsView().size(), 2u);  // the patch on an unknown bone is left out
  const auto origin = *parseAttachmentNode("att|pectoral|o|sternum");
  const auto insertion = *parseAttachmentNode("att|pectoral|i|rib_left");
  const render::Entity e = *att->entityOf(origin.node);
  EXPECT_FALSE(viewer->isDrawn(e));
  att->setSceneSubset({origin, insertion});
  EXPECT_TRUE(viewer->isDrawn(e));
  EXPECT_EQ(att->attachmentOf(e)->muscleId, QStringLiteral("pectoral"));
  // A tap on the patch (on the front of the sternum) reports the patch, not a part.
  const render::Vec4 clip = c->viewProjection() * render::Vec4{0, 0.1, 0.083, 1};
  const QSize vp = viewer->viewportSize();
  const double ratio = viewer->devicePixelRatio();
  const QPointF at((clip.x / clip.w + 1) / 2 * vp.width() / ratio, (1 - clip.y / clip.w) / 2 * vp.height() / ratio);
  auto tap = [&] {
    auto f = pick(c, at, ratio);
    EXPECT_TRUE(testing::waitFor(f));
    return f.result();
  };
  const PickResult onPatch = tap();
  ASSERT_TRUE(onPatch.patch);
  EXPECT_EQ(*onPatch.patch, origin);
  EXPECT_FALSE(onPatch.part);
  PartLooks::of(c)->hideParts({"sternum"});
  EXPECT_EQ(att->partSetView2(), std::set<QString>{insertion.node});
  EXPECT_FALSE(viewer->isDrawn(e));
  PartLooks::of(c)->showAll();
  EXPECT_TRUE(viewer->isDrawn(e));
  att->clearSubset();
  EXPECT_TRUE(att->attachmentsView().empty());
  EXPECT_EQ(att->attachmentOf(e), nullptr);
  const PickResult after = tap();  // the bone under the former patch
  EXPECT_FALSE(after.patch);
  EXPECT_EQ(after.part, QStringLiteral("sternum"));
}

TEST_F(LooksFixture, ANewPulseStopsTheRunningOneWhereItIs) {
  looks->applyColors({{"pectoral_right", kAmber}, {"pectoral_left", kAnswerGreen}});
  render::MaterialInstance* amber = looks->highlightMaterials().at(colorKey(kAmber));
  qint64 nowMs = 0;
  looks->setPulseClockForTesting([&] { return nowMs; });
  looks->pulseGroup(kAmber);
  nowMs = 1300 / 6;
  looks->tickPulseForTesting();
  const float swollen = amber->param("emissive")->x();
  ASSERT_GT(swollen, 0.62f * 1.5f);
  looks->pulseGroup(kAnswerGreen);
  nowMs += 1300 / 6;
  looks->tickPulseForTesting();
  EXPECT_EQ(amber->param("emissive")->x(), swollen);
  EXPECT_GT(looks->highlightMaterials().at(colorKey(kAnswerGreen))->param("emissive")->y(), 0.36f * 1.5f);
  looks->setGlowGain({0.78, 0.1, 0.66, 1.0}, 3);  // magenta has no glow to change
  EXPECT_EQ(amber->param("emissive")->x(), swollen);
}

TEST_F(LooksFixture, AColourRecordGivesEachMuscleItsPartsAndTheLaterMuscleWins) {
  content::ModelPart right, left;
  right.id = "pectoral_right";
  left.id = "pectoral_left";
  content::Muscle pectoral, other;
  pectoral.parts = {&right, &left};
  other.parts = {&left};
  const Rgba magenta{0.78, 0.1, 0.66, 1.0};
  looks->applyColorRecord({{&pectoral, kAmber}, {&other, magenta}});
  EXPECT_EQ(looks->partColors().at("pectoral_right"), kAmber);
  EXPECT_EQ(looks->partColors().at("pectoral_left"), magenta);
  EXPECT_FALSE(looks->pulsing());
  looks->isolateParts(std::vector<const content::Muscle*>{&other});
  EXPECT_TRUE(drawn("pectoral_left"));
  EXPECT_FALSE(drawn("pectoral_right"));
  looks->fadeParts(std::vector<const content::Muscle*>{&pectoral});
  EXPECT_EQ(looks->fadedNow(), std::set<QString>{"intercostal_right"});
}

TEST_F(LooksFixture, InFocusModeThePartsOfALaterFileFadeToo) {
  looks->setFocus(true, {"pectoral_right"});
  ASSERT_TRUE(testing::waitFor(c->setVisibleSystems({BodySystem::bone, BodySystem::muscle, BodySystem::artery})));
  EXPECT_TRUE(looks->fadedNow().count("aorta"));
  EXPECT_EQ(wears("aorta"), looks->fadeMaterials().at(BodySystem::artery));
}

TEST_F(LooksFixture, FadesKeepTheAlphaOfTheBackgroundTheyWereMadeOn) {
  auto dark = std::make_shared<bool>(false);
  services.profile.darkBackground = [dark] { return *dark; };
  auto* light = ModelController::create(viewer, &catalog, {false, Limb::trunk, false}, SideFilter::both,
                                        std::vector<BodySystem>{BodySystem::bone, BodySystem::muscle}, services, win->host());
  ASSERT_TRUE(testing::waitFor(light->loadVisibleParts()));
  PartLooks* l = PartLooks::of(light);
  l->setFaded({"pectoral_left"});
  render::MaterialInstance* fade = l->fadeMaterials().at(BodySystem::muscle);
  EXPECT_FLOAT_EQ(fade->param("baseColorFactor")->w(), 0.16f);
  *dark = true;
  l->setFaded({"pectoral_left", "intercostal_right"});
  EXPECT_FLOAT_EQ(fade->param("baseColorFactor")->w(), 0.16f);
}

TEST_F(LooksFixture, DisposeGivesThePartsTheirFileMaterialsAndDestroysTheLooksOwn) {
  const int before = viewer->liveInstances();
  looks->applyColors({{"pectoral_right", kAmber}});
  looks->setFaded({"intercostal_right"});
  looks->applySection(SectionCut{SectionAxis::axial, 0.5});
  ASSERT_NE(wears("sternum"), c->fileMaterialOf("sternum"));
  c->dispose();
  for (const char* id : {"sternum", "rib_left", "pectoral_right", "pectoral_left", "intercostal_right"})
    EXPECT_EQ(wears(id), c->fileMaterialOf(QString::fromLatin1(id))) << id;
  EXPECT_EQ(viewer->liveInstances(), before);
  EXPECT_FALSE(looks->pulsing());
  EXPECT_FALSE(looks->sectionReleaseArmed());
  EXPECT_FALSE(looks->muscleTint());
}

TEST_F(LooksFixture, TheMemoryTrimDropsIdleOverlaysAndTheSectionMaterialsOfNoCut) {
  AttachmentOverlays* att = AttachmentOverlays::of(c);
  ASSERT_TRUE(testing::waitFor(att->switchLimbs({Limb::trunk})));
  att->setSceneSubset({*parseAttachmentNode("att|pectoral|o|sternum")});
  looks->applySection(SectionCut{SectionAxis::axial, 0.5});
  c->releaseAll();  // a patch is shown and the cut is on: both stay
  EXPECT_EQ(att->attachmentsView().size(), 2u);
  EXPECT_FALSE(looks->standardMaterials().empty());
  att->setSceneSubset({});
  looks->applySection(std::nullopt);
  c->releaseAll();
  EXPECT_TRUE(att->attachmentsView().empty());
  EXPECT_TRUE(looks->standardMaterials().empty());
  EXPECT_FALSE(looks->sectionReleaseArmed());
}

TEST_F(LooksFixture, OverlaysLoadWithProgressAndAClearDuringTheLoadKeepsNothing) {
  AttachmentOverlays* att = AttachmentOverlays::of(c);
  std::vector<std::optional<double>> progress;
  QObject context;
  QObject::connect(c, &ModelController::loadProgressChanged, &context, [&] { progress.push_back(c->loadProgress()); });
  QFuture<void> first = att->switchLimbs({Limb::trunk});
  QFuture<void> shared = att->switchLimbs({Limb::trunk});  // the second caller waits for the same load
  ASSERT_TRUE(testing::waitFor(shared));
  EXPECT_EQ(att->attachmentsView().size(), 2u);
  EXPECT_TRUE(first.isFinished());
  att->clearSubset();
  first = att->switchLimbs({Limb::trunk});
  att->clearSubset();  // while the file loads
  ASSERT_TRUE(testing::waitFor(first));
  EXPECT_TRUE(att->attachmentsView().empty());
  EXPECT_FALSE(c->loadProgress());
  ASSERT_TRUE(testing::waitFor(att->switchLimbs({Limb::trunk})));
  EXPECT_EQ(att->attachmentsView().size(), 2u);
  EXPECT_EQ(progress.back(), std::nullopt);
  EXPECT_NE(std::find(progress.begin(), progress.end(), std::optional<double>(0.02)), progress.end());
  EXPECT_NE(std::find(progress.begin(), progress.end(), std::optional<double>(1.0)), progress.end());
}

}  // namespace
}  // namespace veltrisa
