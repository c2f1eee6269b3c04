// The body catalog on the fixture bundle: parts linked to muscles, bones and structures by
// the longest match word, twins, attachments, landmarks with their skip rules, the female
// descriptions and the placements.
#include <gtest/gtest.h>

#include "app/content/body_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "fixture_bundle.h"

using namespace veltrisa;
using namespace veltrisa::content;

namespace {

// Loads the whole body catalog anew for each test. The bundle is a member, so it is built before
// SetUp runs and the load already reads the temporary copy; body is only borrowed from the catalog
// and is fetched again each time.
class BodyLinking : public ::testing::Test {
 protected:
  // A fatal assertion here makes gtest skip the test itself, so the tests use body without
  // checking it for null. The error check comes before instance(), so body is set only after a
  // load without an error.
  void SetUp() override {
    auto err = async::errorOf(loadBodyCatalog());
    ASSERT_FALSE(err) << err->toStdString();
    body = BodyCatalog::instance();
  }
  // An unknown part id and a part without a muscle both give "-", so a failed lookup shows up as a
  // plain text difference and not as a null dereference.
  QString muscleOf(const char* part) const {
    const ModelPart* p = body->part(QString::fromLatin1(part));
    return p && p->muscle ? p->muscle->id : QStringLiteral("-");
  }
  QString boneOf(const char* part) const {
    const ModelPart* p = body->part(QString::fromLatin1(part));
    return p && p->bone ? p->bone->id : QStringLiteral("-");
  }
  QString structureOf(const char* part) const {
    const ModelPart* p = body->part(QString::fromLatin1(part));
    return p && p->structure ? p->structure->id : QStringLiteral("-");
  }
  // Keeps the order of the vector, so comparing the result checks the order of the muscles as well
  // as which ones are there.
  static QStringList ids(const std::vector<const Muscle*>& ms) {
    QStringList out;
    for (auto* m : ms) out << m->id;
    return out;
  }

  veltrisa::testing::FixtureBundle bundle;
  const BodyCatalog* body = nullptr;
};

// The rows for U1M, L3 and L4 fix the direction in which twins pass on a muscle: from the part
// that comes first to the later one. L3 is settled by its own words, and L4 then takes gracant
// from it.
TEST_F(BodyLinking, PartsGoToTheOwnerOfTheLongestMatchWord) {
  struct Case {
    const char* part;
    const char* muscle;
    const char* why;
  } cases[] = {
      {"U2", "triceps", "a nine-letter word beats a later four-letter one"},
      {"U1", "biceps", "plain match"},
      {"U1M", "biceps", "an earlier twin's muscle beats the part's own words"},
      {"L3", "gracant", "a twin that comes later does not decide: the words do"},
      {"L4", "gracant", "then the later twin follows it"},
      {"L2", "rectusfemoris", "only muscles of the part's own limb are walked"},
      {"U7", "armfemoris", "the same word in the upper limb"},
      {"H2", "-", "a match word with a capital letter never matches"},
      {"H3", "temporalisA", "equally long words keep the earlier muscle"},
  };
  for (const Case& c : cases) EXPECT_EQ(muscleOf(c.part), QString::fromLatin1(c.muscle)) << c.part << ": " << c.why;

  EXPECT_EQ(boneOf("U3M"), QStringLiteral("humerus")) << "a left part matches the words written for the right";
  EXPECT_EQ(boneOf("L1"), QStringLiteral("femur")) << "\"kind\" stands in for a null \"system\"";
  EXPECT_EQ(boneOf("H1"), QStringLiteral("mandible")) << "ties keep the earlier bone";
  EXPECT_EQ(boneOf("T1"), QStringLiteral("sternum"));
}

TEST_F(BodyLinking, MuscleDepthIsTheShallowestLayerOfItsParts) {
  const Muscle* biceps = body->muscleById(QStringLiteral("biceps"));
  // U1M is among the parts because it took biceps from its twin U1, not through its own words.
  ASSERT_EQ(biceps->parts.size(), 2u);  // U1 (layer 2) and U1M (layer 3)
  EXPECT_EQ(Muscle::countOf(*biceps), 2);
  EXPECT_EQ(body->muscleById(QStringLiteral("orphan"))->minLayer(), 1);
  EXPECT_EQ(body->muscleById(QStringLiteral("orphan"))->limb, Limb::upper) << "a region without limb is upper";
  EXPECT_EQ(body->muscleById(QStringLiteral("masseter"))->limb, Limb::headNeck);
}

TEST_F(BodyLinking, AttachedMusclesComeFromTheAttachWordsWithinTheBonesRegions) {
  // The comparison is ordered: the femur below must list its three muscles in exactly this
  // sequence. The humerus keeps triceps alone, although the upper limb has more muscles, such as
  // armfemoris.
  EXPECT_EQ(ids(body->boneById(QStringLiteral("humerus"))->muscles), QStringList{"triceps"});
  EXPECT_EQ(ids(body->boneById(QStringLiteral("femur"))->muscles),
            (QStringList{"rectusfemoris", "gracilis", "gracant"}))
      << "an empty attach list matches every muscle of the bone's regions";
  EXPECT_TRUE(body->boneById(QStringLiteral("ghost"))->muscles.empty()) << "no parts, no regions, no muscles";
}

TEST_F(BodyLinking, OtherPartsLinkToStructuresOfTheirSystem) {
  EXPECT_EQ(structureOf("U4"), QStringLiteral("brachial_artery")) << "match words are lower-cased when read";
  // U6 finds nothing under its own name; mirroredName then turns the whole word "left" into
  // "right" for a left part, and the words written for the right side match.
  EXPECT_EQ(structureOf("U6"), QStringLiteral("radial_artery")) << "second try with the mirrored name";
  EXPECT_EQ(structureOf("U5"), QStringLiteral("fat_pad")) << "fat parts are matched among the organs";
  EXPECT_EQ(structureOf("T3"), QStringLiteral("left_ventricle")) << "a longer phrase beats a later shorter word";
  EXPECT_EQ(structureOf("T2"), QStringLiteral("heart"));
  // A part of this kind has a structure and leaves both other links null, so code that reads the
  // muscle or bone of a part must allow for null.
  const ModelPart* heart = body->part(QStringLiteral("T2"));
  EXPECT_EQ(heart->muscle, nullptr);
  EXPECT_EQ(heart->bone, nullptr);
}

TEST_F(BodyLinking, DescriptionsGivePlacementsPartsAndTheAttribution) {
  EXPECT_EQ(body->attribution(), QStringLiteral("Head attribution")) << "the last region read wins";
  const ModelPlacement& upper = body->placements().at(Limb::upper);
  EXPECT_DOUBLE_EQ(upper.transform[12], 0.1);
  EXPECT_DOUBLE_EQ(upper.transform[13], 0.2);
  EXPECT_DOUBLE_EQ(upper.transform[14], 0.3);
  EXPECT_DOUBLE_EQ(upper.midlineX, 2.0);
  EXPECT_TRUE(upper.partIds.empty());
  EXPECT_EQ(upper.systems, (std::set<BodySystem>{BodySystem::bone, BodySystem::muscle, BodySystem::artery, BodySystem::fat}));
  EXPECT_EQ(body->placements().at(Limb::lower).transform, identityMatrix()) << "a null placement is the identity";

  const ModelPart* u3 = body->part(QStringLiteral("U3"));
  EXPECT_EQ(u3->asset, QStringLiteral("upper_limb")) << "the asset defaults to the region's key";
  // U3M has an asset of its own, which overrides the default that U3 falls back to.
  EXPECT_EQ(body->part(QStringLiteral("U3M"))->asset, QStringLiteral("upper_limb_extra"));
  EXPECT_EQ(u3->colour, (std::vector<double>{0.9, 0.85, 0.7}));
  EXPECT_EQ(u3->twin, QStringLiteral("U3M"));
  EXPECT_TRUE(body->part(QStringLiteral("U7"))->context);
  EXPECT_EQ(body->part(QStringLiteral("T2"))->side, BodySide::mid);
}

TEST_F(BodyLinking, FemaleDescriptionsAddTheirOwnPartsOnly) {
  EXPECT_EQ(body->femaleLicence(), QStringLiteral("Female licence"));
  ASSERT_EQ(body->femalePlacements().size(), 1u);
  const ModelPlacement& trunk = body->femalePlacements().at(Limb::trunk);
  // T1 is shared with the male description and F_T9 is new. Both belong to the female placement,
  // but only F_T9 gets a new record.
  EXPECT_EQ(trunk.partIds, (std::set<QString>{"T1", "F_T9"}));
  EXPECT_EQ(body->femalePartIds(), trunk.partIds);
  const ModelPart* shared = body->part(QStringLiteral("T1"));
  EXPECT_EQ(shared->name, QStringLiteral("Sternum")) << "a part already read keeps its first record";
  EXPECT_EQ(shared->system, BodySystem::bone);
  EXPECT_EQ(body->part(QStringLiteral("F_T9"))->asset, QStringLiteral("trunk"));

  QStringList onModel;
  for (const Bone* b : body->bonesWithLandmarks()) onModel << b->id;
  EXPECT_EQ(onModel, (QStringList{"humerus", "femur", "sternum", "mandible"}))
      << "a bone whose only parts are female ones is not on the male model";
  ASSERT_EQ(body->bonesWithLandmarksIn(Limb::trunk).size(), 1u);
  EXPECT_EQ(body->bonesWithLandmarksIn(Limb::trunk)[0]->id, QStringLiteral("sternum"));
}

TEST_F(BodyLinking, LandmarksKeepOnlyEntriesWithAPointOnTheMaleModel) {
  const auto humerus = landmarkCatalog().groupsOf(QStringLiteral("humerus"));
  ASSERT_EQ(humerus.size(), 2u) << "unknown names, bones and parts skip entries; a repeated entry is kept";
  const LandmarkBone& me = *humerus[0];
  EXPECT_EQ(me.name, QStringLiteral("Medial epicondyle"));
  EXPECT_EQ(me.note, QStringLiteral("Common flexor origin"));
  EXPECT_EQ(me.group, QStringLiteral("Distal end"));
  EXPECT_EQ(me.muscles, QStringList{"triceps"});
  EXPECT_EQ(me.rank, 2) << "2.7 is truncated";
  ASSERT_EQ(me.points.size(), 1u);
  // The index is the place in the list as written, not in points: entry 0 was skipped, so
  // points[0] carries index 1.
  EXPECT_EQ(me.points[0]->index, 1) << "the skipped point still counts";
  EXPECT_EQ(me.points[0]->part, QStringLiteral("U3"));
  EXPECT_EQ(me.points[0]->position, (Vec3{1, 2, 3}));
  EXPECT_EQ(me.points[0]->label, QStringLiteral("ME"));
  // Compares addresses: the point refers back to the stored landmark itself, not to a copy of it.
  EXPECT_EQ(me.points[0]->owner, &me);
  // The repeated entry keeps its own rank 1 next to the first one's 2, so the two are not merged.
  EXPECT_EQ(humerus[1]->rank, 1);

  ASSERT_EQ(me.femalePoints.size(), 1u) << "female points go to the first landmark of that name";
  EXPECT_TRUE(me.femalePoints[0]->female);
  EXPECT_TRUE(humerus[1]->femalePoints.empty());
  EXPECT_TRUE(landmarkCatalog().groupsOf(QStringLiteral("femur")).empty());

  // The bone's own landmark records are a separate list from the catalog groups. The second record
  // has no point set and is marked pending, so a landmark without a place on the model still
  // appears here.
  const Bone* bone = body->boneById(QStringLiteral("humerus"));
  ASSERT_EQ(bone->landmarks.size(), 2u);
  EXPECT_FALSE(bone->landmarks[1].point);
  EXPECT_TRUE(bone->landmarks[1].pending);
  EXPECT_TRUE(bone->landmarks[0].point);
}

TEST_F(BodyLinking, MovementsAndViews) {
  const Movement* flex = body->movementById(QStringLiteral("elbow_flexion"));
  EXPECT_EQ(flex->limb, Limb::upper) << "no limb means the upper limb";
  EXPECT_EQ(flex->view, ViewDir::anterior);
  EXPECT_EQ(body->movementById(QStringLiteral("knee_extension"))->view, ViewDir::lateral);
  EXPECT_EQ(body->muscleById(QStringLiteral("biceps"))->view, ViewDir::anterior) << "an unknown view is anterior";
  EXPECT_EQ(body->muscleById(QStringLiteral("triceps"))->view, ViewDir::posterior);
  EXPECT_EQ(body->musclesOfRegion(QStringLiteral("head")).size(), 3u);
}

// Needs no bundle, as mirroredName works from the name and the side alone. Each row comes back in
// lower case, but only the left part has its words swapped: in the first row both "left" become
// "right" while "leftover" stays.
TEST(MirroredName, OnlyWholeWordsOfLeftPartsTurnRight) {
  struct Case {
    const char* name;
    BodySide side;
    const char* mirrored;
  } cases[] = {
      {"Left leftover of left humerus", BodySide::left, "right leftover of right humerus"},
      {"Left humerus", BodySide::right, "left humerus"},
      {"Right Humerus", BodySide::right, "right humerus"},
      {"Left ventricle", BodySide::mid, "left ventricle"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mirroredName(QString::fromLatin1(c.name), c.side), QString::fromLatin1(c.mirrored)) << c.name;
}

}  // namespace
