#pragma once
// Two small vector paintings: the app's logo mark (designed on a 30 × 30 grid, scaled by
// the width it is given) and a trail through screen points with an arrow head at its end.
#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

class QPainter;

namespace veltrisa {

inline const QColor kTrailAmber{0xFF, 0xC2, 0x1A};
inline const QColor kLogoInk{0x15, 0x20, 0x2B};
inline const QColor kLogoGold{0xF2, 0xB7, 0x05};

void paintLogoMark(QPainter& painter, double width);

struct ArrowHead {
  QPointF tip, left, right;
};
// The head at the trail's last point, pointing away from the last point that lies 6 or more
// from it (or from the one before the last); none for fewer than 2 points or a trail that
// ends without a direction.
std::optional<ArrowHead> arrowHeadOf(const std::vector<QPointF>& points);
void paintArrowTrail(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour = kTrailAmber);

class LogoMarkPainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit LogoMarkPainter(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

class ArrowTrailPainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // Points (QPointF) in the item's coordinates, in path order.
  Q_PROPERTY(QVariantList points READ pointList WRITE setPointList NOTIFY pointsChanged)
 public:
  explicit ArrowTrailPainter(QQuickItem* parent = nullptr);
  QVariantList pointList() const;
  void setPointList(const QVariantList& points);
  const std::vector<QPointF>& points() const { return points_; }
  void paint(QPainter* painter) override;
 signals:
  void pointsChanged();

 private:
  std::vector<QPointF> points_;
};

}  // namespace veltrisa
