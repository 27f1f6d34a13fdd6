#include "pages/common/replay_grid_handlers.h"

#include <utility>
#include <vector>

#include "core/coro.h"
#include "player_binding/app_player_desktop.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::replay_grid {
namespace {

// The position in the texture list; without a grid the position as it is.
int globalIndexOf(const GridFields& fields, int position) {
  if (!fields.grid) return position;
  return static_cast<int>(fields.grid->mapPageIndexToGlobalIndex(position));
}

}  // namespace

QCoro::Task<void> changeLayout(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player,
                               int playMode, player_binding::LayoutMode mode, widgets::DeviceVideoSyncService& sync) {
  auto self = core::guard(owner);
  const int index = player_binding::indexOf(mode);
  auto setting = player.setLayoutType(playMode, index);
  (void)co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  fields.currentLayoutMode.set(mode);
  const auto& pages = fields.currentModeCurrentPage.value();
  fields.currentPage.set(index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)]
                                                                                 : 0);
  sync.switchLayoutMode(mode);
}

QCoro::Task<void> changePage(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player, int playMode,
                             int page, int layoutIndex) {
  auto self = core::guard(owner);
  const int current = player_binding::indexOf(fields.currentLayoutMode.value());
  auto paging = player.setPageId(playMode, current, page);
  (void)co_await std::move(paging);
  CORE_GUARD_OR_RETURN(self);
  fields.currentPage.set(page);
  fields.currentModeCurrentPage.update([&](std::vector<int>& pages) {
    if (layoutIndex >= 0 && static_cast<size_t>(layoutIndex) < pages.size())
      pages[static_cast<size_t>(layoutIndex)] = page;
  });
}

QCoro::Task<void> swapCells(QObject* owner, GridFields fields, player_binding::AppPlayerDesktop& player, int playMode,
                            int dragged, int target) {
  const int from = globalIndexOf(fields, dragged);
  const int to = globalIndexOf(fields, target);
  const int cells = static_cast<int>(fields.textureIds.value().size());
  if (from < 0 || to < 0 || from >= cells || to >= cells) co_return;
  auto self = core::guard(owner);
  auto switching = player.switchPosition(playMode, from, to);
  const bool swapped = player_binding::isTrue(co_await std::move(switching));
  CORE_GUARD_OR_RETURN(self);
  // The texture list and the native layout never disagree.
  if (!swapped) co_return;
  fields.textureIds.update([&](std::vector<int64_t>& ids) {
    if (static_cast<size_t>(from) < ids.size() && static_cast<size_t>(to) < ids.size())
      std::swap(ids[static_cast<size_t>(from)], ids[static_cast<size_t>(to)]);
  });
}

std::optional<std::string> deviceOwningCell(const widgets::VideoCellMaps& maps,
                                            const widgets::VideoCellMaps::CellsByDevice& cellsByDevice,
                                            int64_t textureId) {
  const std::string* shown = maps.videoToDeviceMap.find(textureId);
  if (!shown) return std::nullopt;
  const auto* cells = cellsByDevice.find(*shown);
  if (!cells) return std::nullopt;
  for (int64_t texture : *cells)
    if (texture > 0 && texture == textureId) return *shown;
  return std::nullopt;
}

}  // namespace pages::replay_grid
