// Which category of the system settings to highlight after the list scrolled: the last
// one near the end, else the section showing most below the 150-pixel header band.
#pragma once

#include <optional>
#include <vector>

namespace pages::system_settings {

struct SectionBox {
  double top = 0;  // in window coordinates
  double height = 0;
};

struct ScrollSnapshot {
  double offset = 0;     // P
  double maxOffset = 0;  // M
  double viewport = 0;   // V
  // One per category, in order; none for a section not on screen.
  std::vector<std::optional<SectionBox>> sections;
};

inline constexpr double kEndSnap = 20;
inline constexpr double kHeaderBand = 150;

// `categoryCount` categories; within kEndSnap of the end the last one, with no section
// on screen the first.
int highlightedCategory(const ScrollSnapshot& scroll, int categoryCount);

}  // namespace pages::system_settings
