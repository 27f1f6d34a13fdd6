// A row of layout buttons, one per layout (all twelve unless `availableModes` is
// given); the current layout's button is drawn in the primary colour. A layout with
// shared pages carries a small dot in the error colour and names them in its tooltip.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "player_binding/player_modes.h"

namespace pages {

class ToolbarIconButton;

struct AppLayoutSwitcherOptions {
  player_binding::LayoutMode currentMode = player_binding::LayoutMode::grid3x3;
  std::function<void(player_binding::LayoutMode)> onLayoutChanged;
  std::optional<std::vector<player_binding::LayoutMode>> availableModes;
  // Layout → the shared page numbers (from 0).
  std::map<player_binding::LayoutMode, std::vector<int>> sharedPagesByMode;
};

// The layout's short name ("1x1", "2x2", "6", ...).
QString layoutShortName(player_binding::LayoutMode mode);
// The short name and, with shared pages, a line "分享中：第 1 页、第 3 页" (translated).
QString layoutSwitcherTooltip(player_binding::LayoutMode mode, const std::vector<int>& sharedPages);

class AppLayoutSwitcher final : public QWidget {
  Q_OBJECT
 public:
  explicit AppLayoutSwitcher(AppLayoutSwitcherOptions options, QWidget* parent = nullptr);

  // The button of a layout; null when the row has none.
  ToolbarIconButton* buttonFor(player_binding::LayoutMode mode) const;

 private:
  std::map<player_binding::LayoutMode, ToolbarIconButton*> buttons_;
};

}  // namespace pages
