// The edition layout numbers shared by the page and its panels.
#pragma once

#include <algorithm>

namespace pages {

struct LoginGeometryShared {
  static int corvaneInset(int panelWidth) { return std::clamp(int(panelWidth * 0.09), 36, 56); }
};

}  // namespace pages
