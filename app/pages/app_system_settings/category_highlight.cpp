/*
 * Picks the category to highlight from one scroll snapshot: near the end the last category wins
 * outright, otherwise the section with the largest visible extent.
 */
#include "pages/app_system_settings/category_highlight.h"

#include <algorithm>

namespace pages::system_settings {

int highlightedCategory(const ScrollSnapshot& scroll, int categoryCount) {
  if (categoryCount <= 0) return 0;
  const double p = scroll.offset;
  if (p >= scroll.maxOffset - kEndSnap) return categoryCount - 1;
  int best = 0;
  double bestVisible = 0;
  const int count = std::min(categoryCount, static_cast<int>(scroll.sections.size()));
  for (int i = 0; i < count; ++i) {
    const auto& box = scroll.sections[static_cast<size_t>(i)];
    if (!box || box->top >= p + kHeaderBand) continue;
    const double visible = std::min(box->top + box->height, p + scroll.viewport) - std::max(box->top, kHeaderBand);
    // Strictly greater, so of two equally visible sections the earlier one keeps the highlight.
    if (visible > bestVisible) {
      bestVisible = visible;
      best = i;
    }
  }
  return best;
}

}  // namespace pages::system_settings
