#include "pages/app_device_monitor/detection_area/detection_grid.h"

#include <algorithm>
#include <cmath>

#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/regional_cell_logic.h"
#include "translations/tr.h"

namespace pages::detection_grid {

AreaKind areaKindOf(CustomAreaType type) {
  // In the order of CustomAreaType: read code 2 × index + 1, write code 2 × index.
  static constexpr AreaKind kKinds[] = {
      {1, 0, shell::trNoop("移动侦测")}, {3, 2, shell::trNoop("人形侦测")}, {5, 4, shell::trNoop("离岗侦测")},
      {7, 6, shell::trNoop("人脸侦测")}, {9, 8, shell::trNoop("人脸识别")},
  };
  const auto index = static_cast<size_t>(type);
  return kKinds[index < std::size(kKinds) ? index : 0];
}

std::vector<int64_t> encodeRows(const Cells& painted) {
  std::vector<int64_t> rows;
  rows.reserve(kRows);
  for (int row = 0; row < kRows; ++row) {
    int64_t word = 0;
    for (int column = 0; column < kColumns; ++column)
      if (!painted.count(row * kColumns + column)) word |= int64_t{1} << (kColumns - 1 - column);
    rows.push_back(word);
  }
  return rows;
}

Cells decodeRows(const std::vector<int64_t>& rows) {
  Cells painted;
  for (int row = 0; row < kRows; ++row) {
    const int64_t word = static_cast<size_t>(row) < rows.size() ? rows[row] : kWatchedRow;
    const auto bits = static_cast<uint64_t>(word);  // two's complement: the low 22 bits as written
    for (int column = 0; column < kColumns; ++column)
      if (!(bits & (uint64_t{1} << (kColumns - 1 - column)))) painted.insert(row * kColumns + column);
  }
  return painted;
}

bool rowsReadable(const std::vector<int64_t>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](int64_t word) { return word >= 0 && word <= int64_t{0xffffffff}; });
}

std::vector<Sensor> sensorsOf(const model::DeviceModel& device) {
  const int64_t b = device.supportMutilSensorStream.value();
  const bool binocular = b == 4 || (b == 3 && device.supportBinocularMutil.value().value_or(false));
  std::vector<int> numbers{0};
  auto add = [&numbers](int number) {
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
  };
  if (b >= 1 && device.supportVirtualOne.value() != 1) add(binocular ? 2 : 1);
  if (b >= 3 && !(b == 3 && device.splitScreen.value() == 1)) add(binocular ? 3 : 2);
  if (binocular) add(1);
  if (b == 5 && device.devSensorNum.value() != 2) add(3);
  std::vector<Sensor> sensors;
  for (size_t i = 0; i < numbers.size(); ++i)
    sensors.push_back({numbers[i], shell::trKey("画面") + QStringLiteral(" %1").arg(i + 1)});
  return sensors;
}

std::optional<int> cellAt(QPointF point, QSizeF size) {
  if (point.x() < 0 || point.y() < 0 || point.x() > size.width() || point.y() > size.height()) return std::nullopt;
  if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
  const int column = std::clamp(static_cast<int>(std::floor(point.x() / (size.width() / kColumns))), 0, kColumns - 1);
  const int row = std::clamp(static_cast<int>(std::floor(point.y() / (size.height() / kRows))), 0, kRows - 1);
  return row * kColumns + column;
}

bool pointInStroke(const std::vector<QPointF>& stroke, QPointF point, const Bounds& bounds) {
  const double x = point.x();
  const double y = point.y();
  if (x < bounds.minX || x > bounds.maxX || y < bounds.minY || y > bounds.maxY) return false;
  bool inside = false;
  const size_t n = stroke.size();
  for (size_t i = 0; i < n; ++i) {
    const QPointF a = stroke[i];
    const QPointF b = stroke[(i + 1) % n];
    if (a.y() == b.y()) continue;
    if (std::min(a.y(), b.y()) <= y && y < std::max(a.y(), b.y()) &&
        x < a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
      inside = !inside;
  }
  return inside;
}

Cells fillStroke(const Cells& painted, const std::vector<QPointF>& stroke, QSizeF size) {
  if (stroke.size() < 3) return painted;
  Bounds bounds{stroke.front().x(), stroke.front().x(), stroke.front().y(), stroke.front().y()};
  for (const QPointF& p : stroke) {
    bounds.minX = std::min(bounds.minX, p.x());
    bounds.maxX = std::max(bounds.maxX, p.x());
    bounds.minY = std::min(bounds.minY, p.y());
    bounds.maxY = std::max(bounds.maxY, p.y());
  }
  Cells filled = painted;
  const double cellWidth = size.width() / kColumns;
  const double cellHeight = size.height() / kRows;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const QPointF topLeft(column * cellWidth, row * cellHeight);
      const QPointF bottomRight((column + 1) * cellWidth, (row + 1) * cellHeight);
      if (pointInStroke(stroke, topLeft, bounds) || pointInStroke(stroke, bottomRight, bounds))
        filled.insert(row * kColumns + column);
    }
  return filled;
}

}  // namespace pages::detection_grid
