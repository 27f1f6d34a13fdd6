/*
 * Picks the sizes of what is drawn over a cell from the number of cells on the page, by walking an
 * ascending table to the first row whose bound is not below that number, and chooses the waiting
 * cell's text.
 */
#include "live_extension/page/extension_overlay_sizes.h"

#include "translations/tr.h"

namespace live_extension {
namespace {

struct TagRow {
  int upToCells;
  GlobalIndexTagLook look;
};
// The bounds must stay ascending because the first match wins: 9 cells pass 4 and stop at 16,
// giving font size 11.
constexpr TagRow kTagRows[] = {{4, {14, 6, 2}}, {16, {11, 6, 2}}, {36, {9, 6, 2}}, {64, {8, 3, 1}}};

struct WaitingRow {
  int upToCells;
  WaitingCellLook look;
};
constexpr WaitingRow kWaitingRows[] = {{24, {12, 8, 22, 8, 180, 5}}, {48, {10, 4, 16, 5, 120, 3}}};
constexpr WaitingCellLook kDenseWaiting{9, 2, 13, 3, 96, 2};

}  // namespace

GlobalIndexTagLook globalIndexTagLook(int cells) {
  for (const TagRow& row : kTagRows) {
    if (cells <= row.upToCells) return row.look;
  }
  // From 65 cells on, the last row still applies.
  return kTagRows[std::size(kTagRows) - 1].look;
}

WaitingCellLook waitingCellLook(int cells) {
  for (const WaitingRow& row : kWaitingRows) {
    if (cells <= row.upToCells) return row.look;
  }
  return kDenseWaiting;
}

QString waitingStatusText(const QString& reason) {
  return shell::trKey(reason == QStringLiteral("waking") ? shell::trNoop("正在唤醒设备...")
                                                         : shell::trNoop("正在连接设备..."));
}

}  // namespace live_extension
