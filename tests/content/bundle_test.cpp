// The shipped content bundle loads and is consistent: every id a record names exists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <QSet>

#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/content_testing.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/landmark_catalog.h"
#include "app/content/parallel.h"
#include "app/content/structure_catalog.h"
#include "app/shell/async.h"
#include "glb_meshes.h"
#include "platform/files/paths.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace veltrisa::content;

namespace {

// Waits for the load before asking for its error, and fails with the loader's own message. It
// returns void because gtest's fatal assertions work only in void functions.
void mustLoad(QFuture<void> f) {
  ASSERT_TRUE(veltrisa::testing::waitFor(f));
  auto err = async::errorOf(f);
  ASSERT_FALSE(err) << err->toStdString();
}

// One description stands for the whole set: if it is missing, the tests that need the model files
// skip themselves instead of failing.
bool haveModels() { return QFile::exists(paths::assetPath(QStringLiteral("model/upper_limb.json"))); }

// Unlike the fixture bundle tests, this leaves the assets directory as it is set. Content is reset
// before and after each test, so no test passes on catalogues loaded by another and each load
// really reads the files.
class Bundle : public ::testing::Test {
 protected:
  void SetUp() override { content::testing::resetContent(); }
  void TearDown() override { content::testing::resetContent(); }
};

TEST_F(Bundle, CataloguesLoadAndEveryIdTheyNameExists) {
  mustLoad(loadStructureCatalog());
  mustLoad(loadConditionCatalog());
  mustLoad(loadDetailCatalog());
  mustLoad(loadCourseCatalog());
  mustLoad(animalContent());
  // Taken only after the loads: AnimalContent::loaded() is null until its load has finished.
  const StructureCatalog& structures = *StructureCatalog::instance();
  const AnimalContent& animals = *AnimalContent::loaded();

  // Ids named from the body content are checked against the records of muscles.json and
  // bones.json, read directly so that this runs without the model descriptions too.
  const auto muscles = nlohmann::json::parse(assetText(QStringLiteral("content/muscles.json")).toStdString());
  const auto bones = nlohmann::json::parse(assetText(QStringLiteral("content/bones.json")).toStdString());
  QSet<QString> muscleIds, boneIds, movementIds;
  // Keyed by bone, because a condition names a landmark by bone and name together, and the same
  // name may stand on two bones.
  QHash<QString, QSet<QString>> landmarkNames;
  // Muscle ids are gathered first, since the bones loop below already looks them up for its
  // landmarks.
  for (const auto& m : muscles["muscles"]) muscleIds.insert(QString::fromStdString(m["id"]));
  for (const auto& m : muscles["movements"]) movementIds.insert(QString::fromStdString(m["id"]));
  for (const auto& b : bones["bones"]) {
    const QString id = QString::fromStdString(b["id"]);
    boneIds.insert(id);
    // Both json documents are const, and operator[] on a const object requires the key to be
    // present. Each bone must therefore have landmarks and each landmark a muscles list, if only
    // an empty one.
    for (const auto& l : b["landmarks"]) {
      landmarkNames[id].insert(QString::fromStdString(l["name"]));
      for (const auto& m : l["muscles"]) EXPECT_TRUE(muscleIds.contains(QString::fromStdString(m))) << m;
    }
  }
  for (const auto& mv : muscles["movements"])
    for (const char* key : {"prime", "synergists", "antagonists"})
      for (const auto& id : mv[key]) EXPECT_TRUE(muscleIds.contains(QString::fromStdString(id))) << id;

  for (const auto& c : ConditionCatalog::instance()->conditions()) {
    EXPECT_TRUE(ConditionCatalog::instance()->areas().contains(c->area)) << c->id.toStdString();
    for (const QStringList* list : {&c->muscles, &c->stretch, &c->strengthen})
      for (const QString& id : *list) EXPECT_TRUE(muscleIds.contains(id)) << c->id.toStdString() << " " << id.toStdString();
    for (const QString& id : c->bones) EXPECT_TRUE(boneIds.contains(id)) << id.toStdString();
    for (const QString& id : c->structures) EXPECT_TRUE(structures.byId(id)) << id.toStdString();
    // value() returns an empty set for a bone that is not in the map, so an unknown bone fails the
    // check in the same way as an unknown landmark name and adds no entry.
    for (const auto& [bone, name] : c->landmarks)
      EXPECT_TRUE(landmarkNames.value(bone).contains(name)) << bone.toStdString() << " / " << name.toStdString();
  }
  for (const auto& m : DetailCatalog::instance()->models()) {
    for (const QString& id : m->structures) EXPECT_TRUE(structures.byId(id)) << id.toStdString();
    for (const auto& s : m->parts) {
      EXPECT_FALSE(s->nodes.empty()) << s->id.toStdString();
      if (s->structure) {
        EXPECT_TRUE(structures.byId(*s->structure)) << s->structure->toStdString();
      }
    }
  }
  for (const auto& course : CourseCatalog::current().courses()) {
    for (const auto& ch : course->chapters)
      for (const auto& t : ch->topics)
        for (const QString& lesson : t.lessons) EXPECT_TRUE(CourseCatalog::current().lesson(lesson)) << lesson.toStdString();
    for (const QString& key : course->items()) {
      // A key is split at its first colon: "animal:dog.skeletal.femur" gives the kind "animal" and
      // the id "dog.skeletal.femur". The second section runs to the end, so a later colon would
      // stay in the id.
      const QString kind = key.section(':', 0, 0), id = key.section(':', 1);
      // Each kind is looked up among its own records, and a kind not handled here fails the test,
      // so a new item kind needs a branch of its own.
      if (kind == QLatin1String("muscle")) EXPECT_TRUE(muscleIds.contains(id)) << key.toStdString();
      else if (kind == QLatin1String("bone")) EXPECT_TRUE(boneIds.contains(id)) << key.toStdString();
      else if (kind == QLatin1String("movement")) EXPECT_TRUE(movementIds.contains(id)) << key.toStdString();
      else if (kind == QLatin1String("structure")) EXPECT_TRUE(structures.byId(id)) << key.toStdString();
      else if (kind == QLatin1String("animal")) EXPECT_TRUE(animals.structureById(id)) << key.toStdString();
      else ADD_FAILURE() << "unexpected item kind in " << key.toStdString();
    }
  }
  for (const auto& s : animals.structures()) {
    EXPECT_TRUE(animals.speciesById(s.species)) << s.id.toStdString();
    for (const QString& p : s.pathologies) EXPECT_TRUE(animals.articleById(p)) << p.toStdString();
    EXPECT_TRUE(std::any_of(animals.sources().begin(), animals.sources().end(), [&](const auto& src) { return src.id == s.source; }));
  }
  for (const auto& p : animals.points())
    for (const QString& id : p.over) EXPECT_TRUE(animals.structureById(id)) << id.toStdString();
  EXPECT_EQ(animals.species().size(), 2u);
}

TEST_F(Bundle, WithTheModelsEveryBoneAndMusclePartLinksAndEveryAssetExists) {
  if (!haveModels()) GTEST_SKIP() << "the human model descriptions are not in this bundle yet";
  mustLoad(loadBodyCatalog());
  const BodyCatalog& body = *BodyCatalog::instance();
  // Unlinked parts are gathered and reported together, so one run shows the full list with ids and
  // names.
  QStringList unlinked;
  for (const ModelPart* p : body.partList()) {
    if (p->system == BodySystem::muscle && !p->muscle) unlinked << p->id + ' ' + p->name;
    if (p->system == BodySystem::bone && !p->bone) unlinked << p->id + ' ' + p->name;
    EXPECT_TRUE(QFile::exists(paths::assetPath(QStringLiteral("model/") + p->asset + QStringLiteral(".glb")))) << p->asset.toStdString();
  }
  EXPECT_TRUE(unlinked.isEmpty()) << unlinked.join('\n').toStdString();
  EXPECT_FALSE(body.attribution().isEmpty());
  for (const auto& [bone, list] : landmarkCatalog().byBone())
    for (const auto& l : list)
      for (const auto& pt : l->points) EXPECT_TRUE(body.isKnownPart(pt->part)) << pt->part.toStdString();
  mustLoad(loadDetailCatalog());
  for (const auto& m : DetailCatalog::instance()->models()) {
    // The close-up file is there and holds a node, named by part id, for every node its record names.
    QString error;
    // An empty result counts as a failed read, with the reason in error. The result is keyed by
    // node name, which is why part ids can be looked up in it directly.
    const auto meshes = veltrisa::testing::readGlbMeshes(paths::assetPath(m->asset), &error);
    EXPECT_FALSE(meshes.empty()) << m->asset.toStdString() << ": " << error.toStdString();
    for (const auto& s : m->parts)
      for (const auto& n : s->nodes) {
        // The id must be known twice: as a part in the body catalog and as a node in this close-up
        // file.
        EXPECT_TRUE(body.isKnownPart(n.id)) << n.id.toStdString();
        EXPECT_TRUE(meshes.count(n.id.toStdString())) << m->asset.toStdString() << " has no node " << n.id.toStdString();
      }
  }
  mustLoad(animalContent());
  // Every animal system file is there and holds a node for every mesh its structures name.
  for (const auto& sp : AnimalContent::loaded()->species())
    for (const auto& sys : sp.systems) {
      QString error;
      const auto meshes = veltrisa::testing::readGlbMeshes(paths::assetPath(sys.asset), &error);
      EXPECT_FALSE(meshes.empty()) << sys.asset.toStdString() << ": " << error.toStdString();
      for (const auto& s : AnimalContent::loaded()->structures())
        if (s.system == sys.id) {
          for (const QString& mesh : s.meshes)
            EXPECT_TRUE(meshes.count(mesh.toStdString())) << sys.asset.toStdString() << " has no node " << mesh.toStdString();
        }
    }
}

// Everything the body loader reads and links, one line a record, in the catalog's order.
QStringList describeBody(const BodyCatalog& body) {
  // Generic so that it takes muscle, bone and structure pointers; a missing link prints as "-", so
  // a link lost in one of the two builds shows as a difference in the line.
  const auto id = [](const auto* record) { return record ? record->id : QStringLiteral("-"); };
  QStringList out;
  out << body.attribution() << body.attributionNotes().join('|') << body.femaleLicence();
  for (const ModelPart* p : body.partList())
    out << QStringList{p->id, nameOf(p->limb), p->name, QString::number(p->layer), nameOf(p->system), nameOf(p->side),
                       p->asset, p->twin.value_or(QStringLiteral("-")), id(p->muscle), id(p->bone), id(p->structure)}
               .join(' ');
  for (const auto& m : body.muscles()) {
    QStringList parts;
    for (const ModelPart* p : m->parts) parts << p->id;
    out << m->id + ' ' + nameOf(m->limb) + ' ' + parts.join(',');
  }
  for (const auto& b : body.bones()) {
    QStringList parts, muscles;
    for (const ModelPart* p : b->parts) parts << p->id;
    for (const Muscle* m : b->muscles) muscles << m->id;
    out << b->id + ' ' + parts.join(',') + ' ' + muscles.join(',');
  }
  for (const auto& [limb, placement] : body.placements()) {
    QStringList numbers;
    // QString::number gives six significant digits by default, so 0.12345678 is compared as
    // 0.123457.
    for (double x : placement.transform) numbers << QString::number(x);
    out << nameOf(limb) + ' ' + numbers.join(',') + ' ' + QString::number(placement.midlineX) + ' ' +
               QString::number(placement.systems.size());
  }
  for (const auto& [bone, list] : landmarkCatalog().byBone())
    for (const auto& l : list) {
      QStringList points;
      for (const auto& pt : l->points) points << pt->part + ':' + QString::number(pt->index);
      // The leading F keeps a female point apart from a male one with the same part and index.
      for (const auto& pt : l->femalePoints) points << 'F' + pt->part + ':' + QString::number(pt->index);
      out << bone + ' ' + l->name + ' ' + points.join(',');
    }
  return out;
}

TEST_F(Bundle, TheBodyBuiltSideBySideIsTheOneBuiltStepByStep) {
  if (!haveModels()) GTEST_SKIP() << "the human model descriptions are not in this bundle yet";
  // The switch is set back before the error is asserted, because a fatal assertion leaves the test
  // at once and would leave the setting on for later tests.
  runJobsInOrder(true);
  auto err = async::errorOf(loadBodyCatalog());
  runJobsInOrder(false);
  ASSERT_FALSE(err) << err->toStdString();
  // The lines are copied out as text before the reset, so the second catalog can be built without
  // holding on to the first.
  const QStringList inOrder = describeBody(*BodyCatalog::instance());
  content::testing::resetContent();
  mustLoad(loadBodyCatalog());
  const QStringList sideBySide = describeBody(*BodyCatalog::instance());
  // Keeps the comparison from passing on two empty or nearly empty catalogs.
  EXPECT_GT(BodyCatalog::instance()->partList().size(), 1000u);
  // Equal lengths are asserted first, as the loop indexes both lists with the length of the first;
  // it then stops at the first line that differs.
  ASSERT_EQ(inOrder.size(), sideBySide.size());
  for (qsizetype i = 0; i < inOrder.size(); ++i) ASSERT_EQ(inOrder[i], sideBySide[i]) << "line " << i;
}

}  // namespace
