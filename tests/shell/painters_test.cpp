// The logo mark as designed on its 30 × 30 grid, and the arrow head at a trail's end.
#include "app/shell/painters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace veltrisa;

namespace {

QImage logoAt(int side) {
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  paintLogoMark(p, side);
  return img;
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8 &&
         a.alpha() > 240;
}

}  // namespace

TEST(Painters, TheLogoIsItsGridDesignScaledToItsWidth) {
  for (int side : {30, 44, 120}) {
    const QImage img = logoAt(side);
    const double k = side / 30.0;
    const auto at = [&](double x, double y) { return img.pixelColor(int(x * k), int(y * k)); };
    EXPECT_TRUE(near(at(13.5, 12), kLogoGold)) << side;   // upper left of the diamond
    EXPECT_TRUE(near(at(15.8, 18.5), kLogoInk)) << side;  // its lower right quarter
    EXPECT_TRUE(near(at(13.0, 17.0), kLogoGold)) << side; // its lower left quarter stays gold
    EXPECT_TRUE(near(at(15, 2.0), kLogoInk)) << side;     // the ring at the top
    EXPECT_EQ(at(6, 15).alpha(), 0) << side;              // between ring and diamond
    EXPECT_EQ(at(0.5, 0.5).alpha(), 0) << side;           // outside the ring
  }
}

TEST(Painters, ArrowHeads) {
  // Fewer than two points: nothing at all.
  EXPECT_FALSE(arrowHeadOf({}).has_value());
  EXPECT_FALSE(arrowHeadOf({{5, 5}}).has_value());
  // Two points 10 apart: the tip lies 6 beyond the last point, the base 14 behind it, 9 to
  // either side.
  auto h = arrowHeadOf({{0, 0}, {10, 0}});
  ASSERT_TRUE(h.has_value());
  EXPECT_DOUBLE_EQ(h->tip.x(), 16);
  EXPECT_DOUBLE_EQ(h->tip.y(), 0);
  EXPECT_DOUBLE_EQ(h->left.x(), -4);
  EXPECT_DOUBLE_EQ(h->left.y(), 9);
  EXPECT_DOUBLE_EQ(h->right.y(), -9);
  // The last three points lie within 6 of the tip, the fourth does not: the head points
  // from the third-to-last point to the tip.
  h = arrowHeadOf({{0, 50}, {100, 100}, {100, 104}, {103, 104}});
  ASSERT_TRUE(h.has_value());
  // from (100, 100): the direction (0.6, 0.8)
  EXPECT_NEAR(h->tip.x(), 106.6, 1e-9);
  EXPECT_NEAR(h->tip.y(), 108.8, 1e-9);
  // All points within 0.1 of the last: a trail without a head.
  EXPECT_FALSE(arrowHeadOf({{1, 1}, {1.05, 1}, {1.02, 1.03}}).has_value());
}
