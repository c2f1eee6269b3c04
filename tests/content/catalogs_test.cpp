// Conditions, close-up models, courses and animal content read from the fixture bundle.
#include <gtest/gtest.h>

#include "app/content/animal_content.h"
#include "app/content/condition_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "fixture_bundle.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace veltrisa::content;

namespace {

// Calls the loader, waits for it and fails with its message. Taking any callable lets a test pass
// a loader by name or wrap one that needs arguments in a lambda. The fixture bundle must exist
// before the call, since the loader reads its files.
template <typename F>
void load(F loader) {
  QFuture<void> f = loader();
  ASSERT_TRUE(veltrisa::testing::waitFor(f));
  auto err = async::errorOf(f);
  ASSERT_FALSE(err) << err->toStdString();
}

TEST(Structures, ReadDefaultsAndReviewFlags) {
  veltrisa::testing::FixtureBundle bundle;
  load(loadStructureCatalog);
  const StructureCatalog& s = *StructureCatalog::instance();
  const Structure* radial = s.byId(QStringLiteral("radial_artery"));
  EXPECT_TRUE(radial->latin.isEmpty());
  EXPECT_TRUE(radial->shown);
  EXPECT_FALSE(radial->pending) << "\"unreviewed\" is not pending";
  EXPECT_TRUE(s.byId(QStringLiteral("left_ventricle"))->pending);
  EXPECT_FALSE(s.byId(QStringLiteral("heart"))->shown);
  EXPECT_EQ(s.byId(QStringLiteral("heart"))->clinical, QStringLiteral("Listen at the apex."));
  EXPECT_EQ(s.matchPart(QStringLiteral("Superficial BRACHIAL ARTERY branch"), QStringLiteral("artery"))->id,
            QStringLiteral("brachial_artery"));
  EXPECT_EQ(s.matchPart(QStringLiteral("brachial artery"), QStringLiteral("vein")), nullptr);
}

// The bundle's JSON reader: what it refuses, and what the record readers rely on.
TEST(ContentJson, RefusesBrokenTextAndKeepsMemberOrder) {
  // Text after the document, a missing value and an empty document are refused, and so are byte
  // sequences that are not valid UTF-8, rather than replaced by a substitute character.
  for (const char* bad : {"{\"a\": 1} x", "{\"a\": }", "{\"a\": \"\xC3\x28\"}", "{\"a\": \"\xED\xA0\x80\"}",
                          "{\"a\": \"\xC0\xAF\"}", "{\"a\": \"\xF0\x9F\"}", ""})
    EXPECT_THROW(Json::parse(bad), ContentError) << bad;

  const Json j = Json::parse(R"({"z": 1, "a": null, "m": "Grüße", "l": [1.5, 2], "e": "\u00e9\n"})");
  std::vector<std::string> keys;
  for (const auto& m : j.members()) keys.emplace_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "l", "e"}));
  // A null member exists and an absent one does not, so a reader can tell "written as null" from
  // "left out".
  EXPECT_TRUE(j["a"].exists());
  EXPECT_TRUE(j["a"].is_null());
  EXPECT_FALSE(j["missing"].exists());
  EXPECT_EQ(j["m"].qstr(), QString::fromUtf8("Grüße"));
  EXPECT_EQ(j["e"].qstr(), QString::fromUtf8("é\n"));
  EXPECT_EQ(j["l"].size(), 2u);
  EXPECT_DOUBLE_EQ(j["l"][0].num(), 1.5);
  EXPECT_TRUE(j["l"][1].is_number_integer());
  // Reading past the end of the two-element list gives a value that does not exist and throws
  // nothing; callers must ask exists().
  EXPECT_FALSE(j["l"][2].exists());

  // Where carries the path to the value being read, beginning with the file name. Keys are joined
  // with a dot and indexes put in brackets, so records, 12 and missing come out as
  // "records[12].missing" in the error.
  const Where w(QStringLiteral("f.json"));
  // FAIL is reached only when the call does not throw; the message is checked in the handler
  // because EXPECT_THROW looks at the type alone.
  try {
    (void)text(j, "z", w);
    FAIL() << "a number is not text";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "f.json: z: expected text, found number");
  }
  try {
    (void)member(j, "missing", w.key("records").index(12));
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "f.json: records[12].missing: missing");
  }
}

// Part names are linked by their longest match word; among equally long words the earlier
// candidate wins, and an empty word never matches.
TEST(Structures, LongestMatchWordWinsAndTiesKeepTheEarlier) {
  const std::vector<QStringList> words = {{QStringLiteral("artery"), QString()},
                                          {QStringLiteral("radial artery")},
                                          {QStringLiteral("ulnar artery"), QStringLiteral("radial arter")},
                                          {QStringLiteral("ulnar arter"), QStringLiteral("ulnar artery")}};
  // The lambda hands the index each candidate's word list; its return type is spelled out so that
  // it returns a reference and not a copy.
  const MatchIndex index(words, [](const QStringList& w) -> const QStringList& { return w; });
  // For "deep radial artery branch", "radial artery" has 13 characters, "radial arter" 12 and
  // "artery" 6, so candidate 1 wins. For "ulnar artery", candidates 2 and 3 both match with 12
  // characters and the earlier one stays. If the empty word of candidate 0 matched, "vein" and ""
  // would give 0 instead of -1.
  const struct {
    const char* name;
    int expected;
  } cases[] = {{"deep radial artery branch", 1}, {"ulnar artery", 2}, {"common artery", 0}, {"vein", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(index.find(QString::fromLatin1(c.name)), c.expected) << c.name;
}

TEST(Conditions, LookupsAndDefaults) {
  veltrisa::testing::FixtureBundle bundle;
  load(loadConditionCatalog);
  const ConditionCatalog& c = *ConditionCatalog::instance();
  EXPECT_EQ(c.areas(), (QStringList{"Shoulder", "Knee"}));
  const Condition* knee = c.byId(QStringLiteral("patellar"));
  EXPECT_EQ(knee->view, ViewDir::anterior) << "no view means anterior";
  EXPECT_TRUE(knee->pending);
  EXPECT_FALSE(c.byId(QStringLiteral("tendinopathy"))->pending) << "\"unreviewed\" is not pending";
  EXPECT_EQ(c.byId(QStringLiteral("tendinopathy"))->landmarks[0],
            (std::pair<QString, QString>{"humerus", "Greater tubercle"}));
  EXPECT_EQ(c.forMuscle(QStringLiteral("biceps")).size(), 1u);
  EXPECT_TRUE(c.forMuscle(QStringLiteral("rectusfemoris")).empty()) << "strengthen lists do not count";
  EXPECT_EQ(c.forBone(QStringLiteral("femur"))[0]->id, QStringLiteral("patellar"));
  EXPECT_EQ(c.forStructure(QStringLiteral("brachial_artery")).size(), 1u);
}

TEST(Details, ModelsStructuresAndSources) {
  veltrisa::testing::FixtureBundle bundle;
  load(loadDetailCatalog);
  const DetailCatalog& d = *DetailCatalog::instance();
  const DetailModel* heart = d.modelById(QStringLiteral("heart"));
  ASSERT_TRUE(heart);
  EXPECT_FALSE(heart->species) << "a null species is a human model";
  EXPECT_FALSE(heart->exclusiveLayers);
  EXPECT_DOUBLE_EQ(heart->sceneScale(), 0.5);
  EXPECT_EQ(heart->boundsMin, (Vec3{-1, -1, -1})) << "numbers after the third are ignored";
  ASSERT_EQ(heart->sources.size(), 1u);
  EXPECT_EQ(heart->sources[0]->licence, QStringLiteral("CC BY-SA 2.1 JP"));
  // Bound by reference so that the address comparison at the end of the test sees the stored
  // structure.
  const DetailStructure& lv = *heart->parts[0];
  EXPECT_EQ(lv.model, heart);
  EXPECT_EQ(lv.colour, (std::vector<double>{0.8, 0.2, 0.2, 1.0}));
  EXPECT_EQ(lv.nodes[0].colour, (std::vector<double>{1, 0, 0, 1.0}));
  EXPECT_FALSE(lv.nodes[1].colour);
  EXPECT_EQ(lv.sources, QStringList{"unknown-source"}) << "structure source ids are kept unchecked";
  EXPECT_TRUE(lv.unreviewed);
  EXPECT_EQ(lv.layer, 1);
  // Two models hold a structure with the id lv. The catalog-wide lookup returns the one of teeth,
  // while heart->structureOfNode below still finds heart's own.
  EXPECT_EQ(d.structureById(QStringLiteral("lv"))->model->id, QStringLiteral("teeth")) << "the later model wins";
  const DetailModel* teeth = d.modelById(QStringLiteral("teeth"));
  EXPECT_TRUE(teeth->exclusiveLayers);
  EXPECT_EQ(teeth->parts[0]->layer, 0);
  EXPECT_EQ(teeth->parts[0]->arch, QStringLiteral("upper"));
  EXPECT_EQ(heart->structureOfNode(QStringLiteral("FJ2")), &lv);
}

TEST(Courses, ChaptersItemsAndLessons) {
  veltrisa::testing::FixtureBundle bundle;
  EXPECT_TRUE(CourseCatalog::current().courses().empty()) << "an empty catalog stands in before the load";
  load(loadCourseCatalog);
  const CourseCatalog& c = CourseCatalog::current();
  ASSERT_EQ(c.courses().size(), 3u);
  const Course* one = c.byId(QStringLiteral("anatomy1"));
  EXPECT_EQ(one->notEndorsedBy, QStringLiteral("Board A"));
  EXPECT_EQ(c.byId(QStringLiteral("anatomy2"))->notEndorsedBy, QStringLiteral("Board B"));
  EXPECT_EQ(c.byId(QStringLiteral("anatomy2"))->title, QStringLiteral("Anatomy two")) << "the first of an id";
  // An absent id is accepted and gives null, the same answer as an unknown one.
  EXPECT_EQ(c.byId(std::nullopt), nullptr);
  EXPECT_EQ(c.byId(QStringLiteral("none")), nullptr);
  ASSERT_EQ(one->chapters.size(), 2u);
  EXPECT_EQ(one->chapters[1]->index, 1);
  EXPECT_EQ(one->chapters[0]->course, one);
  EXPECT_EQ(one->chapters[0]->items(), (QStringList{"muscle:biceps", "bone:humerus", "muscle:triceps"}));
  // The course list joins its chapters in order: the three items of the first, then rectusfemoris
  // from the second.
  EXPECT_EQ(one->items(), (QStringList{"muscle:biceps", "bone:humerus", "muscle:triceps", "muscle:rectusfemoris"}));
  EXPECT_TRUE(one->chapters[0]->topics[2].items.isEmpty());
  EXPECT_EQ(one->chapters[0]->topics[0].gap, QStringLiteral("No vessels"));
  EXPECT_TRUE(c.byId(QStringLiteral("anatomy2"))->pending);
  EXPECT_EQ(c.byId(QStringLiteral("anatomy2"))->species, QStringList{"dog"});
  ASSERT_EQ(c.lessons().size(), 2u);
  EXPECT_EQ(c.lessons()[0].first, QStringLiteral("l2")) << "lessons keep file order";
  EXPECT_EQ(c.lesson(QStringLiteral("l1"))->paragraphs, (QStringList{"a", "b"}));
}

TEST(Courses, NeitherEndorsementKeyGivesEmptyTextAndNoLessonsIsFine) {
  veltrisa::testing::FixtureBundle bundle;
  // The edit has to come before the load, which reads the file as it stands at that moment.
  bundle.edit(QStringLiteral("content/courses.json"), [](nlohmann::ordered_json& j) { j.erase("lessons"); });
  load(loadCourseCatalog);
  EXPECT_TRUE(CourseCatalog::current().courses()[2]->notEndorsedBy.isEmpty());
  EXPECT_TRUE(CourseCatalog::current().lessons().empty());
}

TEST(Animals, SpeciesStructuresPointsAndIndexes) {
  veltrisa::testing::FixtureBundle bundle;
  EXPECT_EQ(AnimalContent::loaded(), nullptr);
  load(animalContent);
  const AnimalContent& a = *AnimalContent::loaded();
  const AnimalSpecies* dog = a.speciesById(QStringLiteral("dog"));
  ASSERT_TRUE(dog);
  EXPECT_EQ(dog->view, QStringLiteral("left")) << "no view means left";
  EXPECT_DOUBLE_EQ(dog->size(), 2.0);
  EXPECT_EQ(dog->systems[0].regions.at(QStringLiteral("thorax")), QStringLiteral("Chest")) << "a repeated region id takes the later name";
  ASSERT_EQ(a.structures().size(), 2u) << "the extra file's structures follow the main file's";
  EXPECT_TRUE(a.structureById(QStringLiteral("dog.skeletal.femur"))->paired);
  EXPECT_TRUE(a.structureById(QStringLiteral("dog.skeletal.femur"))->ownText);
  EXPECT_FALSE(a.structureById(QStringLiteral("dog.skeletal.tibia"))->paired);
  // Both structures name shared_mesh, but a mesh leads to one structure only, so the one read
  // later takes the entry. The femur can still be reached through dog_femur.
  EXPECT_EQ(a.structureByMesh(QStringLiteral("shared_mesh"))->id, QStringLiteral("dog.skeletal.tibia")) << "later structure";
  EXPECT_EQ(a.structureByMesh(QStringLiteral("dog_femur"))->id, QStringLiteral("dog.skeletal.femur"));
  EXPECT_EQ(a.structureByMesh(QStringLiteral("nothing")), nullptr);
  EXPECT_EQ(a.species().size(), 1u) << "an extra file without species adds none";
  EXPECT_EQ(a.sources().size(), 2u);
  EXPECT_TRUE(a.pointById(QStringLiteral("dog.p1"))->pending);
  EXPECT_TRUE(a.pointById(QStringLiteral("dog.p1"))->over.isEmpty());
  // cat is not among the species, as the only one is the dog, yet its point is kept and can be
  // asked for.
  EXPECT_EQ(a.pointsOf(QStringLiteral("cat")).size(), 1u);
  EXPECT_EQ(a.articleById(QStringLiteral("dog.hd"))->structures, QStringList{"dog.skeletal.femur"});
}

TEST(Animals, LoadsOnceAndWaitsForTheTexts) {
  veltrisa::testing::FixtureBundle bundle;
  int hookCalls = 0;
  // A started promise that is not finished keeps its future pending, so the test decides when the
  // texts count as ready.
  QPromise<void> texts;
  texts.start();
  setAnimalTextsHook([&] {
    ++hookCalls;
    return texts.future();
  });
  // Both calls are made before the texts are ready. The second joins the load under way and does
  // not start another, which the single hook call shows at the end.
  QFuture<void> first = animalContent();
  QFuture<void> second = animalContent();
  EXPECT_FALSE(first.isFinished()) << "the content waits for the animal texts";
  EXPECT_EQ(AnimalContent::loaded(), nullptr);
  texts.finish();
  ASSERT_TRUE(veltrisa::testing::waitFor(second));
  EXPECT_NE(AnimalContent::loaded(), nullptr);
  EXPECT_EQ(hookCalls, 1);
  // The hook refers to local variables, so it is cleared before they go out of scope.
  setAnimalTextsHook({});
}

TEST(Animals, PreloadOnlyForDottedBookmarks) {
  veltrisa::testing::FixtureBundle bundle;
  // load takes a callable without arguments, hence the lambda. The key has no dotted id, so the
  // call finishes without loading the animal content.
  load([] { return preloadAnimalContentFor({QStringLiteral("muscle:biceps")}); });
  EXPECT_EQ(AnimalContent::loaded(), nullptr);
  // One dotted key is enough, even next to one without a dot.
  load([] { return preloadAnimalContentFor({QStringLiteral("muscle:biceps"), QStringLiteral("animal:dog.skeletal.femur")}); });
  EXPECT_NE(AnimalContent::loaded(), nullptr);
}

}  // namespace
