// Parts of a replay tab's video panel (cloud and device recordings) that follow one
// rule on both tabs: the bar under the timeline and the hover of a device on the
// timeline.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "player_binding/player_modes.h"

class QWidget;

namespace widgets {
class DeviceVideoSyncService;
}

namespace pages {

// The bar: the layout switcher of the replay layouts at the left, the page control
// centred, the full-screen button ("全屏显示") at the right. Object names start with
// `prefix`: "<prefix>VideoBar", "…LayoutSwitcher", "…PageControl", "…Fullscreen".
struct ReplayBarSpec {
  QString prefix;
  player_binding::LayoutMode layout = player_binding::LayoutMode::grid2x2;
  int totalPages = 1;
  int currentPage = 0;
  std::function<void(player_binding::LayoutMode)> onLayoutChanged;
  std::function<void(int page, int layoutIndex)> onPageChanged;
  std::function<void()> onFullscreen;
};
QWidget* buildReplayBar(ReplayBarSpec spec, QWidget* parent);

// A device's name (area 0) or track (area 1) entered or left on the timeline: the
// device's cells (`cells`, null when it has none) become the sync service's selected
// indexes of the mode and, while entered, the state's selected items; entering the name
// also sets the cells' hover state.
void applyReplayDeviceHover(widgets::DeviceVideoSyncService& sync, player_binding::DesktopPlayMode mode,
                            const std::vector<int64_t>* cells, const std::vector<int64_t>& textureIds,
                            core::RxList<int>& selectedItems, bool entered, int area);

}  // namespace pages
