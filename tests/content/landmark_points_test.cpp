// The shipped landmark points lie on the real models, each on a part of its own bone.
#include <gtest/gtest.h>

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
  const Json file = assetObject(QStringLiteral("content/landmarks.json"));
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
