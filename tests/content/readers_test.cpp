// A bad content file fails its whole load with an error that names the file and the key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/parallel.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "app/shell/startup.h"
#include "fixture_bundle.h"
#include "platform/log/log.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace veltrisa::content;
using EditJson = nlohmann::ordered_json;

namespace {

enum class Loader { body, structures, conditions, details, courses, animals };

std::optional<QString> run(Loader l) {
  QFuture<void> f;
  switch (l) {
    case Loader::body: f = loadBodyCatalog(); break;
    case Loader::structures: f = loadStructureCatalog(); break;
    case Loader::conditions: f = loadConditionCatalog(); break;
    case Loader::details: f = loadDetailCatalog(); break;
    case Loader::courses: f = loadCourseCatalog(); break;
    case Loader::animals: f = animalContent(); break;
  }
  veltrisa::testing::waitFor(f);
  return async::errorOf(f);
}

bool published(Loader l) {
  switch (l) {
    case Loader::body: return BodyCatalog::instance();
    case Loader::structures: return StructureCatalog::instance();
    case Loader::conditions: return ConditionCatalog::instance();
    case Loader::details: return DetailCatalog::instance();
    case Loader::courses: return CourseCatalog::instance();
    case Loader::animals: return AnimalContent::loaded();
  }
  return false;
}

struct BadFile {
  const char* name;
  const char* file;
  std::function<void(EditJson&)> change;  // none: the file is removed
  Loader loader;
  const char* expected;  // part of the error text
};

void removeAt(EditJson& j, const char* pointer) {
  EditJson::json_pointer p(pointer);
  j.at(p.parent_pointer()).erase(p.back());
}
auto without(const char* pointer) {
  return [pointer](EditJson& j) { removeAt(j, pointer); };
}
auto setting(const char* pointer, EditJson value) {
  return [pointer, value](EditJson& j) { j[EditJson::json_pointer(pointer)] = value; };
}

const BadFile badFiles[] = {
    {"structure without match", "content/structures.json", without("/structures/0/match"), Loader::structures,
     "structures.json: structures[0].match: missing"},
    {"fact label of wrong type", "content/structures.json", setting("/structures/0/facts/0/label", 3),
     Loader::structures, "structures[0].facts[0].label: expected text"},
    {"status a number", "content/structures.json", setting("/status", 5), Loader::structures, "status"},
    {"structures file missing", "content/structures.json", nullptr, Loader::structures, "cannot read content/structures.json"},
    {"structures break the body", "content/structures.json", without("/structures"), Loader::body, "structures"},
    {"condition view unknown", "content/conditions.json", setting("/conditions/0/view", "superior"),
     Loader::conditions, "conditions[0].view: unknown view"},
    {"condition landmark without name", "content/conditions.json", without("/conditions/0/landmarks/0/name"),
     Loader::conditions, "landmarks[0].name: missing"},
    {"conditions without areas", "content/conditions.json", without("/areas"), Loader::conditions, "areas"},
    {"model source unknown", "content/details.json", setting("/models/0/sources/0", "nosuch"), Loader::details,
     "no source \"nosuch\""},
    {"focus of two numbers", "content/details.json", setting("/models/0/focus", EditJson::array({1, 2})),
     Loader::details, "models[0].focus"},
    {"view size zero", "content/details.json", setting("/models/0/viewSize", 0), Loader::details, "viewSize"},
    {"detail colour missing", "content/details.json", without("/models/0/parts/0/colour"), Loader::details,
     "parts[0].colour: missing"},
    {"lesson not an object", "content/courses.json", setting("/lessons/l1", 3), Loader::courses,
     "lessons.l1: expected a lesson object"},
    {"topic without id", "content/courses.json", without("/courses/0/units/0/topics/0/id"), Loader::courses,
     "topics[0].id: missing"},
    {"muscle without origin", "content/muscles.json", without("/muscles/0/origin"), Loader::body,
     "muscles.json: muscles[0].origin: missing"},
    {"region limb unknown", "content/muscles.json", setting("/regions/0/limb", "arm"), Loader::body,
     "regions[0].limb: unknown region key"},
    {"muscle of no region", "content/muscles.json", setting("/muscles/0/region", "nowhere"), Loader::body,
     "muscles[0].region: no region"},
    {"movement prime not a list", "content/muscles.json", setting("/movements/0/prime", "biceps"), Loader::body,
     "movements[0].prime: expected a list"},
    {"bone landmark without note", "content/bones.json", without("/bones/0/landmarks/0/note"), Loader::body,
     "landmarks[0].note: missing"},
    {"attach word not a pattern", "content/bones.json", setting("/bones/0/attach", EditJson::array({"("})), Loader::body,
     "attach: not a valid pattern"},
    {"side with a capital", "model/trunk.json", setting("/parts/0/side", "Left"), Loader::body,
     "model/trunk.json: parts[0].side: unknown side"},
    {"part with neither system nor kind", "model/trunk.json", without("/parts/0/system"), Loader::body,
     "parts[0].kind: missing"},
    {"layer a real number", "model/trunk.json", setting("/parts/0/layer", 1.5), Loader::body,
     "parts[0].layer: expected an integer"},
    {"short placement", "model/upper_limb.json", setting("/placement", EditJson::array({1, 2, 3})), Loader::body,
     "placement: expected 16 numbers"},
    {"midline as text", "model/upper_limb.json", setting("/midline_x", "2"), Loader::body, "midline_x"},
    {"male region missing", "model/lower_limb.json", nullptr, Loader::body, "cannot read model/lower_limb.json"},
    {"female part entry broken", "model/female_trunk.json", without("/parts/1/layer"), Loader::body,
     "female_trunk.json: parts[1].layer: missing"},
    {"landmark point without position", "content/landmarks.json", without("/landmarks/0/points/1/p"), Loader::body,
     "landmarks[0].points[1].p: missing"},
    {"landmark without words", "content/landmarks.json", without("/landmarks/0/words"), Loader::body,
     "landmarks[0].words: missing"},
    {"landmarks file missing", "content/landmarks.json", nullptr, Loader::body, "cannot read content/landmarks.json"},
    {"system without colour", "content/animals.json", without("/species/0/systems/0/colour"), Loader::animals,
     "species[0].systems[0].colour: missing"},
    {"shown as text", "content/animals.json", setting("/structures/0/shown", "yes"), Loader::animals,
     "structures[0].shown: expected true or false"},
    {"extra structure broken", "content/animals_extra.json", without("/structures/0/meshes"), Loader::animals,
     "animals_extra.json: structures[0].meshes: missing"},
    {"point position too short", "content/animal_points.json", setting("/points/0/position", EditJson::array({1})),
     Loader::animals, "points[0].position"},
    {"extra file missing", "content/animals_extra.json", nullptr, Loader::animals, "cannot read content/animals_extra.json"},
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadContentFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadContentFile, FailsTheWholeLoadNamingTheKey) {
  const BadFile& c = GetParam();
  veltrisa::testing::FixtureBundle bundle;
  ASSERT_FALSE(run(c.loader)) << "the unchanged fixture loads";
  content::testing::resetContent();
  if (c.change) bundle.edit(QString::fromLatin1(c.file), c.change);
  else bundle.remove(QString::fromLatin1(c.file));

  const auto error = run(c.loader);
  ASSERT_TRUE(error) << c.name;
  EXPECT_TRUE(error->contains(QString::fromLatin1(c.expected))) << error->toStdString();
  EXPECT_FALSE(published(c.loader));
}

INSTANTIATE_TEST_SUITE_P(Table, BadContentFile, ::testing::ValuesIn(badFiles),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(BadContent, NotJsonAndNotAnObjectAreClearErrors) {
  veltrisa::testing::FixtureBundle bundle;
  bundle.writeText(QStringLiteral("content/conditions.json"), "{\"conditions\": [");
  EXPECT_EQ(run(Loader::conditions).value_or(QString()), QStringLiteral("content/conditions.json: not valid JSON"));
  bundle.writeText(QStringLiteral("content/details.json"), "[1, 2]");
  EXPECT_EQ(run(Loader::details).value_or(QString()), QStringLiteral("content/details.json: not a JSON object"));
}

TEST(BadContent, AFemaleRegionThatCannotBeDecodedIsSkipped) {
  veltrisa::testing::FixtureBundle bundle;
  bundle.writeText(QStringLiteral("model/female_trunk.json"), "not json");
  QStringList logged;
  log::setSink([&](const QString& l) { logged << l; });
  ASSERT_FALSE(run(Loader::body));
  log::setSink({});
  const BodyCatalog& body = *BodyCatalog::instance();
  EXPECT_TRUE(body.femalePlacements().empty());
  EXPECT_TRUE(body.femaleLicence().isEmpty());
  EXPECT_TRUE(body.femalePartIds().empty());
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Content: female region skipped"))) << logged[0].toStdString();
}

TEST(BadContent, AMissingFemaleLandmarksFileLeavesNoFemalePoints) {
  veltrisa::testing::FixtureBundle bundle;
  bundle.remove(QStringLiteral("content/female_landmarks.json"));
  ASSERT_FALSE(run(Loader::body));
  for (const auto& [bone, list] : landmarkCatalog().byBone())
    for (const auto& l : list) EXPECT_TRUE(l->femalePoints.empty());
}

// The catalogs read from one file each are built side by side from the first loader on, yet
// each becomes visible only when its own loader runs, and a bad file fails its own loader
// with the error it gives when every step runs in order on one thread.
TEST(BadContent, CatalogsBuiltAheadAppearAndFailAsTheirLoadersRun) {
  const std::vector<Loader> order{Loader::structures, Loader::conditions, Loader::details, Loader::courses, Loader::body};
  struct Round {
    std::vector<std::optional<QString>> errors;
    std::vector<std::vector<bool>> publishedAfter;  // per loader run, every catalog
  };
  const auto loadAll = [&] {
    Round r;
    for (Loader l : order) {
      r.errors.push_back(run(l));
      std::vector<bool> now;
      for (Loader o : order) now.push_back(published(o));
      r.publishedAfter.push_back(now);
    }
    return r;
  };
  veltrisa::testing::FixtureBundle bundle;
  bundle.writeText(QStringLiteral("content/conditions.json"), "{\"conditions\": [");
  runJobsInOrder(true);
  const Round inOrder = loadAll();
  runJobsInOrder(false);
  content::testing::resetContent();
  const Round ahead = loadAll();

  EXPECT_EQ(ahead.errors, inOrder.errors);
  EXPECT_EQ(ahead.errors[1], std::optional<QString>(QStringLiteral("content/conditions.json: not valid JSON")));
  EXPECT_EQ(ahead.publishedAfter, inOrder.publishedAfter);
  EXPECT_EQ(ahead.publishedAfter.front(), (std::vector<bool>{true, false, false, false, false}));
}

TEST(BadContent, AFailedAnimalLoadStaysFailedWithoutReadingAgain) {
  veltrisa::testing::FixtureBundle bundle;
  bundle.remove(QStringLiteral("content/animal_points.json"));
  const auto first = run(Loader::animals);
  ASSERT_TRUE(first);
  bundle.writeText(QStringLiteral("content/animal_points.json"), "{\"points\": []}");
  EXPECT_EQ(run(Loader::animals), first);
  EXPECT_EQ(AnimalContent::loaded(), nullptr);
}

TEST(BadContent, StartUpLogsAFailedCatalogAndCarriesOn) {
  veltrisa::testing::FixtureBundle bundle;
  bundle.remove(QStringLiteral("content/bones.json"));
  QStringList logged;
  log::setSink([&](const QString& l) { logged << l; });
  startup::Plan plan;
  plan.loaders = {{QStringLiteral("loadBodyCatalog"), &loadBodyCatalog},
                  {QStringLiteral("loadConditionCatalog"), &loadConditionCatalog}};
  QFuture<void> started = startup::startApp(plan);
  ASSERT_TRUE(veltrisa::testing::waitFor(started));
  log::setSink({});
  EXPECT_TRUE(logged.contains(QStringLiteral(
      "Startup: loadBodyCatalog failed (cannot read content/bones.json (No such file or directory)); starting with defaults")))
      << logged.join('\n').toStdString();
  EXPECT_EQ(BodyCatalog::instance(), nullptr);
  EXPECT_NE(ConditionCatalog::instance(), nullptr);
}

}  // namespace
