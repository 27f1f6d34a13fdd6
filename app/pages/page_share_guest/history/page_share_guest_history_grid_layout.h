// Where the history grid puts its entries: two columns, in list order, row by row, from
// the width the history tab offers.
#pragma once

#include <QRect>

namespace pages {

inline constexpr int kHistoryEntryHeight = 98;
inline constexpr int kHistoryEntryGap = 10;
// Kept free at the grid's right (the scroll bar) and bottom edges.
inline constexpr int kHistoryGridMargin = 6;

struct PageShareGuestHistoryGridLayout {
  int contentWidth = 0;
  int columnWidth = 0;
  int rows = 0;
  int height = 0;

  // The grid of `count` entries in the width `offered`.
  static PageShareGuestHistoryGridLayout of(int offered, int count);
  // The place of entry `index` (from 0).
  QRect entryRect(int index) const;
};

}  // namespace pages
