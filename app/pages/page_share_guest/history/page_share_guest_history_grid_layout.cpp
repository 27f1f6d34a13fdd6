/*
 * Computes the two-column grid with integers only: a width of 606 and 3 entries give a content
 * width of 600, columns of 295, 2 rows and a height of 206.
 */
#include "pages/page_share_guest/history/page_share_guest_history_grid_layout.h"

#include <algorithm>

namespace pages {

PageShareGuestHistoryGridLayout PageShareGuestHistoryGridLayout::of(int offered, int count) {
  PageShareGuestHistoryGridLayout grid;
  grid.contentWidth = offered > kHistoryGridMargin ? offered - kHistoryGridMargin : offered;
  grid.columnWidth = grid.contentWidth > kHistoryEntryGap ? (grid.contentWidth - kHistoryEntryGap) / 2 : 0;
  grid.rows = (std::max(count, 0) + 1) / 2;
  grid.height = grid.rows > 0 ? kHistoryEntryHeight * grid.rows + kHistoryEntryGap * (grid.rows - 1) : 0;
  return grid;
}

// Entry 3 is in the right column of the second row: with columns of 295 its left is 305 and its
// top 108.
QRect PageShareGuestHistoryGridLayout::entryRect(int index) const {
  const int left = index % 2 == 0 ? 0 : columnWidth + kHistoryEntryGap;
  const int top = (kHistoryEntryHeight + kHistoryEntryGap) * (index / 2);
  return {left, top, columnWidth, kHistoryEntryHeight};
}

}  // namespace pages
