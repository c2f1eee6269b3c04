/*
 * Works out a colour grade on the CPU, bakes it into a lookup table and turns cube map skies into
 * small images. gradeColour defines the grade; gradingTable samples it over the shaped inputs,
 * gradingTableFile keeps the samples on disk, and lookUpGradingTable applies the forward shaping
 * to read them back. On the sky side, skyStripFile lays out the six faces and skyRampFile takes
 * the path it returned. The file functions return an empty string on failure and write through
 * QSaveFile, so a failed write does not leave a partial image under the final name.
 */
#include "platform/render/grading.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace veltrisa::render {

namespace {

using std::clamp;
using std::exp2;
using std::log2;
using std::max;
using std::pow;

Rgb each(Rgb c, float (*f)(float)) { return {f(c[0]), f(c[1]), f(c[2])}; }
float luminance(Rgb c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
// A 3×3 matrix given by columns, times a column vector.
Rgb times(const float (&m)[9], Rgb c) {
  return {m[0] * c[0] + m[3] * c[1] + m[6] * c[2], m[1] * c[0] + m[4] * c[1] + m[7] * c[2],
          m[2] * c[0] + m[5] * c[1] + m[8] * c[2]};
}

float aces(float x) { return clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f); }
float acesLegacy(float x) { return aces(x * 0.6f); }
float filmic(float x) {
  x = max(0.0f, x - 0.004f);
  // The final power undoes the display encoding built into this curve, because gradeColour encodes
  // once more at its end.
  return pow((x * (6.2f * x + 0.5f)) / (x * (6.2f * x + 1.7f) + 0.06f), 2.2f);
}
float clipped(float x) { return clamp(x, 0.0f, 1.0f); }

Rgb neutral(Rgb c) {
  const float x = std::min({c[0], c[1], c[2]});
  // The smallest channel x ends up as 6.25x² below 0.08: 0.04 loses 0.03 and keeps 0.01. At 0.08
  // the offset is 0.08 - 0.04 = 0.04, so both branches meet without a step.
  const float offset = x < 0.08f ? x - 6.25f * x * x : 0.04f;
  for (float& v : c) v -= offset;
  const float peak = std::max({c[0], c[1], c[2]});
  if (peak < 0.8f) return c;
  const float d = 0.15f;
  const float newPeak = 1.0f - d * d / (peak + d - 0.8f);
  const float g = 1.0f - 1.0f / (0.15f * (peak - newPeak) + 1.0f);
  for (float& v : c) v = v * newPeak / peak * (1 - g) + newPeak * g;
  return c;
}

// Expects the 0..1 log value made in agx. At 0 it gives -0.00232, so the caller has to cut
// negatives off before taking powers.
float agxCurve(float x) {
  const float x2 = x * x, x4 = x2 * x2;
  return 15.5f * x4 * x2 - 40.14f * x4 * x + 31.96f * x4 - 6.868f * x2 * x + 0.4298f * x2 + 0.1191f * x - 0.00232f;
}

Rgb agx(Rgb c) {
  static const float inset[9] = {0.842479062253094f, 0.0423282422610123f, 0.0423756549057051f,
                                 0.0784335999999992f, 0.878468636469772f,  0.0784336f,
                                 0.0792237451477643f, 0.0791661274605434f, 0.879142973793104f};
  static const float outset[9] = {1.19687900512017f,   -0.0528968517574562f, -0.0529716355144438f,
                                  -0.0980208811401368f, 1.15190312990417f,   -0.0980434501171241f,
                                  -0.0990297440797205f, -0.0989611768448433f, 1.15107367264116f};
  // The floor keeps each channel above zero, and the inset weights are all positive, so log2 below
  // gets a positive number.
  c = times(inset, each(c, [](float v) { return max(v, 1e-10f); }));
  // Maps the range of stops onto 0..1. Middle grey 0.18 has log2 of about -2.474, which gives 10 /
  // 16.5 = 0.606.
  c = each(c, [](float v) { return (clamp(log2(v), -12.47393f, 4.026069f) + 12.47393f) / 16.49999f; });
  c = each(c, agxCurve);
  // the punchy look: a little more saturation and contrast
  const float l = luminance(c);
  // The luminance is the one from before the power, so greys move too: 0.5 becomes 0.392 by the
  // power and then 0.5 + 1.4 * (0.392 - 0.5) = 0.349.
  for (float& v : c) v = l + 1.4f * (pow(max(v, 0.0f), 1.35f) - l);
  c = times(outset, c);
  // Back to linear light, which the contrast and saturation steps and the encoding in gradeColour
  // work on.
  return each(c, [](float v) { return pow(max(v, 0.0f), 2.2f); });
}

float encode(float c) { return c < 0.0031308f ? c * 12.92f : 1.055f * pow(c, 1.0f / 2.4f) - 0.055f; }

// The input of a table entry: the inverse of the shaping.
float unshape(float u) {
  // Solving u² = c / (c + knee) for c gives knee * u² / (1 - u²), so u = 0.5 stands for a third of
  // the knee. The last entry, u = 1, would divide by zero and takes a very bright finite value
  // instead.
  const float t = u * u;
  return t >= 1.0f ? 1e6f : kGradingTableKnee * t / (1.0f - t);
}

}  // namespace

Rgb gradeColour(Rgb c, const ColorGrading& g) {
  // One stop doubles the light: exposure 1 gives a gain of 2, and -1 gives 0.5.
  const float gain = float(exp2(g.exposure));
  for (float& v : c) v = max(v, 0.0f) * gain;
  switch (g.toneMapper) {
    case ToneMapper::agx: c = agx(c); break;
    case ToneMapper::aces: c = each(c, aces); break;
    case ToneMapper::acesLegacy: c = each(c, acesLegacy); break;
    case ToneMapper::filmic: c = each(c, filmic); break;
    case ToneMapper::pbrNeutral: c = neutral(c); break;
    case ToneMapper::linear: c = each(c, clipped); break;
  }
  // Contrast around middle grey, in stops.
  const float grey = log2(0.18f), contrast = float(g.contrast);
  // Middle grey stays where it is. With contrast 2, 0.36 is one stop above it and moves to two
  // stops above, 0.72. The floor keeps the logarithm of black finite.
  for (float& v : c) v = exp2((log2(max(v, 1e-6f)) - grey) * contrast + grey);
  const float l = luminance(c), saturation = float(g.saturation);
  // Saturation 0 leaves the luminance alone and 1 keeps the colour. Values above 1 can push a
  // channel out of range, hence the clamp before encoding.
  for (float& v : c) v = encode(clamp(l + (v - l) * saturation, 0.0f, 1.0f));
  return c;
}

QByteArray gradingTable(const ColorGrading& grading) {
  constexpr int n = kGradingTableSize;
  QByteArray out(n * n * n * 3, Qt::Uninitialized);
  float inputs[n];
  for (int i = 0; i < n; ++i) inputs[i] = unshape(float(i) / (n - 1));
  // A quarter of a million grades: the rows are shared out over the worker threads.
  std::vector<int> rows(n);
  std::iota(rows.begin(), rows.end(), 0);
  // Taken once before the threads start, so that none of them calls the non-const data() of the
  // shared byte array.
  auto* texels = reinterpret_cast<unsigned char*>(out.data());
  // Each green entry owns one image row of n * n * 3 bytes, so the threads write to separate
  // ranges without a lock. The call blocks until all rows are done, which keeps the captured
  // references valid.
  QtConcurrent::blockingMap(rows, [&](int g) {
    unsigned char* p = texels + std::size_t(g) * n * n * 3;
    for (int b = 0; b < n; ++b)      // slices
      for (int r = 0; r < n; ++r) {  // within a slice
        const Rgb c = gradeColour({inputs[r], inputs[g], inputs[b]}, grading);
        for (float v : c) *p++ = static_cast<unsigned char>(std::lround(clamp(v, 0.0f, 1.0f) * 255.0f));
      }
  });
  return out;
}

QString gradingTableFile(const ColorGrading& grading, const QString& dir) {
  constexpr int n = kGradingTableSize;
  // The way tables are made: a new one when this, the size or the knee changes.
  constexpr int kRecipe = 1;
  // Seventeen significant digits tell any two different doubles apart, so gradings that differ
  // only slightly still get different keys.
  const QByteArray key = QByteArray::number(kRecipe) + ' ' + QByteArray::number(n) + ' ' +
                         QByteArray::number(double(kGradingTableKnee), 'g', 9) + ' ' +
                         QByteArray::number(int(grading.toneMapper)) + ' ' + QByteArray::number(grading.exposure, 'g', 17) +
                         ' ' + QByteArray::number(grading.contrast, 'g', 17) + ' ' +
                         QByteArray::number(grading.saturation, 'g', 17);
  const QString path =
      dir + QStringLiteral("/table-") +
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)) +
      QStringLiteral(".ppm");
  const QByteArray header = "P6\n" + QByteArray::number(n * n) + ' ' + QByteArray::number(n) + "\n255\n";
  const qint64 size = header.size() + qint64(n) * n * n * 3;
  // A missing file reports size 0, which cannot equal the expected size, so it is made like one
  // that was cut short.
  if (QFileInfo(path).size() == size) return path;
  if (!QDir().mkpath(dir)) return {};
  const QByteArray rgb = gradingTable(grading);
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(header) != header.size() || f.write(rgb) != rgb.size() || !f.commit())
    return {};
  return path;
}

QString skyStripFile(const QString& ktxPath, const QString& dir, int* faceSize) {
  QFile in(ktxPath);
  // A sky is a few hundred kilobytes; a file far larger is not one.
  constexpr qint64 kMaxBytes = qint64(64) << 20;
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxBytes) return {};
  const QByteArray bytes = in.readAll();
  static const unsigned char kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
  // The identifier and thirteen 32-bit words make 64 bytes. The check below asks for four more,
  // the size word of the first level, so that all header fields can be read.
  constexpr int kHeader = 12 + 13 * 4;
  if (bytes.size() < kHeader + 4 || std::memcmp(bytes.constData(), kIdentifier, 12) != 0) return {};
  auto word = [&](qsizetype at) {
    quint32 v;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
  };
  // Each name is the position of its word in the KTX header, so the order here must not change.
  enum { endianness, glType, glTypeSize, glFormat, glInternalFormat, glBaseFormat, width, height, depth, arrayElements, faces,
         levels, keyValueBytes };
  auto field = [&](int k) { return word(12 + 4 * k); };
  constexpr quint32 kUnsignedByte = 0x1401, kRgba = 0x1908, kRgba8 = 0x8058;
  const quint32 side = field(width);
  // The endianness word matches only when the file has this machine's byte order, so the other
  // words need no swapping. The limit on the side also keeps the byte counts below small.
  if (field(endianness) != 0x04030201 || field(glType) != kUnsignedByte || field(glTypeSize) != 1 ||
      field(glFormat) != kRgba || (field(glInternalFormat) != kRgba8 && field(glInternalFormat) != kRgba) ||
      side == 0 || side > 4096 || field(height) != side || field(depth) != 0 || field(arrayElements) != 0 ||
      field(faces) != 6 || field(levels) == 0)
    return {};
  const qint64 faceBytes = qint64(side) * side * 4;
  const qint64 start = qint64(kHeader) + field(keyValueBytes);
  // For a cube map the size word counts one face: a side of 256 gives 262144 bytes, six times over
  // in the file. The first test must come first, as it keeps the read of that word inside the
  // data.
  if (start + 4 > bytes.size() || word(start) != quint32(faceBytes) || start + 4 + 6 * faceBytes > bytes.size()) return {};
  const QString path = dir + QStringLiteral("/sky-") +
                       QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)) +
                       QStringLiteral(".png");
  // Set before the image is written, so it can hold a value even when the returned path is empty.
  if (faceSize) *faceSize = int(side);
  // One written before is used again, unless it is damaged.
  if (QFileInfo::exists(path) && QImage(path).size() == QSize(int(side) * 6, int(side))) return path;
  QImage strip(int(side) * 6, int(side), QImage::Format_RGBA8888);
  for (int f = 0; f < 6; ++f) {
    const char* face = bytes.constData() + start + 4 + f * faceBytes;  // RGBA8 rows need no padding
    // A strip row holds the same row of all six faces one after another, so faces are copied row
    // by row. With a side of 256, face 2 starts 2048 bytes into each row.
    for (int row = 0; row < int(side); ++row)
      std::memcpy(strip.scanLine(row) + qsizetype(f) * side * 4, face + qint64(row) * side * 4, side * 4);
  }
  if (!QDir().mkpath(dir)) return {};
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || !strip.save(&f, "PNG") || !f.commit()) return {};
  return path;
}

QString skyRampFile(const QString& stripPath) {
  const QImage strip = QImage(stripPath).convertToFormat(QImage::Format_RGBA8888);
  const int side = strip.height();
  // An image that could not be read has height 0 and ends here.
  if (side <= 0 || strip.width() != side * 6) return {};
  if (!stripPath.endsWith(QLatin1String(".png"))) return {};
  const QString path = stripPath.chopped(4) + QStringLiteral("-ramp.png");
  // Every texel's height: the y of its ray over the ray's length, as the grading pass finds
  // the face and the place in it (see grading.frag). The texels of one band of height must
  // agree within two steps of a byte; their mean is the ramp's texel.
  constexpr int n = kSkyRampSize;
  std::vector<std::array<int, 3>> lo(n, {255, 255, 255}), hi(n, {0, 0, 0});
  std::vector<std::array<double, 3>> sum(n, {0, 0, 0});
  std::vector<int> count(n, 0);
  for (int f = 0; f < 6; ++f)
    for (int row = 0; row < side; ++row) {
      const uchar* line = strip.constScanLine(row);
      const double tc = 2.0 * (row + 0.5) / side - 1.0;
      for (int col = 0; col < side; ++col) {
        const double sc = 2.0 * (col + 0.5) / side - 1.0;
        const double length = std::sqrt(1.0 + sc * sc + tc * tc);
        // Faces 2 and 3 are +y and -y, where the ray's y is 1 or -1 before normalising. On the
        // others it is -tc, because rows run from the top.
        const double height = f == 2 ? 1.0 / length : f == 3 ? -1.0 / length : -tc / length;
        // Straight down is band 0 and height 0.5 is band 192 of 256. Straight up would give 256,
        // so it is clamped to 255.
        const int band = std::clamp(int((height * 0.5 + 0.5) * n), 0, n - 1);
        const uchar* px = line + (qsizetype(f) * side + col) * 4;
        for (int k = 0; k < 3; ++k) {
          lo[band][k] = std::min(lo[band][k], int(px[k]));
          hi[band][k] = std::max(hi[band][k], int(px[k]));
          sum[band][k] += px[k];
        }
        ++count[band];
      }
    }
  QImage ramp(n, 1, QImage::Format_RGBA8888);
  for (int b = 0; b < n; ++b) {
    int from = b;  // a band no texel falls in takes the nearest one's colour
    // Looks outwards one step at a time and prefers the lower band on a tie. It stops at the first
    // band that has texels.
    for (int d = 1; count[from] == 0 && d < n; ++d)
      from = b - d >= 0 && count[b - d] ? b - d : b + d < n && count[b + d] ? b + d : b;
    if (count[from] == 0) return {};
    uchar* px = ramp.scanLine(0) + b * 4;
    for (int k = 0; k < 3; ++k) {
      if (hi[from][k] - lo[from][k] > 2) return {};  // it changes around as well
      px[k] = uchar(std::lround(sum[from][k] / count[from]));
    }
    px[3] = 255;
  }
  // The bands are measured on each call, since a refusal is not stored anywhere; an existing ramp
  // only saves the writing.
  if (QFileInfo::exists(path) && QImage(path).size() == ramp.size()) return path;
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || !ramp.save(&out, "PNG") || !out.commit()) return {};
  return path;
}

Rgb lookUpGradingTable(const QByteArray& table, Rgb c) {
  constexpr int n = kGradingTableSize;
  if (table.size() != n * n * n * 3) return {0, 0, 0};
  const auto* t = reinterpret_cast<const unsigned char*>(table.constData());
  float u[3];
  for (int k = 0; k < 3; ++k) u[k] = std::sqrt(max(c[k], 0.0f) / (max(c[k], 0.0f) + kGradingTableKnee)) * (n - 1);
  // Must match the order in which gradingTable writes: green picks the row, blue the slice, red
  // the texel in it.
  auto at = [&](int r, int g, int b, int k) { return t[((g * n + b) * n + r) * 3 + k] / 255.0f; };
  Rgb out{0, 0, 0};
  // Capping at n - 2 keeps the upper neighbour inside the table. An input at the very end then
  // gets the fraction 1 and reads only the last entry.
  const int r0 = std::min(int(u[0]), n - 2), g0 = std::min(int(u[1]), n - 2), b0 = std::min(int(u[2]), n - 2);
  const float fr = u[0] - r0, fg = u[1] - g0, fb = u[2] - b0;
  // Blends the eight surrounding entries. The weights of each axis add up to 1, so equal
  // neighbours give back their own value.
  for (int k = 0; k < 3; ++k)
    for (int db = 0; db < 2; ++db)
      for (int dg = 0; dg < 2; ++dg)
        for (int dr = 0; dr < 2; ++dr)
          out[k] += (dr ? fr : 1 - fr) * (dg ? fg : 1 - fg) * (db ? fb : 1 - fb) * at(r0 + dr, g0 + dg, b0 + db, k);
  return out;
}

}  // namespace veltrisa::render
