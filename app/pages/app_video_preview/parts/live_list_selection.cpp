// The device list's selection on the live page: the selected device's cells, the reveal
// of a list selection, and the focus steps that turn the grid to a cell's page.
#include <QString>
#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_selection {

using widgets::kLivePlayType;

constexpr int kTextureLooks = 20;
constexpr std::chrono::milliseconds kTextureLookPause{150};

// Whether a live texture's control state shows the device (and, when a channel is
// meant, that channel).
bool textureShows(int texture, const std::string& deviceId, std::optional<int> channel) {
  auto control = LivePageSources::sync().getVideoControlState(kLivePlayType, texture);
  if (!control || control->did.value() != QString::fromStdString(deviceId)) return false;
  return !channel || control->channel.value() == *channel;
}

std::vector<int64_t> liveTexturesOf(const std::string& deviceId) {
  const auto* list = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  return list ? *list : std::vector<int64_t>{};
}

// Replaces the live page's selected cells (entry 0 of the sync service's selection).
void setLiveSelection(AppVideoPreviewState& state, const std::vector<int>& positions) {
  LivePageSources::sync().selectedVideoIndex.update(
      [&](auto& map) { map[kLivePlayType] = std::vector<int64_t>(positions.begin(), positions.end()); });
  state.selectedItems.set(positions);
}

// Adds the channel's listed cell when it is still held for the channel and not selected.
void addRetainedCell(const MainLiveCells& cells, const std::string& deviceId, int channel,
                     std::vector<int>& selection) {
  const PackedInt32Dynamic positions = cells.positionsOf(deviceId);
  if (channel < 0 || channel >= positions.length()) return;
  const int position = positions.at(channel);
  if (cells.isRetainedMainPreviewPosition(deviceId, channel, position) &&
      std::find(selection.begin(), selection.end(), position) == selection.end()) {
    selection.push_back(position);
  }
}

// Publishes the selection; the focus goes to the preferred cell when it is selected,
// else to the first.
void applySelection(AppVideoPreviewState& state, const std::vector<int>& selection, std::optional<int> preferred) {
  setLiveSelection(state, selection);
  if (selection.empty()) return;
  const bool found = preferred && std::find(selection.begin(), selection.end(), *preferred) != selection.end();
  state.selectedTextureIndex.set(found ? *preferred : selection.front());
}

// Tells the device list which row is selected (when the list's controller runs).
void selectListRow(int row, std::shared_ptr<model::DeviceModel> model) {
  if (auto* list = core::tryFind<widgets::AppDeviceLogic>()) {
    list->state().selectedDeviceIndex.set(row);
    list->state().deviceModel.set(std::move(model));
  }
}

}  // namespace app_video_preview_selection

using namespace app_video_preview_selection;

LiveListSelection::LiveListSelection(LiveListSelectionNeeds needs)
    : state_(needs.state),
      devices_(needs.devices),
      extensions_(needs.extensions),
      allocator_(needs.allocator),
      ptzTargets_(needs.ptzTargets),
      paging_(needs.paging) {}

int LiveListSelection::_livePreviewCellsPerPage() const {
  if (state().videoLayoutManager) return state().videoLayoutManager->getVideosPerPage();
  return layoutCellsPerPage(state().currentLayoutMode.value());
}

void LiveListSelection::syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row,
                                        bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) {
  if (!device) return;
  const std::string deviceId = device->id;
  if (invalidatePendingSelection) ++state().deviceSelectionRevision;
  ptzTargets_.cancelPtzKeyboardControl();
  extensions_.contexts().syncSelectedStreams(deviceId, false);
  selectListRow(row, device);
  state().deviceModel.set(devices_.getDModelById(deviceId));

  std::vector<int> selection;
  const auto& textures = state().textureIds.value();
  for (int64_t texture : liveTexturesOf(deviceId)) {
    if (texture <= 0) continue;
    const auto cell = std::find(textures.begin(), textures.end(), static_cast<int>(texture));
    if (cell != textures.end()) selection.push_back(static_cast<int>(cell - textures.begin()));
  }
  const int channels = state().cells.positionsOf(deviceId).length();
  for (int channel = 0; channel < channels; ++channel) addRetainedCell(state().cells, deviceId, channel, selection);
  applySelection(state(), selection, preferredGlobalIndex);
}

void LiveListSelection::syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                                           bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) {
  if (!entry) return;
  const std::string deviceId = entry->ownDevice().id;
  if (invalidatePendingSelection) ++state().deviceSelectionRevision;
  ptzTargets_.cancelPtzKeyboardControl();
  extensions_.contexts().syncSelectedStreams(deviceId, true, channel);
  selectListRow(row, entry->ownDeviceModel());
  state().deviceModel.set(entry);
  device::GlobalData::instance().nvrCurrentData[deviceId] = channel;
  entry->deviceLiveSelectedNvrChannel.set(channel);
  state().isNVR.set(true);
  state().realNVRCamera.set(channel);

  std::vector<int> selection;
  const auto& textures = state().textureIds.value();
  for (int64_t texture : liveTexturesOf(deviceId)) {
    if (texture <= 0 || !selection.empty()) continue;
    for (size_t position = 0; position < textures.size(); ++position) {
      if (textures[position] == texture && textureShows(static_cast<int>(texture), deviceId, channel)) {
        selection.push_back(static_cast<int>(position));
        break;
      }
    }
  }
  addRetainedCell(state().cells, deviceId, channel, selection);
  applySelection(state(), selection, preferredGlobalIndex);
}

std::vector<int> LiveListSelection::_mainLivePositionsForSelection(const std::string& deviceId,
                                                                   std::optional<int> channel, bool nvrChannelMeant,
                                                                   bool activeTextureOnly) const {
  const std::optional<int> wanted = nvrChannelMeant ? channel : std::nullopt;
  const auto names = [&](const std::string& device, int ch) {
    return device == deviceId && (!wanted || ch == *wanted);
  };
  const auto& cells = state().cells;
  std::vector<int> positions;
  for (int position = 0; position < kMainCellCount; ++position) {
    const int texture = cells.textureAt(position);
    if (texture >= 2 && textureShows(texture, deviceId, wanted)) {
      positions.push_back(position);
      continue;
    }
    if (activeTextureOnly) continue;
    bool held = false;
    if (auto slot = cells.timedOutSlots.value().find(position); slot != cells.timedOutSlots.value().end()) {
      held = names(slot->second.deviceId, slot->second.channel);
    }
    if (auto slot = cells.waitingSlots.value().find(position); !held && slot != cells.waitingSlots.value().end()) {
      held = names(slot->second.deviceId, slot->second.channel);
    }
    if (auto slot = cells.disconnectedSlots.find(position); !held && slot != cells.disconnectedSlots.end()) {
      held = names(slot->second.deviceId, slot->second.channel);
    }
    if (const auto* owner = allocator_.pendingOwnerAt(position); !held && owner)
      held = names(owner->deviceId, owner->channel);
    if (held) positions.push_back(position);
  }
  return positions;
}

QCoro::Task<bool> LiveListSelection::revealLivePreviewForListSelection(std::string deviceId, bool nvrChannelMeant,
                                                                       int revision, std::optional<int> channel) {
  auto self = core::guard(this);
  const auto current = [&] { return self && !closed_ && state().deviceSelectionRevision == revision; };
  if (deviceId.empty() || !current()) co_return false;
  std::vector<int> cells = _mainLivePositionsForSelection(deviceId, channel, nvrChannelMeant, true);
  if (cells.empty()) {
    auto revealing = extensions_.revealSelectedStream(deviceId, channel, nvrChannelMeant, true);
    const bool revealed = co_await std::move(revealing);
    if (!current()) co_return false;
    if (revealed) co_return true;
    cells = _mainLivePositionsForSelection(deviceId, channel, nvrChannelMeant);
    if (cells.empty()) {
      // Held cells only live in the main window; the windows answer for their own.
      auto again = extensions_.revealStream(deviceId, nvrChannelMeant ? channel : std::nullopt);
      const bool shown = co_await std::move(again);
      co_return current() && shown;
    }
  }
  // The main window's own focus: a window's pending focus must not win over it.
  extensions_.cancelPendingStreamFocusRequests();
  const int perPage = std::max(_livePreviewCellsPerPage(), 1);
  const int first = state().currentPage.value() * perPage;
  const auto onPage =
      std::find_if(cells.begin(), cells.end(), [&](int p) { return p >= first && p < first + perPage; });
  const int target = onPage != cells.end() ? *onPage : cells.front();
  auto focusing = _focusMainLivePreviewPosition(target, revision);
  co_await std::move(focusing);
  if (!current()) co_return false;
  setLiveSelection(state(), cells);
  KQLog::info("列表选择已显示画面 device=" + deviceId + " position=" + std::to_string(target) +
              " page=" + std::to_string(state().currentPage.value()));
  co_return true;
}

void LiveListSelection::_revealCreatedLivePreviewIfSelected(const std::string& deviceId, int channel) {
  std::string selectedId;
  if (auto* list = core::tryFind<widgets::AppDeviceLogic>()) {
    if (const auto& model = list->state().deviceModel.value()) selectedId = model->id;
  } else if (const auto& entry = state().deviceModel.value()) {
    selectedId = entry->ownDevice().id;
  }
  if (selectedId != deviceId) return;
  auto entry = devices_.getDModelById(deviceId);
  if (!entry) return;
  const int selectedChannel = entry->isNvr ? state().realNVRCamera.value() : -1;
  if (selectedChannel >= 0 && selectedChannel != channel) return;
  const bool nvrChannelMeant = selectedChannel >= 0 && entry->isNvr;
  core::launch(
      revealLivePreviewForListSelection(deviceId, nvrChannelMeant, state().deviceSelectionRevision,
                                        selectedChannel >= 0 ? std::optional<int>(selectedChannel) : std::nullopt),
      "reveal of a new live texture");
}

QCoro::Task<void> LiveListSelection::_focusMainLivePreviewPosition(int position, int revision) {
  auto self = core::guard(this);
  auto step = [self, position, revision]() -> QCoro::Task<void> {
    return _runListSelectionFocusStep(self, position, revision);
  };
  auto running = _listSelectionMainFocusTail.run(std::move(step));
  co_await std::move(running);
}

QCoro::Task<void> LiveListSelection::_runListSelectionFocusStep(QPointer<LiveListSelection> self, int position,
                                                                int revision) {
  const auto current = [&] { return self && !self->closed_ && self->state().deviceSelectionRevision == revision; };
  if (!isMainPosition(position) || !current()) co_return;
  try {
    auto turning = self->_turnToPageOfPosition(position);
    co_await std::move(turning);
  } catch (const std::exception& error) {
    // A C++ exception carries no stack trace: the line ends after the error.
    KQLog::warn("列表选择切换主窗口分页失败 position=" + std::to_string(position) + ": " + error.what() + "\n");
    co_return;
  }
  if (current()) self->state().selectedTextureIndex.set(position);
}

QCoro::Task<void> LiveListSelection::_turnToPageOfPosition(int position) {
  const int page = position / std::max(_livePreviewCellsPerPage(), 1);
  if (page == state().currentPage.value()) co_return;
  const LayoutMode layout = state().currentLayoutMode.value();
  auto turning = paging_.turnToPage(page, layout);
  co_await std::move(turning);
}

QCoro::Task<bool> LiveListSelection::_focusLivePreviewTexture(std::string deviceId, std::optional<int> channel) {
  auto self = core::guard(this);
  std::optional<int> texture;
  for (int look = 0; look < kTextureLooks; ++look) {
    texture = state().cells.findLiveTextureId(deviceId, channel);
    if (texture) break;
    auto pausing = core::sleepFor(kTextureLookPause);
    co_await std::move(pausing);
    CORE_GUARD_OR_RETURN(self, false);
    if (closed_) co_return false;
  }
  if (!texture) co_return false;
  int position = -1;
  if (state().videoLayoutManager) {
    position = static_cast<int>(state().videoLayoutManager->getIndexByTextureId(*texture));
  } else {
    const auto& textures = state().textureIds.value();
    const auto cell = std::find(textures.begin(), textures.end(), *texture);
    if (cell != textures.end()) position = static_cast<int>(cell - textures.begin());
  }
  if (position < 0) co_return false;
  auto turning = _turnToPageOfPosition(position);
  co_await std::move(turning);
  CORE_GUARD_OR_RETURN(self, false);
  if (closed_) co_return false;
  state().selectedTextureIndex.set(position);
  setLiveSelection(state(), {position});
  co_return true;
}

}  // namespace pages
