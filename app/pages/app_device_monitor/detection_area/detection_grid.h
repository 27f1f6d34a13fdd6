// The detection-area grid: 18 rows by 22 columns held as the set of painted cells (cell =
// row × 22 + column), its 18 row words on the camera (bit 21 − column set while the cell
// is watched), the area kinds with their read and write codes, the sensor list of a
// camera and the painting rules of the editor (a cell at a point, the loop fill).
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace model {
class DeviceModel;
}

namespace pages {

enum class CustomAreaType;

namespace detection_grid {

inline constexpr int kRows = 18;
inline constexpr int kColumns = 22;
inline constexpr int kCells = kRows * kColumns;
inline constexpr int64_t kWatchedRow = 0x3fffff;

using Cells = std::set<int>;

// The area kind's codes: read 2 × index + 1, write 2 × index; its shown name (a key).
struct AreaKind {
  int readCode;
  int writeCode;
  const char* nameKey;
};
AreaKind areaKindOf(CustomAreaType type);

// 18 row words, row 0 first.
std::vector<int64_t> encodeRows(const Cells& painted);
// A new set from row words: a missing row is wholly watched, only the low 22 bits of a
// word count.
Cells decodeRows(const std::vector<int64_t>& rows);
// Whether every word is one a camera may send (0 to 2^32 − 1); a read with any other is
// not taken.
bool rowsReadable(const std::vector<int64_t>& rows);

struct Sensor {
  int index;
  QString label;  // translated "画面" and its position from 1
};
std::vector<Sensor> sensorsOf(const model::DeviceModel& device);

// The cell under a point of an editor of `size`; none outside 0..w × 0..h.
std::optional<int> cellAt(QPointF point, QSizeF size);
// Whether a point lies inside the closed polygon of `stroke` (last point joined to the
// first) and within its bounding box.
struct Bounds {
  double minX, maxX, minY, maxY;
};
bool pointInStroke(const std::vector<QPointF>& stroke, QPointF point, const Bounds& bounds);
// `painted` with every cell whose top-left or bottom-right corner lies inside the loop
// added; the same set for fewer than three points.
Cells fillStroke(const Cells& painted, const std::vector<QPointF>& stroke, QSizeF size);

}  // namespace detection_grid
}  // namespace pages
