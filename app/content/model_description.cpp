#include "app/content/model_description.h"

#include <QRegularExpression>

namespace veltrisa::content {

Matrix4 identityMatrix() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

Matrix4 placementMatrix(const std::vector<double>& numbers) {
  if (numbers.size() < 16)
    throw ContentError("placement: expected 16 numbers, found " + std::to_string(numbers.size()));
  Matrix4 m{};
  for (std::size_t i = 0; i < 16; ++i) m[i] = numbers[i];
  return m;
}

QString maleDescriptionPath(Limb limb) { return QStringLiteral("model/") + limbKey(limb) + QStringLiteral(".json"); }
QString femaleDescriptionPath(Limb limb) {
  return QStringLiteral("model/female_") + limbKey(limb) + QStringLiteral(".json");
}

BodySystem bodySystemNamed(const QString& name) {
  if (auto s = parseEnum<BodySystem>(name)) return *s;
  throw ContentError(("unknown body system \"" + name + "\"").toStdString());
}

QString systemContentKey(BodySystem system) {
  return system == BodySystem::fat ? QStringLiteral("organ") : nameOf(system);
}

ModelPart readModelPart(const Json& obj, Limb limb, const Where& w) {
  if (!obj.is_object()) w.fail(QStringLiteral("expected a part object"));
  ModelPart p;
  p.id = text(obj, "id", w);
  p.name = text(obj, "name", w);
  p.layer = integer(obj, "layer", w);
  const QString systemName = isAbsent(obj, "system") ? text(obj, "kind", w) : text(obj, "system", w);
  auto system = parseEnum<BodySystem>(systemName);
  if (!system) w.key("system").fail(QStringLiteral("unknown body system \"") + systemName + '"');
  p.system = *system;
  const QString sideName = textOr(obj, "side", QStringLiteral("mid"), w);
  auto side = parseEnum<BodySide>(sideName);
  if (!side) w.key("side").fail(QStringLiteral("unknown side \"") + sideName + '"');
  p.side = *side;
  p.limb = limb;
  p.asset = textOr(obj, "asset", limbKey(limb), w);
  p.twin = optText(obj, "twin", w);
  p.context = optBoolean(obj, "context", w).value_or(false);
  if (!isAbsent(obj, "colour")) {
    const Json& c = list(obj, "colour", w);
    std::vector<double> colour;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (!c[i].is_number()) w.key("colour").index(i).fail(QStringLiteral("expected a number"));
      colour.push_back(c[i].num());
    }
    p.colour = std::move(colour);
  }
  return p;
}

Matrix4 readPlacement(const Json& description, const Where& w) {
  if (isAbsent(description, "placement")) return identityMatrix();
  const Json& v = list(description, "placement", w);
  std::vector<double> numbers;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) w.key("placement").index(i).fail(QStringLiteral("expected a number"));
    numbers.push_back(v[i].num());
  }
  if (numbers.size() < 16) w.key("placement").fail(QStringLiteral("expected 16 numbers"));
  return placementMatrix(numbers);
}

double readMidline(const Json& description, const Where& w) {
  return optNumber(description, "midline_x", w).value_or(0.0);
}

QString mirroredName(const QString& name, BodySide side) {
  QString lower = name.toLower();
  if (side != BodySide::left || !lower.contains(QLatin1String("left"))) return lower;
  // One per thread: parts are matched on worker threads.
  thread_local const QRegularExpression left(QStringLiteral("\\bleft\\b"));
  return lower.replace(left, QStringLiteral("right"));
}

QString mirroredPartName(const ModelPart& part) { return mirroredName(part.name, part.side); }

}  // namespace veltrisa::content
