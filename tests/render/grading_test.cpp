// The grading table against the grade it stands for.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "platform/files/paths.h"
#include "platform/render/grading.h"

using namespace veltrisa::render;

namespace {

float farthest(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace

// Within two levels of 255, three for the clipping linear mapper; the neutral mapper bends
// its highlights in one place (where the brightest channel passes 0.8), which the table's
// entries round off by up to seven levels in bright highlights.
TEST(GradingTable, LooksUpWhatEachToneMapperGrades) {
  // Scene colours as lit parts give them: darks, greys, tissue colours and highlights.
  const std::vector<Rgb> colours = {{0, 0, 0},          {0.002f, 0.001f, 0.001f}, {0.01f, 0.005f, 0.004f},
                                    {0.05f, 0.05f, 0.05f}, {0.18f, 0.18f, 0.18f},    {0.5f, 0.08f, 0.06f},
                                    {0.8f, 0.75f, 0.6f},   {0.6f, 0.35f, 0.3f},      {0.05f, 0.1f, 0.4f},
                                    {1, 1, 1},             {2.0f, 1.6f, 1.2f},       {4, 4, 4},
                                    {12, 3, 1}};
  for (const ToneMapper tm : {ToneMapper::agx, ToneMapper::aces, ToneMapper::acesLegacy, ToneMapper::filmic,
                              ToneMapper::pbrNeutral, ToneMapper::linear})
    for (const ColorGrading g : {ColorGrading{tm, 0, 1, 1}, ColorGrading{tm, 0.8, 1.1, 1.1}, ColorGrading{tm, -1, 0.9, 0.8}}) {
      const QByteArray table = gradingTable(g);
      ASSERT_EQ(table.size(), kGradingTableSize * kGradingTableSize * kGradingTableSize * 3);
      for (const Rgb& c : colours) {
        SCOPED_TRACE(::testing::Message() << "tone mapper " << int(tm) << " exposure " << g.exposure << " colour "
                                          << c[0] << " " << c[1] << " " << c[2]);
        const float limit = tm == ToneMapper::pbrNeutral ? 7.0f : tm == ToneMapper::linear ? 3.0f : 2.0f;
        EXPECT_LE(farthest(lookUpGradingTable(table, c), gradeColour(c, g)) * 255, limit);
      }
    }
}

TEST(GradingTable, TheNeutralGradeIsTheEncodingOfTheClippedColour) {
  const ColorGrading neutral{ToneMapper::linear, 0, 1, 1};
  struct Case {
    Rgb linear, encoded;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0.18f, 0.5f, 1}, {0.4614f, 0.7354f, 1}},
      {{0.002f, 0.0031308f, 4}, {0.02584f, 0.04045f, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_LE(farthest(gradeColour(c.linear, neutral), c.encoded), 1e-3f);
    EXPECT_LE(farthest(lookUpGradingTable(gradingTable(neutral), c.linear), c.encoded) * 255, 3.0f);
  }
  // Exposure in stops: one stop up doubles the linear value.
  EXPECT_LE(farthest(gradeColour({0.09f, 0.09f, 0.09f}, {ToneMapper::linear, 1, 1, 1}), gradeColour({0.18f, 0.18f, 0.18f}, neutral)),
            1e-4f);
}

// The table as the grading pass reads it: an image file kept per grading, written again
// when it is damaged, and none where it cannot be written.
TEST(GradingTable, TheFileIsKeptPerGradingAndWrittenAgainWhenDamaged) {
  QTemporaryDir dir;
  const ColorGrading a{ToneMapper::agx, 0.8, 1.1, 1.1}, b{ToneMapper::aces, 0.8, 1.1, 1.1};
  const QString fa = gradingTableFile(a, dir.path() + QStringLiteral("/grading"));
  ASSERT_FALSE(fa.isEmpty());
  EXPECT_EQ(gradingTableFile(a, dir.path() + QStringLiteral("/grading")), fa) << "the same grading, the same file";
  EXPECT_NE(gradingTableFile(b, dir.path() + QStringLiteral("/grading")), fa);
  // The image holds the table: slice by slice along a row, green down the rows.
  const QImage image(fa);
  ASSERT_EQ(image.size(), QSize(kGradingTableSize * kGradingTableSize, kGradingTableSize));
  const QByteArray table = gradingTable(a);
  for (const QPoint p : {QPoint(0, 0), QPoint(kGradingTableSize * 5 + 17, 9), QPoint(image.width() - 1, image.height() - 1)}) {
    const auto* t = reinterpret_cast<const unsigned char*>(table.constData()) + (qsizetype(p.y()) * image.width() + p.x()) * 3;
    EXPECT_EQ(image.pixelColor(p), QColor(t[0], t[1], t[2]));
  }
  // Cut short, it is made again.
  QFile f(fa);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.resize(100);
  f.close();
  EXPECT_EQ(gradingTableFile(a, dir.path() + QStringLiteral("/grading")), fa);
  EXPECT_EQ(QImage(fa).size(), image.size());
  // A place that cannot hold it: no file.
  QFile blocker(dir.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(gradingTableFile(a, blocker.fileName() + QStringLiteral("/grading")).isEmpty());
}

namespace {

// A cube map file as the sky is stored: KTX 1, RGBA of a byte a channel, six square faces
// of `side` texels, face f's texel (x, y) = (f * 40, x * 10 + y, 200 + f, 255).
QByteArray skyFile(int side, int faces = 6, quint32 glType = 0x1401, quint32 endianness = 0x04030201) {
  QByteArray out("\xAB\x4B\x54\x58\x20\x31\x31\xBB\x0D\x0A\x1A\x0A", 12);
  auto word = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  for (quint32 v : {endianness, glType, 1u, 0x1908u, 0x8058u, 0x1908u, quint32(side), quint32(side), 0u, 0u, quint32(faces), 1u})
    word(v);
  word(8);  // key and value data, skipped
  out.append("KEYVALUE", 8);
  word(quint32(side * side * 4));
  for (int f = 0; f < faces; ++f)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        for (int c : {f * 40, x * 10 + y, 200 + f, 255}) out.append(char(c));
  return out;
}

QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return f.fileName();
}

}  // namespace

// The sky as the grading pass reads it: the six faces side by side in the file's order, each
// as stored; one image per sky, made again when damaged.
TEST(GradingSky, TheFacesLieSideBySideInTheFilesOrder) {
  QTemporaryDir dir;
  const QString ktx = written(dir, QStringLiteral("sky.ktx"), skyFile(3));
  int side = 0;
  const QString strip = skyStripFile(ktx, dir.filePath(QStringLiteral("cache")), &side);
  ASSERT_FALSE(strip.isEmpty());
  EXPECT_EQ(side, 3);
  const QImage image(strip);
  ASSERT_EQ(image.size(), QSize(18, 3));
  for (int f = 0; f < 6; ++f)
    for (const QPoint p : {QPoint(0, 0), QPoint(2, 1), QPoint(1, 2)})
      EXPECT_EQ(image.pixelColor(f * 3 + p.x(), p.y()), QColor(f * 40, p.x() * 10 + p.y(), 200 + f)) << "face " << f;
  EXPECT_EQ(skyStripFile(ktx, dir.filePath(QStringLiteral("cache")), &side), strip);
  QFile damaged(strip);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  damaged.resize(40);
  damaged.close();
  EXPECT_EQ(skyStripFile(ktx, dir.filePath(QStringLiteral("cache")), &side), strip);
  EXPECT_EQ(QImage(strip).size(), QSize(18, 3));
  // Another sky, another image.
  EXPECT_NE(skyStripFile(written(dir, QStringLiteral("other.ktx"), skyFile(4)), dir.filePath(QStringLiteral("cache")), &side), strip);
  EXPECT_EQ(side, 4);
}

// A sky that changes with height only is looked up by height: from straight down (the
// bottom face's middle) to straight up (the top face's middle). One that changes around
// as well (each face its own colour) gets no ramp.
TEST(GradingSky, TheBundledSkyGoesByHeightAndOneThatChangesAroundDoesNot) {
  QTemporaryDir dir;
  int side = 0;
  const QString strip = skyStripFile(veltrisa::paths::assetPath(QStringLiteral("env/studio_sky.ktx")), dir.path(), &side);
  ASSERT_FALSE(strip.isEmpty());
  const QString ramp = skyRampFile(strip);
  ASSERT_FALSE(ramp.isEmpty());
  const QImage r(ramp), faces(strip);
  ASSERT_EQ(r.size(), QSize(kSkyRampSize, 1));
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  EXPECT_TRUE(near(r.pixelColor(0, 0), faces.pixelColor(3 * side + side / 2, side / 2))) << "straight down";
  EXPECT_TRUE(near(r.pixelColor(kSkyRampSize - 1, 0), faces.pixelColor(2 * side + side / 2, side / 2))) << "straight up";
  // The horizon: the middle row of a side face.
  EXPECT_TRUE(near(r.pixelColor(kSkyRampSize / 2, 0), faces.pixelColor(side / 2, side / 2))) << "the horizon";
  EXPECT_EQ(skyRampFile(strip), ramp);

  const QString other = skyStripFile(written(dir, QStringLiteral("faces.ktx"), skyFile(8)), dir.path(), &side);
  ASSERT_FALSE(other.isEmpty());
  EXPECT_TRUE(skyRampFile(other).isEmpty());
  EXPECT_TRUE(skyRampFile(dir.filePath(QStringLiteral("missing.png"))).isEmpty());
}

// Files that are not such a cube map give no image, and nothing is read past their end.
TEST(GradingSky, WhatIsNotAnRgbaCubeMapGivesNone) {
  QTemporaryDir dir;
  const QByteArray good = skyFile(4);
  QByteArray notKtx = good;
  notKtx[1] = 'X';
  QByteArray hugeSide = good;
  const quint32 huge = 1u << 30;
  std::memcpy(hugeSide.data() + 12 + 6 * 4, &huge, 4);
  std::memcpy(hugeSide.data() + 12 + 7 * 4, &huge, 4);
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"not a KTX file", notKtx},
      {"cut short in the faces", good.left(good.size() - 5)},
      {"cut short in the header", good.left(30)},
      {"one face", skyFile(4, 1)},
      {"floats", skyFile(4, 6, 0x1406)},
      {"the other byte order", skyFile(4, 6, 0x1401, 0x01020304)},
      {"a side far too large", hugeSide},
  };
  for (const auto& [name, bytes] : cases) {
    int side = -1;
    EXPECT_TRUE(skyStripFile(written(dir, QStringLiteral("sky.ktx"), bytes), dir.filePath(QStringLiteral("cache")), &side).isEmpty())
        << name;
  }
  int side = 0;
  EXPECT_TRUE(skyStripFile(dir.filePath(QStringLiteral("missing.ktx")), dir.filePath(QStringLiteral("cache")), &side).isEmpty());
}
