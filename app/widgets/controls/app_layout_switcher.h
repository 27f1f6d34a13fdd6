// The row of grid-layout buttons above a video grid: one button per offered layout
// (all twelve unless `availableModes` is given), the current one in the primary colour,
// the layouts whose pages are shared with a dot in the error colour that names those
// pages in its tooltip. A click reports the layout, the current one included; the
// switcher keeps no state: its owner builds it again with the new values. The row is
// centred and scrolls sideways when it is wider than its place.
#pragma once

#include <QScrollArea>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "player_binding/player_modes.h"

namespace widgets {

class ToolbarIconButton;

using player_binding::LayoutMode;

// Per layout, in enumeration order: the tooltip's label and the glyph's code point in
// the layout icon font "LayoutIcons" (the glyphs themselves are drawn from the
// compositor's layout table, toolbar_icons.h).
struct LayoutModeLook {
  LayoutMode mode;
  const char* label;  // null: the layout's code in decimal
  char16_t codePoint;
};
inline constexpr std::array<LayoutModeLook, player_binding::kLayoutModeCount> kLayoutModeLooks{{
    {LayoutMode::single, "1x1", 0xE900},
    {LayoutMode::grid2x2, "2x2", 0xE901},
    {LayoutMode::layout6, "6", 0xE902},
    {LayoutMode::layout8, "8", 0xE903},
    {LayoutMode::grid3x3, "3x3", 0xE904},
    {LayoutMode::layout10, "10", 0xE905},
    {LayoutMode::layout13, "13", 0xE906},
    {LayoutMode::grid4x4, "4x4", 0xE907},
    {LayoutMode::grid5x5, "5x5", 0xE908},
    {LayoutMode::grid6x6, "6x6", 0xE909},
    {LayoutMode::grid7x7, "7x7", 0xE90A},
    {LayoutMode::grid8x8, "8x8", 0xE90B},
}};

// The layouts the two replay pages' video panels offer, and the file player's.
inline constexpr std::array<LayoutMode, 6> kReplayLayoutModes{LayoutMode::single,  LayoutMode::grid2x2,
                                                               LayoutMode::layout6, LayoutMode::layout8,
                                                               LayoutMode::grid3x3, LayoutMode::grid4x4};
inline constexpr std::array<LayoutMode, 4> kFilePlayerLayoutModes{LayoutMode::single, LayoutMode::grid2x2,
                                                                  LayoutMode::layout8, LayoutMode::grid3x3};

struct AppLayoutSwitcherOptions {
  LayoutMode currentMode = LayoutMode::grid3x3;
  std::function<void(LayoutMode)> onLayoutChanged;
  // None: all twelve in enumeration order.
  std::optional<std::vector<LayoutMode>> availableModes;
  // Layout → its shared pages (from 0), in any order, repeats allowed.
  std::map<LayoutMode, std::vector<int>> sharedPagesByMode;
};

// The layout's label ("1x1", "2x2", "6", ...).
QString layoutLabel(LayoutMode mode);
// The label and, with shared pages, a line "分享中：第 1 页、第 3 页" (translated): the
// pages counted from 1, ascending, each once.
QString layoutSwitcherTooltip(LayoutMode mode, const std::vector<int>& sharedPages);

class AppLayoutSwitcher final : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr QSize kButtonSize{26, 23};
  static constexpr int kIconSide = 23;
  static constexpr int kSpace = 4;  // around each button
  static constexpr int kScrollBarHeight = 6;

  explicit AppLayoutSwitcher(AppLayoutSwitcherOptions options, QWidget* parent = nullptr);

  // The buttons in the order shown.
  const std::vector<ToolbarIconButton*>& buttons() const { return buttons_; }
  // The button of a layout; null when the row has none.
  ToolbarIconButton* buttonFor(LayoutMode mode) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int rowWidth() const;
  bool scrolls() const;

  bool scrolled_ = false;
  std::vector<LayoutMode> modes_;
  std::vector<ToolbarIconButton*> buttons_;
};

}  // namespace widgets
