// The device list's selection on the live page: the cells that show the selected
// device or NVR channel become the selection, and when they are not on the visible page
// the grid turns to the page that shows them. A selection revision guards every wait:
// work started for an older selection ends without effect.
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
#include "pages/app_video_preview/app_video_preview_logic.h"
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
  auto control = AppVideoPreviewLogic::sync().getVideoControlState(kLivePlayType, texture);
  if (!control || control->did.value() != QString::fromStdString(deviceId)) return false;
  return !channel || control->channel.value() == *channel;
}

std::vector<int64_t> liveTexturesOf(const std::string& deviceId) {
  const auto* list = AppVideoPreviewLogic::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  return list ? *list : std::vector<int64_t>{};
}

// Replaces the live page's selected cells (entry 0 of the sync service's selection).
void setLiveSelection(AppVideoPreviewState& state, const std::vector<int>& positions) {
  AppVideoPreviewLogic::sync().selectedVideoIndex.update(
      [&](auto& map) { map[kLivePlayType] = std::vector<int64_t>(positions.begin(), positions.end()); });
  state.selectedItems.set(positions);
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

int AppVideoPreviewLogic::_livePreviewCellsPerPage() const {
  if (state().videoLayoutManager) return state().videoLayoutManager->getVideosPerPage();
  return _currentLayoutCellCount();
}

void AppVideoPreviewLogic::syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row,
                                           bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) {
  if (!device) return;
  const std::string deviceId = device->id;
  if (invalidatePendingSelection) ++state().deviceSelectionRevision;
  cancelPtzKeyboardControl();
  services_.extensions->contexts().syncSelectedStreams(deviceId, false);
  selectListRow(row, device);
  state().deviceModel.set(services_.devices->getDModelById(deviceId));

  std::vector<int> selection;
  const auto& textures = state().textureIds.value();
  for (int64_t texture : liveTexturesOf(deviceId)) {
    if (texture <= 0) continue;
    const auto cell = std::find(textures.begin(), textures.end(), static_cast<int>(texture));
    if (cell != textures.end()) selection.push_back(static_cast<int>(cell - textures.begin()));
  }
  const PackedInt32Dynamic positions = state().cells.positionsOf(deviceId);
  for (int channel = 0; channel < positions.length(); ++channel) {
    const int position = positions.at(channel);
    if (state().cells.isRetainedMainPreviewPosition(deviceId, channel, position) &&
        std::find(selection.begin(), selection.end(), position) == selection.end()) {
      selection.push_back(position);
    }
  }
  setLiveSelection(state(), selection);
  if (selection.empty()) return;
  const bool preferred = preferredGlobalIndex &&
                         std::find(selection.begin(), selection.end(), *preferredGlobalIndex) != selection.end();
  state().selectedTextureIndex.set(preferred ? *preferredGlobalIndex : selection.front());
}

void AppVideoPreviewLogic::syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                                              bool invalidatePendingSelection,
                                              std::optional<int> preferredGlobalIndex) {
  if (!entry) return;
  const std::string deviceId = entry->ownDevice().id;
  if (invalidatePendingSelection) ++state().deviceSelectionRevision;
  cancelPtzKeyboardControl();
  services_.extensions->contexts().syncSelectedStreams(deviceId, true, channel);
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
  const PackedInt32Dynamic positions = state().cells.positionsOf(deviceId);
  if (channel >= 0 && channel < positions.length()) {
    const int position = positions.at(channel);
    if (state().cells.isRetainedMainPreviewPosition(deviceId, channel, position) &&
        std::find(selection.begin(), selection.end(), position) == selection.end()) {
      selection.push_back(position);
    }
  }
  setLiveSelection(state(), selection);
  if (selection.empty()) return;
  const bool preferred = preferredGlobalIndex &&
                         std::find(selection.begin(), selection.end(), *preferredGlobalIndex) != selection.end();
  state().selectedTextureIndex.set(preferred ? *preferredGlobalIndex : selection.front());
}

std::vector<int> AppVideoPreviewLogic::_mainLivePositionsForSelection(const std::string& deviceId,
                                                                      std::optional<int> channel, bool nvrChannelMeant,
                                                                      bool activeTextureOnly) const {
  const std::optional<int> wanted = nvrChannelMeant ? channel : std::nullopt;
  const auto names = [&](const std::string& device, int ch) { return device == deviceId && (!wanted || ch == *wanted); };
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
    if (const auto* owner = allocator_.pendingOwnerAt(position); !held && owner) held = names(owner->deviceId, owner->channel);
    if (held) positions.push_back(position);
  }
  return positions;
}

QCoro::Task<bool> AppVideoPreviewLogic::revealLivePreviewForListSelection(std::string deviceId, bool nvrChannelMeant,
                                                                         int revision, std::optional<int> channel) {
  auto self = core::guard(this);
  const auto current = [&] { return self && !closed_ && state().deviceSelectionRevision == revision; };
  if (deviceId.empty() || !current()) co_return false;
  std::vector<int> cells = _mainLivePositionsForSelection(deviceId, channel, nvrChannelMeant, true);
  if (cells.empty()) {
    auto revealing = services_.extensions->revealStream(deviceId, nvrChannelMeant ? channel : std::nullopt);
    const bool revealed = co_await std::move(revealing);
    if (!current()) co_return false;
    if (revealed) co_return true;
    cells = _mainLivePositionsForSelection(deviceId, channel, nvrChannelMeant);
    if (cells.empty()) {
      // Held cells only live in the main window; the windows answer for their own.
      auto again = services_.extensions->revealStream(deviceId, nvrChannelMeant ? channel : std::nullopt);
      const bool shown = co_await std::move(again);
      co_return current() && shown;
    }
  }
  const int perPage = std::max(_livePreviewCellsPerPage(), 1);
  const int first = state().currentPage.value() * perPage;
  const auto onPage = std::find_if(cells.begin(), cells.end(), [&](int p) { return p >= first && p < first + perPage; });
  const int target = onPage != cells.end() ? *onPage : cells.front();
  auto focusing = _focusMainLivePreviewPosition(target, revision);
  co_await std::move(focusing);
  if (!current()) co_return false;
  setLiveSelection(state(), cells);
  co_return true;
}

void AppVideoPreviewLogic::_revealCreatedLivePreviewIfSelected(const std::string& deviceId, int channel) {
  std::string selectedId;
  if (auto* list = core::tryFind<widgets::AppDeviceLogic>()) {
    if (const auto& model = list->state().deviceModel.value()) selectedId = model->id;
  } else if (const auto& entry = state().deviceModel.value()) {
    selectedId = entry->ownDevice().id;
  }
  if (selectedId != deviceId) return;
  auto entry = services_.devices->getDModelById(deviceId);
  if (!entry) return;
  const int selectedChannel = entry->isNvr ? state().realNVRCamera.value() : -1;
  if (selectedChannel >= 0 && selectedChannel != channel) return;
  const bool nvrChannelMeant = selectedChannel >= 0 && entry->isNvr;
  core::launch(revealLivePreviewForListSelection(deviceId, nvrChannelMeant, state().deviceSelectionRevision,
                                                 selectedChannel >= 0 ? std::optional<int>(selectedChannel) : std::nullopt),
               "reveal of a new live texture");
}

QCoro::Task<void> AppVideoPreviewLogic::_focusMainLivePreviewPosition(int position, int revision) {
  auto self = core::guard(this);
  auto step = [self, position, revision]() -> QCoro::Task<void> {
    return _runListSelectionFocusStep(self, position, revision);
  };
  auto running = _listSelectionMainFocusTail.run(std::move(step));
  co_await std::move(running);
}

QCoro::Task<void> AppVideoPreviewLogic::_runListSelectionFocusStep(QPointer<AppVideoPreviewLogic> self, int position, int revision) {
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

QCoro::Task<void> AppVideoPreviewLogic::_turnToPageOfPosition(int position) {
  const int page = position / std::max(_livePreviewCellsPerPage(), 1);
  if (page == state().currentPage.value()) co_return;
  const LayoutMode layout = state().currentLayoutMode.value();
  auto turning = turnLivePage ? turnLivePage(page, layout) : updatePlayerPage(page, layout);
  co_await std::move(turning);
}

QCoro::Task<bool> AppVideoPreviewLogic::_focusLivePreviewTexture(std::string deviceId, std::optional<int> channel) {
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
