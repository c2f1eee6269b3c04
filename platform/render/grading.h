#pragma once
// Colour grading of the quality path: exposure (in stops), a tone mapper, contrast and
// saturation, then the sRGB encoding. The grading pass does not work this out per pixel:
// it looks the graded colour up in a table made here, on the CPU, once per grading (a
// software rasteriser spent more time on the tone mapper's powers and logarithms than on
// the rest of the pass).
//
// The table is a cube of kGradingTableSize³ entries over the shaped input
// u = sqrt(c / (c + kGradingTableKnee)) of each linear channel c ≥ 0, which spreads the
// entries over the darks, where the encoding is steep, and still reaches any brightness.
// It is laid out as one row of kGradingTableSize slices, one per blue entry: the texel
// (blue · size + red, green). The shader blends two slices of bilinear lookups.
#include <QByteArray>
#include <QString>
#include <array>

namespace veltrisa::render {

enum class ToneMapper { agx, aces, acesLegacy, filmic, pbrNeutral, linear };
struct ColorGrading {
  ToneMapper toneMapper = ToneMapper::agx;
  double exposure = 0, contrast = 1, saturation = 1;
  friend bool operator==(const ColorGrading&, const ColorGrading&) = default;
};

// Both come from the build, which gives the grading shader the same numbers.
inline constexpr int kGradingTableSize = VELTRISA_GRADING_TABLE_SIZE;
inline constexpr float kGradingTableKnee = VELTRISA_GRADING_TABLE_KNEE;

using Rgb = std::array<float, 3>;

// A linear colour graded and encoded as sRGB, each channel in 0..1.
Rgb gradeColour(Rgb linear, const ColorGrading& grading);

// The table for `grading`: RGB texels of a byte a channel, rows from the top,
// kGradingTableSize² wide and kGradingTableSize high.
QByteArray gradingTable(const ColorGrading& grading);

// The table as an image file the grading pass can read (a binary PPM, rows from the top),
// kept in `dir` under a name made of the grading and the way tables are made, written
// when it is missing or not of the right size. Empty when it cannot be written.
QString gradingTableFile(const ColorGrading& grading, const QString& dir);

// The sky for the grading pass: a cube map in a KTX file (version 1, RGBA of a byte a
// channel, square faces, the first level used) as one image of its six faces side by side
// (+x, -x, +y, -y, +z, -z, each with its rows from the top as stored), written to `dir`
// under a name made of the file's contents, written when it is missing or damaged. Empty when the file cannot be read as such a
// cube map or the image cannot be written; `faceSize` gets the side of a face.
QString skyStripFile(const QString& ktxPath, const QString& dir, int* faceSize);

// A sky that changes with height only (the same all around, as a studio's is) looked up by
// height alone: its colour from straight down to straight up, kSkyRampSize texels in a row,
// written next to the strip (from skyStripFile). Empty when the sky changes otherwise, by
// more than two steps of a byte, or the image cannot be read or written.
inline constexpr int kSkyRampSize = 256;
QString skyRampFile(const QString& stripPath);

// What the grading pass reads from the table for a linear colour (the same shaping and
// blending as the shader), for tests.
Rgb lookUpGradingTable(const QByteArray& table, Rgb linear);

}  // namespace veltrisa::render
