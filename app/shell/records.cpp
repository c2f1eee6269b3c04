#include "app/shell/records.h"

#include <charconv>
#include <cmath>

namespace veltrisa {

QString shortestDouble(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  QString s = QString::fromLatin1(buf, res.ptr - buf);
  if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
  return s;
}

QString AccountError::toString() const {
  QString s = QStringLiteral("AccountError(") + nameOf(kind);
  if (message) s += QStringLiteral(": ") + *message;
  return s + QLatin1Char(')');
}

QString PackError::toString() const {
  return QStringLiteral("PackError(") + nameOf(kind) + QStringLiteral(": ") + message + QLatin1Char(')');
}

QString PayloadError::toString() const { return QStringLiteral("PayloadError(") + nameOf(problem) + QLatin1Char(')'); }

QString OrbitPose::toString() const {
  auto fixed3 = [](double v) { return QString::number(v, 'f', 3); };
  return QStringLiteral("OrbitPose(focus: [") + shortestDouble(focus.x) + QLatin1Char(',') + shortestDouble(focus.y) +
         QLatin1Char(',') + shortestDouble(focus.z) + QStringLiteral("], az: ") + fixed3(az) + QStringLiteral(", el: ") +
         fixed3(el) + QStringLiteral(", r: ") + fixed3(r) + QLatin1Char(')');
}

}  // namespace veltrisa
