// The detection-area grid: its row words both ways, the words a read may bring, the
// sensor list of each kind of camera, and the editor's painting (taps, drags, the loop
// fill, erase mode, the edges).
#include <gtest/gtest.h>

#include <QApplication>

#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/detection_area/detection_grid.h"
#include "pages/app_device_monitor/detection_area/detection_grid_editor.h"

namespace pages::detection_grid_test {
namespace {

using detection_grid::Cells;
using detection_grid::kWatchedRow;

// The grid with nothing painted: one word for each of the 18 rows, where a set bit is a watched
// cell and a cleared bit a painted one.
std::vector<int64_t> watched() { return std::vector<int64_t>(18, kWatchedRow); }

// Cell numbers run row by row, 22 to a row, and column c sits in bit 21 - c. So 0x1fffff lacks bit
// 21 and paints column 0, 0x3ffffe lacks bit 0 and paints column 21, and cell 395 is 17 * 22 + 21,
// the last of row 17.
TEST(DetectionGridRows, EncodeTable) {
  struct Case {
    const char* name;
    Cells painted;
    size_t row;
    int64_t word;
  };
  Cells secondRow;
  for (int c = 0; c < 22; ++c) secondRow.insert(22 + c);
  const Case cases[] = {
      {"nothing painted", {}, 0, kWatchedRow},
      {"top left", {0}, 0, 0x1fffff},
      {"top right", {21}, 0, 0x3ffffe},
      {"whole second row", secondRow, 1, 0},
      {"bottom right", {395}, 17, 0x3ffffe},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> expected = watched();
    expected[c.row] = c.word;
    EXPECT_EQ(detection_grid::encodeRows(c.painted), expected) << c.name;
    EXPECT_EQ(detection_grid::decodeRows(expected), c.painted) << c.name << " back";
  }
}

TEST(DetectionGridRows, DecodeEdgeTable) {
  std::vector<int64_t> high = watched();
  // Of 0x7ffffe the low 22 bits are 0x3ffffe, so only bit 0 counts as cleared and cell 21 is
  // painted.
  high[0] = 0x400000 | 0x3ffffe;  // bit 22 set: only the low 22 bits count
  std::vector<int64_t> zeroRow = watched();
  zeroRow[3] = 0;
  Cells row3;
  // Row 3 starts at cell 3 * 22 = 66.
  for (int c = 0; c < 22; ++c) row3.insert(66 + c);
  struct Case {
    const char* name;
    std::vector<int64_t> rows;
    Cells painted;
  };
  const Case cases[] = {
      {"empty list: all watched", {}, {}},
      {"fewer than 18: the rest watched", {0x1fffff, kWatchedRow}, {0}},
      {"a word above 0x3fffff", high, {21}},
      {"a row of 0: all painted", zeroRow, row3},
  };
  for (const Case& c : cases) EXPECT_EQ(detection_grid::decodeRows(c.rows), c.painted) << c.name;

  // Readable words run from 0 to 0xffffffff, wider than the 22 bits that decoding uses, and a
  // single word outside that range rejects the whole list.
  EXPECT_TRUE(detection_grid::rowsReadable(watched()));
  EXPECT_TRUE(detection_grid::rowsReadable({0, 0xffffffff}));
  EXPECT_FALSE(detection_grid::rowsReadable({0, -1}));
  EXPECT_FALSE(detection_grid::rowsReadable({int64_t{1} << 32}));
}

TEST(DetectionGridSensors, ListByCameraKind) {
  struct Case {
    int64_t stream;
    bool binocular;
    int64_t split;
    // Sets the list's length in the rows with stream 5: 3 gives sensors 0 to 3, 2 gives 0 to 2.
    int64_t sensorNum;
    int64_t virtualOne;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {0, false, 0, 0, 0, {0}},          {-1, false, 0, 0, 0, {0}},        {1, false, 0, 0, 0, {0, 1}},
      {2, false, 0, 0, 0, {0, 1}},       {3, false, 0, 0, 0, {0, 1, 2}},   {3, false, 1, 0, 0, {0, 1}},
      {3, true, 0, 0, 0, {0, 2, 3, 1}},  {3, true, 1, 0, 0, {0, 2, 1}},    {4, false, 0, 0, 0, {0, 2, 3, 1}},
      {5, false, 0, 3, 0, {0, 1, 2, 3}}, {5, false, 0, 2, 0, {0, 1, 2}},   {6, false, 0, 0, 0, {0, 1, 2}},
      {1, false, 0, 0, 1, {0}},          {3, false, 0, 0, 1, {0, 2}},
  };
  for (const Case& c : cases) {
    // A new model for each case, so no capability carries over from the case before.
    model::DeviceModel device("CAM", nullptr);
    device.supportMutilSensorStream.set(c.stream);
    device.supportBinocularMutil.set(c.binocular);
    device.splitScreen.set(c.split);
    device.devSensorNum.set(c.sensorNum);
    device.supportVirtualOne.set(c.virtualOne);
    const auto sensors = detection_grid::sensorsOf(device);
    std::vector<int> numbers;
    for (const auto& sensor : sensors) numbers.push_back(sensor.index);
    // The order is compared too: it is the order of the list, not of the sensor numbers.
    EXPECT_EQ(numbers, c.numbers) << "b=" << c.stream << " binocular=" << c.binocular << " split=" << c.split
                                  << " devSensorNum=" << c.sensorNum << " virtualOne=" << c.virtualOne;
    // Labels count positions, not sensor numbers: in {0, 2, 3, 1} sensor 1 comes last and its
    // label ends in " 4".
    for (size_t i = 0; i < sensors.size(); ++i)
      EXPECT_TRUE(sensors[i].label.endsWith(QStringLiteral(" %1").arg(i + 1))) << sensors[i].label.toStdString();
  }
}

// The editor at 220 × 180: cells of 10 × 10.
class GridEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.resize(220, 180);
    // Stands in for the editor's owner: each reported set is recorded, then handed back as the
    // blocked cells that cells() reads. The copy into changes_ must come before the move.
    editor_.setOnChanged([this](Cells cells) {
      changes_.push_back(cells);
      editor_.setBlockedCells(std::make_shared<const Cells>(std::move(cells)));
    });
  }
  // Needs at least one point; a single point starts and ends the drag without an update.
  void drag(const std::vector<QPointF>& points) {
    editor_.dragStart(points.front());
    for (size_t i = 1; i < points.size(); ++i) editor_.dragUpdate(points[i]);
    editor_.dragEnd();
  }
  Cells cells() const { return *editor_.blockedCells(); }

  DetectionGridEditor editor_{nullptr};
  std::vector<Cells> changes_;
};

TEST_F(GridEditorTest, TapsPaintOnceAndEdgesFallIntoTheLastCells) {
  editor_.pointerDown({5, 5});
  editor_.pointerDown({5, 5});  // already painted: no change reported
  EXPECT_EQ(changes_.size(), 1u);
  // Dividing by 10 would give column 22 and row 18, one past the grid, so the far edges count as
  // column 21 and row 17: cell 395.
  editor_.pointerDown({220, 180});
  editor_.pointerDown({220, 0});
  editor_.pointerDown({221, 5});  // outside
  editor_.pointerDown({-1, 5});
  EXPECT_EQ(cells(), (Cells{0, 395, 21}));
  editor_.setEraseMode(true);
  editor_.pointerDown({100, 100});  // watched cell in erase mode: nothing
  EXPECT_EQ(changes_.size(), 3u);
}

TEST_F(GridEditorTest, DragsPaintWhatTheyTouchAndLoopsFill) {
  // One and two points: only the touched cells.
  drag({{15, 15}});
  // Both points lie in column 3 of row 1, cell 25.
  drag({{35, 15}, {38, 17}});
  EXPECT_EQ(cells(), (Cells{23, 25}));
  // A move inside one cell changes it once.
  changes_.clear();
  drag({{55, 55}, {56, 56}, {57, 57}, {58, 58}});
  EXPECT_EQ(changes_.size(), 1u);

  // An open curve from (5, 95) over (105, 95) to (105, 175): the chord back closes a
  // triangle whose cells fill.
  editor_.setBlockedCells(std::make_shared<const Cells>());
  drag({{5, 95}, {105, 95}, {105, 175}});
  const Cells loop = cells();
  EXPECT_TRUE(loop.count(9 * 22 + 0)) << "first point";
  // At x = 95 the chord is at y = 95 + 0.8 * 90 = 167, well below this cell's centre at y = 105.
  EXPECT_TRUE(loop.count(10 * 22 + 9)) << "inside the triangle, never passed";
  EXPECT_FALSE(loop.count(16 * 22 + 1)) << "below the chord";
  EXPECT_FALSE(loop.count(10 * 22 + 15)) << "right of the loop";

  // Erase mode clears only the cells it passes and fills nothing.
  editor_.setEraseMode(true);
  const size_t before = cells().size();
  // The cells under the three points are 199, 202 and 268, all painted by the loop above. Cells
  // between the points stay painted, hence exactly 3 fewer.
  drag({{15, 95}, {45, 95}, {45, 125}});
  EXPECT_EQ(cells().size(), before - 3);
  EXPECT_TRUE(cells().count(10 * 22 + 2)) << "inside the erase loop, untouched";
}

TEST(DetectionGridStroke, PointInStrokeUsesTheBoxAndTheCrossings) {
  const std::vector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const detection_grid::Bounds box{0, 10, 0, 10};
  EXPECT_TRUE(detection_grid::pointInStroke(square, {5, 5}, box));
  EXPECT_FALSE(detection_grid::pointInStroke(square, {11, 5}, box));
  EXPECT_FALSE(detection_grid::pointInStroke(square, {5, -1}, box));
  // Cells already painted come back as they were, and those the line crosses are not added here.
  EXPECT_EQ(detection_grid::fillStroke({7}, {{0, 0}, {100, 100}}, {220, 180}), (Cells{7})) << "two points fill nothing";
}

}  // namespace
}  // namespace pages::detection_grid_test
