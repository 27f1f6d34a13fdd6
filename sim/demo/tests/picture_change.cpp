/*
 * Measures what share of a cell's pixels differs between two pictures, then picks the cells whose
 * share stays below a rule's minimum.
 */
#include "picture_change.h"

#include <cstdlib>

namespace demo_e2e {

// Pictures of unequal size, or a cell that is empty or reaches outside them, give 0, which
// stillCells takes as still under any positive minimum.
double changedShare(const QImage& first, const QImage& second, const QRect& cell, int pixelThreshold) {
  if (first.size() != second.size() || !first.rect().contains(cell) || cell.isEmpty()) return 0;
  // One 32-bit format for both lets the rows be read as QRgb.
  const QImage a = first.convertToFormat(QImage::Format_RGB32);
  const QImage b = second.convertToFormat(QImage::Format_RGB32);
  qint64 changed = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb p = rowA[x], q = rowB[x];
      if (std::abs(qRed(p) - qRed(q)) > pixelThreshold || std::abs(qGreen(p) - qGreen(q)) > pixelThreshold ||
          std::abs(qBlue(p) - qBlue(q)) > pixelThreshold)
        ++changed;
    }
  }
  return double(changed) / double(qint64(cell.width()) * cell.height());
}

// Returns ascending indexes into `cells`; a share equal to the minimum is not still: 25 of 100
// pixels at 0.25 is left out.
std::vector<int> stillCells(const QImage& first, const QImage& second, const std::vector<QRect>& cells,
                            ChangeRule rule) {
  std::vector<int> still;
  for (int i = 0; i < int(cells.size()); ++i)
    if (changedShare(first, second, cells[size_t(i)], rule.pixelThreshold) < rule.minChangedShare) still.push_back(i);
  return still;
}

}  // namespace demo_e2e
