// The atlas screen's rules as tables: chips, the landmark hint, Escape, the tools grid and
// tiles, the region presets and jump, the gesture coach, the panel texts, the parts a
// selection stands for, the attachment filters and lists, and the systems of a model.
#include <gtest/gtest.h>

#include "app/atlas/atlas_rules.h"
#include "app/content/body_catalog.h"
#include "app/shell/async.h"

namespace veltrisa {
namespace {

using content::ModelPart;

TEST(AtlasRules, ChipsStandUnderTheirConditionsInOrder) {
  // A case's name is printed when its row fails, which tells apart rows whose expected lists look
  // alike.
  struct Case {
    const char* name;
    ChipInputs in;
    QStringList chips;
  };
  // A default ChipInputs gives an empty chip list, so the inputs below start from it and change
  // only the fields under test. An expected chip can then be traced to those fields.
  ChipInputs plain;
  ChipInputs region = plain;
  region.wholeBody = false;
  ChipInputs peeled = plain;
  peeled.peelLevel = 2;
  ChipInputs landmarks = plain;
  landmarks.boneVisible = landmarks.landmarkMode = landmarks.boneView = true;
  // Bones visible and landmark mode stay on here; only the bone view goes off. That alone must
  // remove the chip.
  ChipInputs landmarksNoBoneView = landmarks;
  landmarksNoBoneView.boneView = false;
  ChipInputs everything = plain;
  everything.wholeBody = false;
  everything.peelLevel = 3;
  everything.boneVisible = everything.landmarkMode = everything.boneView = true;
  everything.xray = everything.sectionCut = everything.isolation = everything.partsChanged = true;
  // Parts still count as changed in this input, so the missing show-all chip comes from the muscle
  // isolation alone, while the isolation chip itself stays.
  ChipInputs muscleIsolation = everything;
  muscleIsolation.isolationHasMuscle = true;
  ChipInputs changedWithHighlight = plain;
  changedWithHighlight.partsChanged = true;
  changedWithHighlight.relationHighlight = true;
  ChipInputs changed = plain;
  changed.partsChanged = true;
  // The isolation entry has no "chip_" prefix, unlike the other six, so a lookup by that prefix
  // would miss it.
  const QString s = "chip_scene", p = "chip_peel", l = "chip_landmarks", x = "chip_xray", c = "chip_section", i = "isolation",
                a = "chip_showAll";
  const Case cases[] = {
      {"whole body, nothing set", plain, {}},
      {"region", region, {s}},
      {"peeled", peeled, {p}},
      {"landmarks in bone view", landmarks, {l}},
      {"landmarks outside bone view", landmarksNoBoneView, {}},
      {"everything, bone isolation", everything, {s, p, l, x, c, i, a}},
      {"muscle isolation has no show-all", muscleIsolation, {s, p, l, x, c, i}},
      {"a relation highlight hides show-all", changedWithHighlight, {}},
      {"changed parts", changed, {a}},
  };
  // Comparing string lists checks order as well as content, so reordering the chips fails the full
  // row even when all seven are present.
  for (const auto& k : cases) EXPECT_EQ(atlasChips(k.in), k.chips) << k.name;
}

TEST(AtlasRules, BoneViewAndLandmarkHint) {
  using S = std::set<BodySystem>;
  // With muscle also in the set the number has to reach 3: 2 is not enough. Bones alone qualify
  // already at 0, and a set without bone fails even at 3.
  EXPECT_TRUE(isBoneView(S{BodySystem::bone, BodySystem::muscle}, 3));
  EXPECT_FALSE(isBoneView(S{BodySystem::bone, BodySystem::muscle}, 2));
  EXPECT_TRUE(isBoneView(S{BodySystem::bone}, 0));
  EXPECT_FALSE(isBoneView(S{BodySystem::muscle}, 3));
  // The last two flags work as a pair: something is selected, and the selection is a bone. A
  // selection by itself leaves the hint up; only a selected bone takes it down.
  EXPECT_TRUE(landmarkHintShown(true, true, true, false, false));
  EXPECT_TRUE(landmarkHintShown(true, true, true, true, false)) << "a muscle selected";
  EXPECT_FALSE(landmarkHintShown(true, true, true, true, true)) << "a bone selected";
  EXPECT_FALSE(landmarkHintShown(true, false, true, false, false));
}

TEST(AtlasRules, EscapeUndoesOneStepAtATimeInOrder) {
  struct Case {
    bool sel, iso, cut, xray, chrome;
    UnwindStep step;
  };
  // Reading down the rows replays repeated presses: each row has the previous step's state
  // cleared. In the first, four things could be undone and only the selection goes. Hidden chrome
  // comes back once nothing else is left, and with chrome shown there is nothing to do.
  const Case cases[] = {
      {true, true, true, true, false, UnwindStep::clearSelection}, {false, true, true, true, false, UnwindStep::exitIsolation},
      {false, false, true, true, false, UnwindStep::clearSection}, {false, false, false, true, false, UnwindStep::xrayOff},
      {false, false, false, false, false, UnwindStep::showChrome}, {false, false, false, false, true, UnwindStep::none},
  };
  for (const auto& k : cases) EXPECT_EQ(unwindStep(k.sel, k.iso, k.cut, k.xray, k.chrome), k.step);
}

TEST(AtlasRules, ToolGridColumnsAndWidths) {
  // Widths are tested on both sides of each limit: 359 and 360, then 559 and 560. Gaps of 8 come
  // off before dividing, so 359 in two columns gives (359 - 8) / 2 = 175.5, and 560 in five gives
  // 528 / 5 = 105.6.
  EXPECT_EQ(toolColumns(359), 2);
  EXPECT_DOUBLE_EQ(toolTileWidth(359), 175.5);
  EXPECT_EQ(toolColumns(360), 3);
  EXPECT_EQ(toolColumns(559), 3);
  EXPECT_EQ(toolColumns(560), 5);
  EXPECT_DOUBLE_EQ(toolTileWidth(560), (560 - 4 * 8) / 5.0);
  EXPECT_TRUE(isWideLayout(900));
  EXPECT_FALSE(isWideLayout(899));
}

// The catalog is loaded once for the whole suite, before its first test. body() dereferences the
// instance without a check, so it may only be used after that load has succeeded.
class AtlasRulesOnBody : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(async::errorOf(content::loadBodyCatalog())); }
  const content::BodyCatalog& body() const { return *content::BodyCatalog::instance(); }
  // Picks a sample by its properties instead of a fixed id, in part list order. The result is null
  // when nothing matches, so callers assert on it before using it.
  const ModelPart* first(std::function<bool(const ModelPart&)> test) const {
    for (const auto* p : body().partList())
      if (test(*p)) return p;
    return nullptr;
  }
};

TEST_F(AtlasRulesOnBody, ToolTilesFollowTheSelection) {
  // Returns a copy of the tile, or an empty optional when the key is absent. That separates a tile
  // that is missing from one that is present but disabled. Using the arrow on an absent tile is
  // undefined, so those checks also rely on the tile being there.
  auto keyed = [](const std::vector<ToolTileRule>& tiles, const char* key) {
    for (const auto& t : tiles)
      if (t.key == QLatin1String(key)) return std::optional<ToolTileRule>(t);
    return std::optional<ToolTileRule>();
  };
  // With nothing selected, the tiles that need a selection stay in the grid but are disabled, and
  // the fade tile's note says what it needs.
  ToolInputs none;
  none.boneVisible = true;
  auto tiles = toolTiles(none);
  EXPECT_FALSE(keyed(tiles, "tool_fadeOthers")->enabled);
  EXPECT_EQ(keyed(tiles, "tool_fadeOthers")->note, ToolNote::needsMuscle);
  EXPECT_FALSE(keyed(tiles, "tool_attachments")->enabled);
  EXPECT_FALSE(keyed(tiles, "tool_trace")->enabled);
  EXPECT_TRUE(keyed(tiles, "tool_xray")->enabled && keyed(tiles, "tool_pins")->enabled && keyed(tiles, "tool_share")->enabled);
  EXPECT_FALSE(keyed(tiles, "tool_ar")) << "no AR on the desktop";

  // Visible bones are left unset here, and the landmarks tile is then dropped from the list, not
  // merely disabled.
  ToolInputs noBone;
  EXPECT_FALSE(keyed(toolTiles(noBone), "tool_landmarks"));

  ToolInputs vein;
  vein.selected = first([](const ModelPart& p) { return p.system == BodySystem::vein; });
  ASSERT_TRUE(vein.selected);
  EXPECT_TRUE(keyed(toolTiles(vein), "tool_trace")->enabled);

  // A bone opens attachments but neither fading, which needs a muscle, nor tracing, which the vein
  // above did allow.
  ToolInputs bone;
  bone.selected = first([](const ModelPart& p) { return p.bone != nullptr; });
  ASSERT_TRUE(bone.selected);
  tiles = toolTiles(bone);
  EXPECT_TRUE(keyed(tiles, "tool_attachments")->enabled);
  EXPECT_FALSE(keyed(tiles, "tool_fadeOthers")->enabled);
  EXPECT_FALSE(keyed(tiles, "tool_trace")->enabled);

  ToolInputs cut;
  cut.sectionCut = cut.xray = true;
  tiles = toolTiles(cut);
  EXPECT_TRUE(keyed(tiles, "tool_section")->active);
  EXPECT_TRUE(keyed(tiles, "tool_xray")->active);
}

TEST(AtlasRules, RegionPresetsAndJump) {
  struct Case {
    double y;
    const char* name;
  };
  // Heights beyond the presets are accepted and go to the end ones: 1.0 gives the head and -2 the
  // foot.
  const Case cases[] = {{0.6, "head"}, {0.3, "abdomen"}, {0.0, "pelvis"}, {1.0, "head"}, {-0.2, "knee"}, {-2, "foot"}};
  for (const auto& k : cases) EXPECT_EQ(regionPresets()[nearestRegionPreset(k.y)].name, QString::fromLatin1(k.name)) << k.y;
  // A tie keeps the earlier preset: halfway between chest (0.43) and abdomen (0.22).
  EXPECT_EQ(nearestRegionPreset((0.43 + 0.22) / 2), 1);

  // The starting values all differ from the knee preset's, so the checks show where each result
  // comes from: focus and distance (0.7, not 2.5) from the preset, both angles (3.0 and 0.4) from
  // the current pose. The jump moves the camera without turning it.
  const OrbitPose from{{0.1, 0.2, 0.3}, 3.0, 0.4, 2.5};
  const OrbitPose knee = regionPoseFrom(regionPresets()[4], from);
  EXPECT_EQ(knee.focus, (Vec3d{0, -0.4, 0}));
  EXPECT_DOUBLE_EQ(knee.r, 0.7);
  EXPECT_DOUBLE_EQ(knee.az, 3.0);
  EXPECT_DOUBLE_EQ(knee.el, 0.4);

  // The limit is inclusive: against 1.0, a value of 1.19 is too small and 1.2 is enough. A false
  // first flag blocks even 3.0, and a missing value means no jump.
  EXPECT_FALSE(regionJumpShown(true, 1.19, 1.0));
  EXPECT_TRUE(regionJumpShown(true, 1.2, 1.0));
  EXPECT_FALSE(regionJumpShown(false, 3.0, 1.0));
  EXPECT_FALSE(regionJumpShown(true, std::nullopt, 0.5));
}

TEST(AtlasRules, GestureCoachIsDueOnceOnTheWholeBodyZoomedInTwofold) {
  // The first argument has three states. Not yet read must count as not due, or the coach could
  // reappear for someone who has already seen it. The zoom limit includes 2.0 itself.
  EXPECT_TRUE(navCoachDue(false, true, 2.0));
  EXPECT_FALSE(navCoachDue(false, true, 1.99));
  EXPECT_FALSE(navCoachDue(false, false, 3.0)) << "never on a region model";
  EXPECT_FALSE(navCoachDue(true, true, 3.0)) << "shown before";
  EXPECT_FALSE(navCoachDue(std::nullopt, true, 3.0)) << "not read yet";
}

TEST(AtlasRules, ParkingFollowsCoveringScreens) {
  // Either a covering screen or the flag is enough; both must be absent for the view to count as
  // visible.
  EXPECT_TRUE(isHiddenByScreens(1, false));
  EXPECT_TRUE(isHiddenByScreens(0, true));
  EXPECT_FALSE(isHiddenByScreens(0, false));
}

TEST_F(AtlasRulesOnBody, PanelTextsOfMuscleBoneAndBarePart) {
  PanelTexts t;
  // Order matters: labels are found by the system's position, so this list must follow the order
  // of BodySystem.
  for (const char* s : {"Bone", "Muscle", "Organ", "Artery", "Vein", "Nerve", "Ligament", "Lymphatic", "Fat"}) t.systemLabels << s;
  t.depthLabels = {"d0", "d1", "d2", "d3"};
  t.leftLabel = "left";
  t.rightLabel = "right";
  const ModelPart* muscle = first([](const ModelPart& p) { return p.muscle && !p.muscle->parts.empty(); });
  ASSERT_TRUE(muscle);
  PanelInfo info = panelInfo(*muscle, t);
  EXPECT_TRUE(info.hasMuscle && info.canIsolate);
  EXPECT_EQ(info.detailsRoute, "muscle");
  // The sample's depth depends on the catalog, so only the start of the depth word is checked.
  EXPECT_TRUE(info.kindLine.startsWith("Muscle · d"));
  EXPECT_EQ(info.latin, muscle->muscle->latin);

  const ModelPart* leftBone = first([](const ModelPart& p) { return p.bone && p.side == BodySide::left; });
  ASSERT_TRUE(leftBone);
  info = panelInfo(*leftBone, t);
  EXPECT_EQ(info.kindLine, "Bone · left");
  EXPECT_EQ(info.detailsRoute, "bone");
  EXPECT_TRUE(info.canIsolate);
  EXPECT_FALSE(info.showBranch);

  // A part with no record: its own name, the system label, no Latin, no details, no isolate.
  ModelPart bare;
  // The id and name begin with "Right" while the side is mid. The kind line must still read just
  // "Nerve", so the side comes from the field and not from the name.
  bare.id = "Right_thing_x";
  bare.name = "Right thing x";
  bare.system = BodySystem::nerve;
  bare.side = BodySide::mid;
  info = panelInfo(bare, t);
  EXPECT_EQ(info.kindLine, "Nerve");
  EXPECT_TRUE(info.latin.isEmpty());
  EXPECT_TRUE(info.detailsRoute.isEmpty());
  EXPECT_FALSE(info.canIsolate);
  EXPECT_TRUE(info.showBranch);

  // A muscle without model parts counts as layer 1: the second depth word.
  content::Muscle m;
  m.id = "m";
  m.name = "M";
  ModelPart withMuscle;
  withMuscle.id = "m_part";
  // Only the part points to the muscle; the muscle's own parts list stays empty, and that is the
  // case under test.
  withMuscle.muscle = &m;
  withMuscle.system = BodySystem::muscle;
  info = panelInfo(withMuscle, t);
  EXPECT_EQ(info.depthIndex, 1);
  EXPECT_FALSE(info.canIsolate) << "a muscle without parts cannot be isolated";
  // The English line is either left out or differs from the title beyond letter case, so the panel
  // does not show one name twice.
  EXPECT_TRUE(info.english.isEmpty() || info.english.toLower() != info.displayName.toLower());
}

TEST_F(AtlasRulesOnBody, SelectionStandsForItsWholeRecord) {
  // At least two parts are required, since with one part the whole record and the single part
  // would give the same set.
  const ModelPart* muscle = first([](const ModelPart& p) { return p.muscle && p.muscle->parts.size() >= 2; });
  ASSERT_TRUE(muscle);
  const auto nodes = scenePartNodes(*muscle, body());
  EXPECT_EQ(nodes.size(), muscle->muscle->parts.size());
  EXPECT_EQ(muscleOrPartIds(*muscle), nodes);
  const ModelPart* bone = first([](const ModelPart& p) { return p.bone && p.bone->parts.size() >= 2; });
  ASSERT_TRUE(bone);
  EXPECT_EQ(scenePartNodes(*bone, body()).size(), bone->bone->parts.size());
  // Here the two functions differ: for a bone this one keeps just the selected part, while
  // scenePartNodes takes in all the bone's parts.
  EXPECT_EQ(muscleOrPartIds(*bone), std::set<QString>{bone->id});

  // Peel depth: a muscle of layer 1 goes at level 1, a bone never.
  ModelPart m1;
  m1.system = BodySystem::muscle;
  m1.layer = 1;
  EXPECT_TRUE(peeledAway(m1, 1));
  EXPECT_FALSE(peeledAway(m1, 0));
  ModelPart b;
  b.system = BodySystem::bone;
  EXPECT_FALSE(peeledAway(b, 3));
}

TEST_F(AtlasRulesOnBody, AttachmentsOfABoneSideAndTheirMuscles) {
  // A paired bone's left part keeps attachments on left and midline parts only.
  content::Bone bone;
  ModelPart left, right, mid;
  left.id = "L";
  left.side = BodySide::left;
  right.id = "R";
  right.side = BodySide::right;
  mid.id = "M";
  mid.side = BodySide::mid;
  // The links run both ways. The function receives only a part, so it reaches the siblings through
  // the bone.
  left.bone = right.bone = mid.bone = &bone;
  bone.parts = {&left, &right, &mid};
  EXPECT_EQ(attachmentNodesOfPart(left), (std::set<QString>{"L", "M"}));
  EXPECT_EQ(attachmentNodesOfPart(mid), (std::set<QString>{"L", "M", "R"}));

  const ModelPart* m1 = first([](const ModelPart& p) { return p.muscle != nullptr; });
  // If no part had a muscle, m1 would be null, but then p.muscle is null too and the condition
  // stops before m1 is read. The assert below can therefore come after both searches.
  const ModelPart* m2 = first([&](const ModelPart& p) { return p.muscle && p.muscle != m1->muscle; });
  ASSERT_TRUE(m1 && m2);
  const std::vector<MuscleAttachment> atts{
      {"att|" + m1->id + "|o|L", m1->id, AttachmentEnd::origin, "L"},
      {"att|" + m1->id + "|o|L2", m1->id, AttachmentEnd::origin, "L"},  // a second origin on the same bone
      {"att|" + m1->id + "|i|L", m1->id, AttachmentEnd::insertion, "L"},
      {"att|" + m2->id + "|i|R", m2->id, AttachmentEnd::insertion, "R"},
      {"att|unknown|o|L", "unknown", AttachmentEnd::origin, "L"},
  };
  const auto onLeft = filterBySet(atts, attachmentNodesOfPart(left));
  // Only the row on R drops out. The filter looks at the bone node alone, so the row with the
  // unknown part still passes and is left out later, when part ids are matched to muscles.
  EXPECT_EQ(onLeft.size(), 4u);
  const AttachedMuscles lists = attachedMuscles(onLeft, body());
  EXPECT_EQ(lists.origins, (std::vector<const content::Muscle*>{m1->muscle})) << "once, and the unknown part left out";
  EXPECT_EQ(lists.insertions, (std::vector<const content::Muscle*>{m1->muscle})) << "in both lists";
  // Selects by the muscle's parts instead of the bone: of the five rows, only the insertion on R
  // belongs to m2's muscle.
  EXPECT_EQ(nodesOfRecord(atts, *m2->muscle).size(), 1u);
}

TEST_F(AtlasRulesOnBody, SystemsOfAModelAndIsolationRegions) {
  // No limb given means the whole body, the reference set for the region checks below.
  const auto whole = systemsPresent(ModelChoice::of(std::nullopt, false), body());
  EXPECT_TRUE(whole.count(BodySystem::bone) && whole.count(BodySystem::muscle));
  for (Limb l : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck})
    for (BodySystem s : systemsPresent(ModelChoice::of(l, false), body())) EXPECT_TRUE(whole.count(s)) << "every region's system is in the whole body";
  const ModelPart* bone = first([](const ModelPart& p) { return p.bone != nullptr; });
  ASSERT_TRUE(bone);
  EXPECT_EQ(isolationRegions(*bone, body()), std::vector<Limb>{bone->limb});
  const ModelPart* muscle = first([](const ModelPart& p) { return p.muscle != nullptr; });
  // A muscle may reach into several regions, so the test asks only that its own limb is among
  // them, whereas a bone gives exactly one.
  const auto regions = isolationRegions(*muscle, body());
  EXPECT_NE(std::find(regions.begin(), regions.end(), muscle->limb), regions.end());
}

}  // namespace
}  // namespace veltrisa
