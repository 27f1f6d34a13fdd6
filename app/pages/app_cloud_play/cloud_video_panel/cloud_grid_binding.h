// The cloud tab's video grid and what it reads: the state's cell lists in the grid's
// 64-bit form (kept in step with the state), the cloud cells' control states of the
// video sync service, and the cell buttons answered by the controller's video panel
// face. The state names the grid while it lives; the binding lives as a child of it.
#pragma once

#include <QObject>
#include <QColor>
#include <optional>

#include "core/rx.h"

namespace video_grid {
class VideoLayoutManager;
}

namespace pages {

class AppCloudPlayLogic;

// The grid of the controller's state: the one it names, else a new one stored there.
// `showIndex` and `showTitle` must outlive a new grid.
video_grid::VideoLayoutManager* cloudVideoGrid(AppCloudPlayLogic& controller, core::Rx<std::optional<bool>>& showIndex,
                                               core::Rx<std::optional<bool>>& showTitle, QColor selectedBorder);

}  // namespace pages
