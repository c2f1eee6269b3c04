#pragma once
// The rendering tunables: a table of tuning texts (empty in the shipped configuration) and
// every value the renderer reads from it, each with its fixed default.
#include <QString>
#include <QVector3D>
#include <functional>
#include <map>
#include <optional>

namespace veltrisa {

// The tuning table: key -> text, empty in the shipped configuration.
class RenderTuning {
 public:
  using Lookup = std::function<std::optional<QString>(const QString&)>;
  RenderTuning() = default;
  explicit RenderTuning(Lookup lookup) : lookup_(std::move(lookup)) {}
  static RenderTuning fromMap(std::map<QString, QString> m);
  // No entry: the default; "1" or "true": on; any other text: off.
  bool flag(const QString& key, bool def) const;
  double number(const QString& key, double def) const;
  std::optional<QString> text(const QString& key) const;

 private:
  Lookup lookup_;
};

enum class AmbientOcclusionType { scalable, groundTruth };

// Every tunable as the renderer reads it, given the current settings.
struct RenderTunables {
  bool hd = true;
  bool shadows = false;
  bool sky = true;  // with hd and a dark background only
  double ibl = 24000;
  QVector3D keyDir;  // normalised
  double sun = 140000;
  double shadowMap = 1024;
  bool contact = true;
  double contactDist = 0.03;
  QString tone = QStringLiteral("agx");
  double exposure = 0.8, contrast = 1.1, saturation = 1.1;
  bool ao = true;  // off in low power unless set
  AmbientOcclusionType aoType = AmbientOcclusionType::scalable;
  double aoRadius = 0.06, aoPower = 1.6, aoIntensity = 2, aoResolution = 0.5, aoQuality = 1;
  bool msaa = true;  // off in low power unless set
  bool fxaa = true;
  bool taa = false;
  std::optional<QString> renderQuality;  // the renderer's level named in lower case
  double points = 0;                     // fill lights on the quality path; 1 without hd
  // How far (in pixels) a part's coarser level may lie off its surface while the camera
  // moves: larger is a lighter moving picture for a slow machine, with parts further off.
  double movingDetail = 6;
  // The key the colour grading is cached under: the four texts joined by "|".
  QString colorGradingKey() const;
};
// The key light's direction in camera space when the table sets none.
QVector3D defaultKeyDirection();
// The one reading of the table: every value with its default.
RenderTunables renderTunables(const RenderTuning& tuning, bool darkBackground, bool lowPower);

}  // namespace veltrisa
