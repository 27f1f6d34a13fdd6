// What both replay tabs' video panels do with the grid's layout, page and cell swaps:
// tell the native player in the tab's play mode, then keep the tab's grid fields in
// step. Each tab hands in its own fields (`gridFieldsOf` its state).
#pragma once

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

#include "core/rx.h"
#include "player_binding/player_modes.h"
#include "widgets/services/video_cell_maps.h"

namespace player_binding {
class AppPlayerDesktop;
}
namespace video_grid {
class VideoLayoutManager;
}
namespace widgets {
class DeviceVideoSyncService;
}

namespace pages::replay_grid {

struct GridFields {
  core::RxList<int64_t>& textureIds;  // texture id per cell position, -1 empty
  core::Rx<player_binding::LayoutMode>& currentLayoutMode;
  core::Rx<int>& currentPage;
  core::RxList<int>& currentModeCurrentPage;  // the page last shown, per layout index
  video_grid::VideoLayoutManager* grid;       // null before the panel's first build
};

template <class State>
GridFields gridFieldsOf(State& state) {
  return GridFields{state.textureIds, state.currentLayoutMode, state.currentPage, state.currentModeCurrentPage,
                    state.videoLayoutManager};
}

// The layout, whatever the player answers; the layout comes back on the page it last
// showed (the player is not told the page), and the sync service records the layout of
// the page in front.
QCoro::Task<void> changeLayout(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player,
                               int playMode, player_binding::LayoutMode mode, widgets::DeviceVideoSyncService& sync);
// The page of the current layout, whatever the player answers; remembered for `layoutIndex`.
QCoro::Task<void> changePage(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player, int playMode,
                             int page, int layoutIndex);
// Two positions on the shown page; the texture list follows only the player's true
// answer, and a position beyond the list does nothing.
QCoro::Task<void> swapCells(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player, int playMode,
                            int dragged, int target);

// The device a cell shows, when the cell is among that device's replay cells in
// `cellsByDevice`; none otherwise.
std::optional<std::string> deviceOwningCell(const widgets::VideoCellMaps& maps,
                                            const widgets::VideoCellMaps::CellsByDevice& cellsByDevice,
                                            int64_t textureId);

}  // namespace pages::replay_grid
