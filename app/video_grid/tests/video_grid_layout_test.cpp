/*
 * Compares the grid's cells with the rectangles of the shared layout geometry, for each layout
 * number and several window shapes, and checks how page, layout and texture list turn into
 * indices. Lookups and placeholders are read straight after a value is set, without running an
 * event loop in between. The last test also grabs the demo and reads border pixels, tying the
 * selection rules to what is painted.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "core/fake_clock.h"
#include "layout_geometry/layout_geometry.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"

namespace video_grid {
namespace layout_test {

using namespace std::chrono_literals;

// Consecutive positive ids, so each entry counts as a video: a count of 3 gives 2027, 2028 and
// 2029.
std::vector<int64_t> textures(int count, int64_t first = 2027) {
  std::vector<int64_t> ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

// childAt() returns the deepest child, which may be a label or overlay inside a cell, so the
// search climbs through the parents. Null means that the point hits no cell.
VideoCell* cellUnder(QWidget* grid, QPoint point) {
  for (QWidget* w = grid->childAt(point); w != nullptr; w = w->parentWidget()) {
    if (auto* cell = qobject_cast<VideoCell*>(w)) return cell;
  }
  return nullptr;
}

TEST(VideoGridLayoutTest, TheCentreOfEveryCellOfEveryLayoutHitsItsPosition) {
  // The first size is exactly 16:9, the second too tall and the third too wide. A 16:9 area in
  // them is at most 1000 by 562.5 and about 711.1 by 400, so the rounding of fractional cell edges
  // is exercised as well.
  for (QSize size : {QSize(1280, 720), QSize(1000, 720), QSize(961, 400)}) {
    VideoGridDemo demo({DesktopPlayMode::livePlayMode});
    demo.resize(size);
    demo.textureIds.assign(textures(64));
    // The layout number serves both as the enum value and as the key into the geometry, so the two
    // numberings have to agree.
    for (int type = 0; type < player_binding::kLayoutModeCount; ++type) {
      demo.layoutMode.set(static_cast<LayoutMode>(type));
      VideoLayoutManager* grid = demo.grid();
      const QRectF area = grid->gridArea();
      EXPECT_NEAR(area.width() / area.height(), 16.0 / 9.0, 1e-9);
      ASSERT_EQ(grid->getVideosPerPage(), layout_geometry::CellsOfLayout(type));
      for (int p = 0; p < grid->getVideosPerPage(); ++p) {
        layout_geometry::Rect rect;
        ASSERT_TRUE(layout_geometry::CellRect(type, p, float(area.width()), float(area.height()), &rect));
        // The rectangle is relative to the grid area, whose origin is added to get a point in the
        // grid widget.
        const QPoint centre(int(area.x() + rect.x + rect.w / 2), int(area.y() + rect.y + rect.h / 2));
        VideoCell* cell = cellUnder(grid, centre);
        ASSERT_NE(cell, nullptr) << "type " << type << " position " << p;
        EXPECT_EQ(cell->position(), p) << "type " << type;
        // The cell covers the compositor's rectangle to within a pixel on every side.
        const QRect placed = cell->geometry();
        EXPECT_LE(std::abs(placed.left() - (area.x() + rect.x)), 1.0) << type << "/" << p;
        // QRect::right() is left + width - 1, so 1 is added to get the outer edge that the
        // geometry describes; bottom() needs the same.
        EXPECT_LE(std::abs(placed.right() + 1 - (area.x() + rect.x + rect.w)), 1.0) << type << "/" << p;
        EXPECT_LE(std::abs(placed.top() - (area.y() + rect.y)), 1.0) << type << "/" << p;
        EXPECT_LE(std::abs(placed.bottom() + 1 - (area.y() + rect.y + rect.h)), 1.0) << type << "/" << p;
      }
    }
  }
}

// Cell 6 shares its top with 4 and lies to the right of 5, while 7 starts lower and to the left:
// the right side is numbered before the next row begins.
TEST(VideoGridLayoutTest, Layout13NumbersItsMiddleCellsAcrossThenDown) {
  VideoGridDemo demo({DesktopPlayMode::livePlayMode});
  demo.resize(1280, 720);
  demo.textureIds.assign(textures(13));
  demo.layoutMode.set(LayoutMode::layout13);
  const QRect five = demo.grid()->cellAtPosition(5)->geometry();
  const QRect six = demo.grid()->cellAtPosition(6)->geometry();
  const QRect seven = demo.grid()->cellAtPosition(7)->geometry();
  EXPECT_LT(seven.right(), five.left()) << "7 is the left cell of the lower middle row";
  EXPECT_GT(seven.top(), demo.grid()->cellAtPosition(4)->geometry().top());
  EXPECT_GT(six.left(), five.right()) << "6 is the right cell of the upper middle row";
  EXPECT_EQ(six.top(), demo.grid()->cellAtPosition(4)->geometry().top());
}

TEST(VideoGridLayoutTest, LookupsFollowPageLayoutAndList) {
  VideoGridDemo demo({DesktopPlayMode::recordPlayMode});
  VideoLayoutManager* grid = demo.grid();
  EXPECT_EQ(grid->getTotalPages(), 0) << "an empty list";
  // The indices are padded with -1 to the number of cells, here the four of the default layout,
  // even for an empty list.
  EXPECT_EQ(grid->getCurrentPageIndices(), std::vector<int64_t>(4, -1));
  for (VideoCell* cell : grid->cells()) EXPECT_TRUE(cell->isEmptySlot());

  demo.layoutMode.set(LayoutMode::grid3x3);
  // Ten entries at nine per page make two pages, counted from 0. Page 1 holds entry 9 alone, so
  // its other eight cells are empty slots.
  demo.textureIds.assign({2027, 0, -5, 2030, 2031, 2032, -1500, 2034, 2035, 2036});
  demo.currentPage.set(1);
  EXPECT_EQ(grid->getTotalPages(), 2);
  std::vector<int64_t> expected{9};
  expected.resize(9, -1);
  EXPECT_EQ(grid->getCurrentPageIndices(), expected);
  EXPECT_EQ(grid->mapPageIndexToGlobalIndex(0), 9);
  // Position 9 wraps to 0, which gives 1 * 9 + 0 = 9. Position 1 would be entry 10, past the end
  // of the list, and gives -1.
  EXPECT_EQ(grid->mapPageIndexToGlobalIndex(9), 9) << "positions wrap at the cells per page";
  EXPECT_EQ(grid->mapPageIndexToGlobalIndex(1), -1);
  EXPECT_EQ(grid->cellAtPosition(0)->globalIndex(), 9);
  EXPECT_TRUE(grid->cellAtPosition(1)->isEmptySlot());
  EXPECT_EQ(grid->getCurrentPageTextureIds(), std::vector<int64_t>{2036});
  demo.currentPage.set(0);
  // Entries that are 0 or negative are left out, so this list is shorter than the page and its
  // positions are not cell positions.
  EXPECT_EQ(grid->getCurrentPageTextureIds(), (std::vector<int64_t>{2027, 2030, 2031, 2032, 2034, 2035}));
  // Values that are not positive mark missing videos and are not searched for, since several cells
  // may hold the same one.
  EXPECT_EQ(grid->getIndexByTextureId(0), -1) << "even though entry 1 is 0";
  EXPECT_EQ(grid->getIndexByTextureId(-5), -1);
  EXPECT_EQ(grid->getIndexByTextureId(2031), 4);
  EXPECT_EQ(grid->getIndexByTextureId(9999), -1);
  // Page 5 would begin at entry 45; a page out of range yields empty cells and is not clamped to
  // the last one.
  demo.currentPage.set(5);
  EXPECT_EQ(grid->getCurrentPageIndices(), std::vector<int64_t>(9, -1)) << "a page past the last";
}

TEST(VideoGridLayoutTest, PlaceholdersAndSelectionInNormalMode) {
  VideoGridDemo demo({DesktopPlayMode::recordPlayMode});
  demo.resize(960, 540);
  demo.layoutMode.set(LayoutMode::grid3x3);
  // Negative entries are not all alike: -5 shows the same text as 0, while -1500 is reported as a
  // lost connection.
  demo.textureIds.assign({2027, 0, -5, -1500, 2031});
  demo.selectedVideoItems.assign({0, 1});
  VideoLayoutManager* grid = demo.grid();
  EXPECT_EQ(grid->cellAtPosition(1)->placeholderText(), QString::fromUtf8("请选择一个设备"));
  EXPECT_EQ(grid->cellAtPosition(2)->placeholderText(), QString::fromUtf8("请选择一个设备"));
  EXPECT_EQ(grid->cellAtPosition(3)->placeholderText(), QString::fromUtf8("连接断开"));
  EXPECT_EQ(grid->cellAtPosition(0)->placeholderText(), QString());
  EXPECT_TRUE(grid->cellAtPosition(0)->isSelected());
  EXPECT_FALSE(grid->cellAtPosition(1)->isSelected()) << "selected, but without a texture";
  // Replaces the text of unused cells; the text for a lost connection stays.
  grid->unusedVideoCellPlaceholder.set(QStringLiteral("Open a file"));
  EXPECT_EQ(grid->cellAtPosition(1)->placeholderText(), QStringLiteral("Open a file"));
  EXPECT_EQ(grid->cellAtPosition(3)->placeholderText(), QString::fromUtf8("连接断开"));

  // Pixels: a 2-wide selection border on cell 0, the grey 1-wide border on cell 1.
  const QImage image = demo.grab().toImage();
  const QRect zero = grid->cellAtPosition(0)->geometry();
  const QRect one = grid->cellAtPosition(1)->geometry();
  // The two rows below the cell's top row tell the borders apart: both are cyan for a selected
  // cell, while on cell 1 the second row is already the black inside.
  EXPECT_EQ(image.pixelColor(zero.center().x(), zero.top() + 1), QColor(Qt::cyan));
  EXPECT_EQ(image.pixelColor(zero.center().x(), zero.top() + 2), QColor(Qt::cyan));
  EXPECT_EQ(image.pixelColor(one.center().x(), one.top() + 1), QColor(0x42, 0x42, 0x42));
  EXPECT_EQ(image.pixelColor(one.center().x(), one.top() + 2), QColor(Qt::black));
  EXPECT_FALSE(testsupport::grabWidgetPng(&demo, "grid_normal_placeholders").isEmpty());
}

}  // namespace layout_test
}  // namespace video_grid
