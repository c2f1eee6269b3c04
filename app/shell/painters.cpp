#include "app/shell/painters.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace veltrisa {

void paintLogoMark(QPainter& p, double width) {
  if (width <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const double k = width / 30.0;
  p.scale(k, k);
  // The ring.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kLogoInk, 2));
  p.drawEllipse(QPointF(15, 15), 13, 13);
  // The four-point diamond, its lower right quarter in ink.
  p.setPen(Qt::NoPen);
  p.setBrush(kLogoGold);
  p.drawPolygon(QPolygonF({QPointF(15, 5), QPointF(18.5, 15), QPointF(15, 25), QPointF(11.5, 15)}));
  p.setBrush(kLogoInk);
  p.drawPolygon(QPolygonF({QPointF(15, 15), QPointF(18.5, 15), QPointF(15, 25)}));
  p.restore();
}

std::optional<ArrowHead> arrowHeadOf(const std::vector<QPointF>& pts) {
  if (pts.size() < 2) return std::nullopt;
  const QPointF tipPoint = pts.back();
  const auto dist = [&](const QPointF& a) { return std::hypot(a.x() - tipPoint.x(), a.y() - tipPoint.y()); };
  QPointF q = pts[pts.size() - 2];
  for (std::size_t i = pts.size() - 1; i-- > 0;) {
    if (dist(pts[i]) >= 6) break;
    q = pts[i];
  }
  const double dx = tipPoint.x() - q.x(), dy = tipPoint.y() - q.y();
  const double len = std::hypot(dx, dy);
  if (len <= 0.1) return std::nullopt;
  const double ux = dx / len, uy = dy / len;
  const double px = tipPoint.x(), py = tipPoint.y();
  return ArrowHead{QPointF(px + 6 * ux, py + 6 * uy), QPointF(px - 14 * ux - 9 * uy, py - 14 * uy + 9 * ux),
                   QPointF(px - 14 * ux + 9 * uy, py - 14 * uy - 9 * ux)};
}

void paintArrowTrail(QPainter& p, const std::vector<QPointF>& pts, const QColor& colour) {
  if (pts.size() < 2) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath trail(pts.front());
  for (std::size_t i = 1; i < pts.size(); ++i) trail.lineTo(pts[i]);
  const auto head = arrowHeadOf(pts);
  QPolygonF headPoly;
  if (head) headPoly = QPolygonF({head->tip, head->left, head->right});
  const QColor outline(0, 0, 0, int(0.8 * 255));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(outline, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(trail);
  if (head) {
    p.setPen(QPen(outline, 3));
    p.drawPolygon(headPoly);
  }
  p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(trail);
  if (head) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(headPoly);
  }
  p.restore();
}

LogoMarkPainter::LogoMarkPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

void LogoMarkPainter::paint(QPainter* painter) { paintLogoMark(*painter, width()); }

ArrowTrailPainter::ArrowTrailPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

QVariantList ArrowTrailPainter::pointList() const {
  QVariantList out;
  for (const QPointF& p : points_) out.append(p);
  return out;
}

void ArrowTrailPainter::setPointList(const QVariantList& points) {
  std::vector<QPointF> next;
  for (const QVariant& v : points) next.push_back(v.toPointF());
  // A different list repaints; the same points do not.
  if (next == points_) return;
  points_ = std::move(next);
  emit pointsChanged();
  update();
}

void ArrowTrailPainter::paint(QPainter* painter) { paintArrowTrail(*painter, points_); }

}  // namespace veltrisa
