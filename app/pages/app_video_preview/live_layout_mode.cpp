#include "pages/app_video_preview/live_layout_mode.h"

#include <array>
#include <stdexcept>

#include "layout_geometry/layout_geometry.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "translations/tr.h"

namespace pages {
namespace live_layout_mode {

struct LayoutRow {
  const char* name;
  const char* label;
};

// By index.
constexpr std::array<LayoutRow, player_binding::kLayoutModeCount> kRows{{
    {"single", shell::trNoop("单画面")},
    {"grid2x2", shell::trNoop("2x2网格")},
    {"layout6", shell::trNoop("6画面布局")},
    {"layout8", shell::trNoop("8画面布局")},
    {"grid3x3", shell::trNoop("3x3网格")},
    {"layout10", shell::trNoop("10画面布局")},
    {"layout13", shell::trNoop("13画面布局")},
    {"grid4x4", shell::trNoop("4x4网格")},
    {"grid5x5", shell::trNoop("5x5网格")},
    {"grid6x6", shell::trNoop("6x6网格")},
    {"grid7x7", shell::trNoop("7x7网格")},
    {"grid8x8", shell::trNoop("8x8网格")},
}};

const LayoutRow& rowOf(LayoutMode mode) { return kRows.at(static_cast<size_t>(player_binding::indexOf(mode))); }

}  // namespace live_layout_mode

int layoutCode(LayoutMode mode) { return player_binding::indexOf(mode); }

LayoutMode layoutModeFromCode(int64_t code) {
  if (code < 0 || code >= player_binding::kLayoutModeCount) {
    throw std::invalid_argument("Unknown LayoutMode code: " + std::to_string(code));
  }
  return static_cast<LayoutMode>(code);
}

int layoutCellsPerPage(LayoutMode mode) { return layout_geometry::CellsOfLayout(player_binding::indexOf(mode)); }

int layoutPageCount(LayoutMode mode) {
  const int cells = layoutCellsPerPage(mode);
  return cells > 0 ? (kMainCellCount + cells - 1) / cells : 0;
}

QString layoutLabel(LayoutMode mode) { return shell::trKey(live_layout_mode::rowOf(mode).label); }

std::string layoutModeText(LayoutMode mode) { return std::string("LayoutMode.") + live_layout_mode::rowOf(mode).name; }

}  // namespace pages
