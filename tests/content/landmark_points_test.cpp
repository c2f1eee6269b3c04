// The shipped landmark points lie on the real models, each on a part of its own bone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <cmath>

#include "app/content/body_catalog.h"
#include "app/content/content_testing.h"
#include "app/content/landmark_catalog.h"
#include "app/shell/async.h"
#include "glb_meshes.h"
#include "platform/files/paths.h"
#include "support/qt_wait.h"

using namespace veltrisa;
using namespace veltrisa::content;

namespace {

class ShippedLandmarks : public ::testing::Test {
 protected:
  void SetUp() override { content::testing::resetContent(); }
  void TearDown() override { content::testing::resetContent(); }
};

TEST_F(ShippedLandmarks, EveryEntryIsKeptAndEveryPointLiesOnAPartOfItsBone) {
  if (!QFile::exists(paths::assetPath(QStringLiteral("model/upper_limb.json"))))
    GTEST_SKIP() << "the human model descriptions are not in this bundle yet";
  auto load = loadBodyCatalog();
  ASSERT_TRUE(veltrisa::testing::waitFor(load));
  ASSERT_FALSE(async::errorOf(load));
  const BodyCatalog& body = *BodyCatalog::instance();
  const LandmarkCatalog& landmarks = landmarkCatalog();

  // No entry of the file is dropped by a misspelt bone, landmark name or part.
  const auto file = nlohmann::json::parse(assetText(QStringLiteral("content/landmarks.json")).toStdString());
  ASSERT_FALSE(file["landmarks"].empty());
  for (const auto& e : file["landmarks"]) {
    const QString bone = QString::fromStdString(e["bone"]), name = QString::fromStdString(e["name"]);
    const auto groups = landmarks.groupsOf(bone);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const LandmarkBone* l) { return l->name == name; });
    ASSERT_NE(it, groups.end()) << bone.toStdString() << " / " << name.toStdString();
    EXPECT_EQ((*it)->points.size(), e["points"].size()) << name.toStdString();
  }

  std::map<QString, std::map<std::string, veltrisa::testing::GlbMesh>> models;
  for (const auto& [boneId, list] : landmarks.byBone())
    for (const auto& l : list)
      for (const auto& pt : l->points) {
        const std::string what = boneId.toStdString() + " / " + l->name.toStdString() + " on " + pt->part.toStdString();
        const ModelPart* part = body.part(pt->part);
        ASSERT_TRUE(part) << what;
        EXPECT_EQ(part->bone, l->bone) << what;
        auto& meshes = models[part->asset];
        if (meshes.empty()) {
          QString error;
          meshes = veltrisa::testing::readGlbMeshes(paths::assetPath(QStringLiteral("model/") + part->asset + QStringLiteral(".glb")), &error);
          ASSERT_FALSE(meshes.empty()) << error.toStdString();
        }
        auto mesh = meshes.find(pt->part.toStdString());
        ASSERT_NE(mesh, meshes.end()) << what;
        EXPECT_LE(veltrisa::testing::distanceToMesh(mesh->second, pt->position), 0.002) << what;
        const double n = std::hypot(pt->normal[0], pt->normal[1], pt->normal[2]);
        EXPECT_NEAR(n, 1.0, 0.01) << what;
      }
}

}  // namespace

namespace {

// The abdominal wall, the back and the thorax of the trunk model: every added muscle has
// its record, linked to its meshes on both sides where it is paired, and the models' credit
// carries the note of the meshes they came from.
TEST_F(ShippedLandmarks, TheTrunkWallMusclesHaveTheirRecordsAndTheirCredit) {
  if (!QFile::exists(paths::assetPath(QStringLiteral("model/trunk.json"))))
    GTEST_SKIP() << "the human model descriptions are not in this bundle yet";
  auto load = loadBodyCatalog();
  ASSERT_TRUE(veltrisa::testing::waitFor(load));
  const BodyCatalog* body = BodyCatalog::instance();
  ASSERT_TRUE(body);
  const std::pair<const char*, std::vector<const char*>> wall[] = {
      {"rectus_abdominis", {"FJX13377", "FJX13378"}},     {"external_oblique", {"FJX13336", "FJX13337"}},
      {"internal_oblique", {"FJX13892", "FJX13893"}},     {"transversus_abdominis", {"FJX22344", "FJX22345"}},
      {"pyramidalis", {"FJX22346", "FJX22347"}},          {"quadratus_lumborum", {"FJX22348", "FJX22349"}},
      {"latissimus_dorsi", {"FJX13358", "FJX13359"}},     {"multifidus", {"FJX22878", "FJX22879"}},
      {"diaphragm", {"FJX13295"}},                        {"external_intercostals", {"FJX9756"}},
      {"internal_intercostals", {"FJX9757"}},             {"innermost_intercostals", {"FJX9758"}},
  };
  for (const auto& [id, parts] : wall) {
    SCOPED_TRACE(id);
    const Muscle* m = body->muscleById(QString::fromLatin1(id));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->limb, Limb::trunk);
    for (const QString& text : {m->origin, m->insertion, m->action, m->nerve, m->blood}) EXPECT_FALSE(text.isEmpty());
    for (const char* partId : parts) {
      const ModelPart* p = body->part(QString::fromLatin1(partId));
      ASSERT_TRUE(p) << partId;
      EXPECT_EQ(p->limb, Limb::trunk) << partId;
      EXPECT_EQ(p->system, BodySystem::muscle) << partId;
      EXPECT_EQ(p->muscle, m) << partId;
    }
  }
  EXPECT_TRUE(body->attributionNotes().join(' ').contains("Modification (optimisation) on origin data"));
  EXPECT_TRUE(body->attribution().startsWith("BodyParts3D"));
}

}  // namespace
