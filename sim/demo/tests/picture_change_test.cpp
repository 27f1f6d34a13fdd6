// The check that live cells show moving pictures, on small screenshots made here.
#include <gtest/gtest.h>

#include <QPainter>

#include "picture_change.h"

namespace {

using demo_e2e::stillCells;

// Two 40x20 screenshots with two 20x20 cells; the left one's square moved, the right
// one's picture stayed (apart from a pixel of noise and a slight shade).
struct Screens {
  QImage first{40, 20, QImage::Format_RGB32};
  QImage second{40, 20, QImage::Format_RGB32};
  std::vector<QRect> cells{QRect(0, 0, 20, 20), QRect(20, 0, 20, 20)};

  Screens() {
    first.fill(Qt::black);
    second.fill(Qt::black);
    QPainter(&first).fillRect(2, 2, 6, 6, Qt::white);
    QPainter(&second).fillRect(10, 10, 6, 6, Qt::white);
    QPainter(&first).fillRect(22, 2, 10, 10, QColor(100, 100, 100));
    QPainter(&second).fillRect(22, 2, 10, 10, QColor(110, 100, 100));  // below the threshold
    second.setPixel(39, 19, qRgb(255, 255, 255));                      // 1 pixel of 400: noise
  }
};

TEST(PictureChangeTest, MovingCellsPassAndFrozenOnesAreNamed) {
  Screens s;
  EXPECT_EQ(stillCells(s.first, s.second, s.cells), std::vector<int>{1});
  EXPECT_TRUE(stillCells(s.first, s.second, {s.cells[0]}).empty());
}

TEST(PictureChangeTest, CellsOutsideOrScreensOfAnotherSizeCountAsStill) {
  Screens s;
  EXPECT_EQ(stillCells(s.first, s.second, {QRect(30, 0, 20, 20)}), std::vector<int>{0});
  EXPECT_EQ(stillCells(s.first, s.second.copy(0, 0, 30, 20), {s.cells[0]}), std::vector<int>{0});
}

}  // namespace
