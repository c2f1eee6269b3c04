/*
 * Turns a table of optional texts into the settled values the renderer works with. The text reader
 * treats a missing table, a missing key and an empty text alike, and the flag and number readers
 * build on it to fall back to the caller's default. renderTunables then reads the keys in one
 * pass, with hd first because shadows, sky and the fill-light factor depend on it.
 */
#include "app/viewer/render_tunables.h"

#include <QStringList>
#include <cmath>

namespace veltrisa {

QVector3D defaultKeyDirection() { return QVector3D(0.5f, -0.8f, -0.7f).normalized(); }

// The map moves into the lookup function, so the result owns its entries and does not depend on
// the caller's map.
RenderTuning RenderTuning::fromMap(std::map<QString, QString> m) {
  return RenderTuning([m = std::move(m)](const QString& k) -> std::optional<QString> {
    auto it = m.find(k);
    if (it == m.end()) return std::nullopt;
    return it->second;
  });
}

std::optional<QString> RenderTuning::text(const QString& key) const {
  if (!lookup_) return std::nullopt;
  auto t = lookup_(key);
  if (t && t->isEmpty()) return std::nullopt;  // an empty text is no setting
  return t;
}

bool RenderTuning::flag(const QString& key, bool def) const {
  const auto t = text(key);
  if (!t || t->isEmpty()) return def;
  // The match is exact, with no trimming or case folding: "TRUE" or " 1" reads as off, even where
  // the default is on.
  return *t == QLatin1String("1") || *t == QLatin1String("true");
}

double RenderTuning::number(const QString& key, double def) const {
  const auto t = text(key);
  if (!t) return def;
  bool ok = false;
  const double v = t->trimmed().toDouble(&ok);
  // Text that does not parse, and infinities or not-a-number, give the default; " 0.5 " gives 0.5.
  return ok && std::isfinite(v) ? v : def;
}

// With the defaults the key is "agx|0.8|1.1|1.1".
QString RenderTunables::colorGradingKey() const {
  return QStringList{tone, QString::number(exposure), QString::number(contrast), QString::number(saturation)}.join(
      QLatin1Char('|'));
}

RenderTunables renderTunables(const RenderTuning& tuning, bool darkBackground, bool lowPower) {
  auto configFlag = [&](const QString& k, bool d) { return tuning.flag(k, d); };
  auto configNumber = [&](const QString& k, double d) { return tuning.number(k, d); };
  auto tuningText = [&](const QString& k) { return tuning.text(k); };
  RenderTunables t;
  t.hd = configFlag(QStringLiteral("hd"), true);
  t.shadows = t.hd && configFlag(QStringLiteral("shadows"), false);
  t.sky = t.hd && darkBackground && configFlag(QStringLiteral("sky"), true);
  t.ibl = configNumber(QStringLiteral("ibl"), 24000);
  t.keyDir = defaultKeyDirection();
  if (const auto dir = tuningText(QStringLiteral("keydir"))) {
    const QStringList parts = dir->split(QLatin1Char(','));
    bool ok = parts.size() == 3;
    double v[3] = {0, 0, 0};
    // Stops at the first part that fails to parse. "0,-2,0" ends as (0, -1, 0); a wrong count, a
    // bad number or a zero vector, which has no direction, keeps the default.
    for (int i = 0; ok && i < 3; ++i) v[i] = parts[i].trimmed().toDouble(&ok);
    const QVector3D d{float(v[0]), float(v[1]), float(v[2])};
    if (ok && d.length() > 0) t.keyDir = d.normalized();
  }
  t.sun = configNumber(QStringLiteral("sun"), 140000);
  t.shadowMap = configNumber(QStringLiteral("shadowmap"), 1024);
  t.contact = configFlag(QStringLiteral("contact"), true);
  t.contactDist = configNumber(QStringLiteral("contactdist"), 0.03);
  // An unknown name, or one in another case, leaves the struct's agx.
  if (const auto tone = tuningText(QStringLiteral("tone"));
      tone && QStringList{QStringLiteral("agx"), QStringLiteral("aces"), QStringLiteral("filmic"),
                          QStringLiteral("neutral"), QStringLiteral("legacy")}
                  .contains(*tone))
    t.tone = *tone;
  t.exposure = configNumber(QStringLiteral("exposure"), 0.8);
  t.contrast = configNumber(QStringLiteral("contrast"), 1.1);
  t.saturation = configNumber(QStringLiteral("saturation"), 1.1);
  t.ao = configFlag(QStringLiteral("ao"), !lowPower);
  // A missing text compares unequal, so it gives scalable like any other text but "gtao".
  t.aoType = tuningText(QStringLiteral("aotype")) == QStringLiteral("gtao") ? AmbientOcclusionType::groundTruth
                                                                            : AmbientOcclusionType::scalable;
  t.aoRadius = configNumber(QStringLiteral("aoradius"), 0.06);
  t.aoPower = configNumber(QStringLiteral("aopower"), 1.6);
  t.aoIntensity = configNumber(QStringLiteral("aoint"), 2);
  t.aoResolution = configNumber(QStringLiteral("aores"), 0.5);
  t.aoQuality = configNumber(QStringLiteral("aoq"), 1);
  t.msaa = configFlag(QStringLiteral("msaa"), !lowPower);
  t.fxaa = configFlag(QStringLiteral("fxaa"), true);
  t.taa = configFlag(QStringLiteral("taa"), false);
  if (const auto rq = tuningText(QStringLiteral("rq"))) t.renderQuality = rq->toLower();
  // Without hd the table's points entry is ignored.
  t.points = t.hd ? configNumber(QStringLiteral("points"), 0) : 1;
  t.movingDetail = configNumber(QStringLiteral("movingdetail"), t.movingDetail);
  return t;
}

}  // namespace veltrisa
