// The coarser levels kept on disk: read back as they were made, for the model file they were
// made from only; a damaged cache file is ignored and removed; a viewer loading a model seen
// before has its levels at once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "platform/files/paths.h"
#include "platform/render/detail_cache.h"
#include "platform/render/viewer.h"
#include "render/scene_window.h"

namespace veltrisa::render {
namespace {

using veltrisa::testing::waitUntil;

struct DetailCache : ::testing::Test {
  QTemporaryDir dir;
  QString model;
  std::shared_ptr<const MeshFile> file;
  FileDetailLevels made;
  void SetUp() override {
    setDetailCacheDir(dir.filePath(QStringLiteral("levels")));
    setBundledLevelsDir(dir.filePath(QStringLiteral("ahead")));
    model = dir.filePath(QStringLiteral("arm.glb"));
    ASSERT_TRUE(QFile::copy(paths::assetPath(QStringLiteral("model/upper_limb.glb")), model));
    auto r = readGlbFile(model);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const MeshFile>>(r));
    file = std::get<std::shared_ptr<const MeshFile>>(r);
    made = makeDetailLevels(*file);
  }
  void TearDown() override {
    setDetailCacheDir({});
    setBundledLevelsDir({});
  }
  QString cacheFile() const {
    const QStringList files = QDir(detailCacheDir()).entryList(QDir::Files);
    return files.size() == 1 ? detailCacheDir() + QLatin1Char('/') + files[0] : QString();
  }
};

TEST_F(DetailCache, LevelsComeBackAsTheyWereMadeForTheirModelFileOnly) {
  EXPECT_EQ(readCachedLevels(model, *file), nullptr);  // nothing kept yet
  writeCachedLevels(model, made);
  const auto back = readCachedLevels(model, *file);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->size(), made.size());
  int levels = 0;
  for (std::size_t n = 0; n < made.size(); ++n) {
    ASSERT_EQ((*back)[n].size(), made[n].size());
    for (std::size_t p = 0; p < made[n].size(); ++p) {
      ASSERT_EQ((*back)[n][p].size(), made[n][p].size());
      for (std::size_t k = 0; k < made[n][p].size(); ++k, ++levels) {
        const DetailLevel &a = made[n][p][k], &b = (*back)[n][p][k];
        EXPECT_EQ(a.worldError, b.worldError);
        EXPECT_EQ(a.mesh.vertices, b.mesh.vertices);
        EXPECT_EQ(a.mesh.indices, b.mesh.indices);
        EXPECT_EQ(a.mesh.boundsMax, b.mesh.boundsMax);
      }
    }
  }
  EXPECT_GT(levels, 50);
  // The model file changed since: the kept levels are not used.
  QFile f(model);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write(QByteArray(4, '\0'));
  f.close();
  EXPECT_EQ(readCachedLevels(model, *file), nullptr);
  // Levels made otherwise (by an earlier version of the way of making them) are not used.
  writeCachedLevels(model, made);
  ASSERT_NE(readCachedLevels(model, *file), nullptr);
  {
    QFile c(cacheFile());
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    QByteArray bytes = c.readAll();
    bytes[8] = char(bytes[8] ^ 0x5a);  // the recipe, after the magic and the version
    c.seek(0);
    c.write(bytes);
    c.close();
  }
  EXPECT_EQ(readCachedLevels(model, *file), nullptr);
  // A file of another shape (the wrong model) is not given them either.
  writeCachedLevels(model, made);
  MeshFile other = *file;
  other.nodes.pop_back();
  EXPECT_EQ(readCachedLevels(model, other), nullptr);
}

TEST_F(DetailCache, ADamagedCacheFileIsIgnoredAndRemoved) {
  const std::function<void(QByteArray&)> damages[] = {
      [](QByteArray& b) { b.truncate(b.size() / 2); },
      [](QByteArray& b) { b.truncate(10); },
      [](QByteArray& b) { b[0] = 'X'; },
      [](QByteArray& b) { b.append("tail"); },
      // The last index of the last level points far past its vertices.
      [](QByteArray& b) {
        const quint32 big = 0x7fffffff;
        std::memcpy(b.data() + b.size() - 4, &big, 4);
      },
      // A count in the first records that runs past the end of the file.
      [](QByteArray& b) {
        const quint32 huge = 0xfffffff0;
        std::memcpy(b.data() + 4 + 4 + 4 + 8 + 8 + 4 + 4 + 4 + 4 + 8, &huge, 4);
      },
  };
  for (std::size_t k = 0; k < std::size(damages); ++k) {
    writeCachedLevels(model, made);
    const QString path = cacheFile();
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    damages[k](bytes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    EXPECT_EQ(readCachedLevels(model, *file), nullptr) << k;
    EXPECT_FALSE(QFileInfo::exists(path)) << k;
  }
}

// Levels made ahead (for the bundled models) are found by the model file's name and serve any
// copy of that file, whatever its time of change, but no other file of that name. Damaged,
// they are not used, and not removed: they are not the cache's to remove.
TEST_F(DetailCache, LevelsMadeAheadServeCopiesOfTheirModelFileOnly) {
  const QString ahead = bundledLevelsPath(model);
  ASSERT_TRUE(writeLevelsFile(ahead, model, made));
  const auto back = readCachedLevels(model, *file);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size(), made.size());
  EXPECT_TRUE(cacheFile().isEmpty()) << "nothing is kept for levels made ahead";
  // A copy elsewhere, with another time of change.
  QDir().mkpath(dir.filePath(QStringLiteral("copy")));
  const QString copy = dir.filePath(QStringLiteral("copy/arm.glb"));
  ASSERT_TRUE(QFile::copy(model, copy));
  {
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    ASSERT_TRUE(c.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
  }
  EXPECT_NE(readCachedLevels(copy, *file), nullptr);
  // Another file of that name and size: one byte differs.
  {
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    QByteArray bytes = c.readAll();
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    c.seek(0);
    c.write(bytes);
  }
  EXPECT_EQ(readCachedLevels(copy, *file), nullptr);
  // Damaged.
  {
    QFile a(ahead);
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    a.resize(a.size() / 2);
  }
  EXPECT_EQ(readCachedLevels(model, *file), nullptr);
  EXPECT_TRUE(QFileInfo::exists(ahead));
}

TEST_F(DetailCache, AModelSeenBeforeComesWithItsLevelsAtOnce) {
  testing::SceneWindow win(200, 300);
  ViewerOptions o;
  o.eye = {0, 0, 3};
  Viewer* viewer = Viewer::create(win.host(), o, win.host());
  ASSERT_TRUE(waitUntil([&] { return viewer->ready(); }));
  auto first = viewer->loadAssetNow(model, true);
  ASSERT_TRUE(std::holds_alternative<AssetId>(first));
  EXPECT_FALSE(viewer->hasDetailLevels(std::get<AssetId>(first)));  // made on a worker thread, then kept
  ASSERT_TRUE(waitUntil([&] { return viewer->pendingDetailLevels() == 0; }, 60000));
  ASSERT_TRUE(waitUntil([&] { return !cacheFile().isEmpty(); }, 5000));
  auto again = viewer->loadAssetNow(model, true);
  ASSERT_TRUE(std::holds_alternative<AssetId>(again));
  const AssetId second = std::get<AssetId>(again);
  EXPECT_TRUE(viewer->hasDetailLevels(second));
  int withLevels = 0;
  for (Entity e : viewer->entitiesOf(second)) withLevels += viewer->detailLevelCount(e) > 0;
  EXPECT_GT(withLevels, 20);
}

}  // namespace
}  // namespace veltrisa::render
