// Starting and stopping the live view of a camera.
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/control/video_command.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_pending_hold.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "platform/user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
using widgets::kLivePlayType;

// The references are kept, so everything in `needs` must outlive this object. `settingsBox` is a
// pointer and may be null, in which case no saved positions are read.
LiveCameraPlay::LiveCameraPlay(LiveCameraPlayNeeds needs)
    : state_(needs.state),
      player_(needs.player),
      devices_(needs.devices),
      extensions_(needs.extensions),
      sources_(needs.sources),
      saved_(needs.saved),
      allocator_(needs.allocator),
      settingsBox_(needs.settingsBox),
      timeLimit_(needs.timeLimit),
      reconnect_(needs.reconnect),
      ptzTargets_(needs.ptzTargets),
      recording_(needs.recording),
      page_(needs.page) {}

void LiveCameraPlay::loadSavedPreviewPositions(const std::string& deviceId) {
  auto user = platform::UserManager::getInstance().currentUser();
  // The subscript creates an empty entry for the device even when nothing is loaded afterwards.
  PackedInt32Dynamic& positions = state().previewPos[deviceId];
  // A list that already has entries is kept, so positions held in memory win over the stored ones.
  // An empty list is looked up again at the next call.
  if (positions.length() != 0 || !user || !settingsBox_) return;
  try {
    positions.load(*settingsBox_, savedLivePositionKey(user->id, deviceId));
  } catch (const std::invalid_argument& error) {
    // The failed load has left the list empty, so the live start carries on without saved
    // positions.
    KQLog::warn("saved live positions of " + deviceId + " unreadable: " + error.what());
  }
}

// Looks the device up again at each call instead of taking a session from the caller. Gives false
// when the device, its session or its video command layer is missing.
QCoro::Task<bool> LiveCameraPlay::stopStreamOf(std::string deviceId) {
  auto entry = listedLiveDevice(deviceId);
  auto session = entry ? entry->device() : nullptr;
  auto* video = session ? session->layer<device::VideoCommand>() : nullptr;
  if (!video) co_return false;
  auto stopping = video->stopStream();
  co_return co_await std::move(stopping);
}

// Takes a camera from the capacity check through the stream command to the native player. True
// means that the player accepted the stream or that the capacity check routed the device
// elsewhere. Once the stream command has succeeded, an exit that gives up because of suppression,
// missing cells or a refusal by the player first stops the stream again.
QCoro::Task<bool> LiveCameraPlay::startLivePlay(std::string deviceId, LiveStartOptions options) {
  // This part may be destroyed during any await, so the guard is tested after each one before a
  // member is touched.
  auto self = core::guard(this);
  auto& extensions = extensions_;
  if (options.automaticReconnect && extensions.isAutomaticReconnectSuppressed(deviceId)) {
    KQLog::info("跳过手动关闭扩展窗口后的直播自动重连 device=" + deviceId);
    co_return false;
  }
  // A manual start drops the remembered reconnect and lifts the suppression. An automatic one must
  // do neither, or it would cancel the very block tested above.
  if (!options.automaticReconnect) {
    reconnect_.forgetReconnect(deviceId);
    extensions.allowExtensionWindowForManualPreview(deviceId);
  }
  auto starting = page_.waitForPlayerStart();
  if (!co_await std::move(starting)) co_return false;
  CORE_GUARD_OR_RETURN(self, false);
  auto entry = listedLiveDevice(deviceId);
  if (!entry) co_return false;
  auto session = entry->device();
  auto cleaning = timeLimit_._awaitTimedOutCleanupBeforeReplay(deviceId);
  const bool clean = co_await std::move(cleaning);
  CORE_GUARD_OR_RETURN(self, false);
  if (!clean) co_return false;
  auto refreshing = saved_.refreshSnapshot();
  co_await std::move(refreshing);
  CORE_GUARD_OR_RETURN(self, false);

  // Declared outside the block so that a hold lasts until the coroutine ends, through the stream
  // command and the player's start, and not just until the capacity check is over.
  std::optional<PendingMainHold> hold;
  if (options.checkCapacity) {
    auto resolving = allocator_.resolveNormalLiveCapacity(deviceId, options.allowExtensionWindow,
                                                          options.allowedSavedConflictPositions,
                                                          options.automaticReconnect, options.fixedChannelPositions);
    const LivePreviewCapacityResult capacity = co_await std::move(resolving);
    CORE_GUARD_OR_RETURN(self, false);
    // Taken before the decision is examined, so the two early returns below also end the hold.
    if (capacity.reservedMainPositions) hold.emplace(this, allocator_, deviceId);
    // A routed device counts as started, although no stream command is sent from here.
    if (capacity.decision == LivePreviewCapacityDecision::routed) co_return true;
    if (capacity.decision == LivePreviewCapacityDecision::rejected) co_return false;
  }
  timeLimit_.forgetTimedOutStop(deviceId);
  timeLimit_.startTimedTimer();

  LiveResolutionChoice choice = LiveResolutionChoice::automatic;
  if (const auto* stored = state().deviceIdToVideoResolution.value().count(deviceId)
                               ? &state().deviceIdToVideoResolution.value().at(deviceId)
                               : nullptr) {
    choice = *stored;
  } else {
    // A device without a stored choice is entered as automatic, so the map has an entry for it
    // from now on.
    state().deviceIdToVideoResolution.update([&](auto& map) { map[deviceId] = LiveResolutionChoice::automatic; });
  }
  // Only the local variable receives the resolved quality. The map keeps automatic, so the next
  // start resolves it again for the layout in use by then.
  if (choice == LiveResolutionChoice::automatic) choice = getAutoResolution(state().currentLayoutMode.value());
  const device::VideoResolution resolution = commandResolution(choice);
  state().deviceIdToResolution.update([&](auto& map) { map[deviceId] = resolution; });
  auto* video = session ? session->layer<device::VideoCommand>() : nullptr;
  bool streaming = false;
  // Without a video layer `streaming` stays false and the start ends at the handle test below.
  if (video) {
    auto starting = video->startStream(resolution);
    streaming = co_await std::move(starting);
    CORE_GUARD_OR_RETURN(self, false);
  }
  // Asked a second time because the suppression may have been set during the awaits since the
  // first test. By now the stream may be running, so it has to be stopped as well.
  if (options.automaticReconnect && extensions.isAutomaticReconnectSuppressed(deviceId)) {
    auto stopping = stopStreamOf(deviceId);
    (void)co_await std::move(stopping);
    co_return false;
  }
  // The player needs a handle of at least 1; a missing, zero or negative one ends the start.
  const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
  if (!streaming || !handle || *handle < 1) co_return false;

  loadSavedPreviewPositions(deviceId);

  auto& contexts = extensions.contexts();
  // The device comes back to a main cell it has kept, so the stream owners still registered for it
  // are released first, and their textures and positions are cleared before the player gets new
  // ones.
  if (state().cells.hasRetainedMainPreviewPosition(deviceId)) {
    const std::map<int, int> released = contexts.releaseNormalStreamOwnersForDevice(deviceId);
    if (!released.empty()) {
      std::set<int> textures;
      std::vector<int> releasedPositions;
      for (const auto& [position, texture] : released) {
        releasedPositions.push_back(position);
        // Textures count by magnitude, and 0, 1 and -1 are skipped. Released pairs 0:5, 1:-5 and
        // 2:-1 give the texture set {5}, while all three positions are still reset below.
        if (std::abs(texture) > 1) textures.insert(std::abs(texture));
      }
      auto& sync = LivePageSources::sync();
      sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
        // Only entries whose texture was released become -1; the device's other channels keep
        // theirs.
        for (auto& value : map[deviceId]) {
          if (textures.contains(static_cast<int>(std::llabs(value)))) value = -1;
        }
      });
      std::string positionText, textureText;
      for (int position : releasedPositions)
        positionText += (positionText.empty() ? "" : ",") + std::to_string(position);
      for (int texture : textures) {
        sync.removeVideoMapping(texture, kLivePlayType);
        textureText += (textureText.empty() ? "" : ",") + std::to_string(texture);
      }
      KQLog::info("主窗口复用断流格并释放扩展残留 device=" + deviceId + " positions=" + positionText +
                  " textures=" + textureText);
      auto resetting = resetLivePreviewPositions(player(), releasedPositions);
      co_await std::move(resetting);
      CORE_GUARD_OR_RETURN(self, false);
    }
  }

  // Main cells are prepared only for a device without a registered stream owner. When that fails,
  // the stream has no cell to go to and is withdrawn.
  if (!contexts.hasStreamOwner(deviceId)) {
    const int channels = sources_.liveChannelCount(deviceId);
    if (!allocator_.prepareNormalMainPreviewPositions(deviceId, channels, options.allowedSavedConflictPositions,
                                                      options.fixedChannelPositions)) {
      auto stopping = stopStreamOf(deviceId);
      (void)co_await std::move(stopping);
      co_return false;
    }
  }
  auto preparing = timeLimit_._prepareTimedOutDeviceReplay(deviceId);
  co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self, false);
  // Read after the preparation steps, which may still change the cells. The copy then stays the
  // same through the awaits that follow and is what the player receives.
  const std::vector<int> cellPositions = state().cells.buildLivePreviewPositions(deviceId);
  // Each start that gets this far sets the device's time back to its full value in
  // `simSupportVideoTime`. A device without an entry there keeps what it has.
  if (auto allowance = state().simSupportVideoTime.find(deviceId); allowance != state().simSupportVideoTime.end()) {
    state().simTimedTimes[deviceId] = allowance->second;
  }
  auto resuming = player().setPause(*handle, 0, false, -1);
  (void)co_await std::move(resuming);
  CORE_GUARD_OR_RETURN(self, false);
  auto releasing = timeLimit_._resetTimedOutPreviewPositions(deviceId);
  co_await std::move(releasing);
  CORE_GUARD_OR_RETURN(self, false);

  auto playing = player().livePlay(*handle, std::vector<int64_t>(cellPositions.begin(), cellPositions.end()));
  const bool accepted = player_binding::isTrue(co_await std::move(playing));
  CORE_GUARD_OR_RETURN(self, false);
  if (!accepted) {
    // The device would keep sending a stream nobody shows.
    KQLog::file("id:" + deviceId + " livePlay refused, stream withdrawn", "PLAY");
    auto stopping = stopStreamOf(deviceId);
    (void)co_await std::move(stopping);
    co_return false;
  }
  // Registered only after the player has accepted, so a refused start adds no reconnect tasks.
  reconnect_._registerLiveReconnectTasks(devices_.getDModelById(deviceId));
  co_return true;
}

// With `onlyStopCgi` the stream is stopped, but the remembered reconnect and the native player are
// left alone. A `quitCode` of -1 skips the clearing of timed-out and disconnected cells; otherwise
// the code is handed to the player when it quits.
QCoro::Task<void> LiveCameraPlay::stopLivePlay(std::string deviceId, bool onlyStopCgi, int quitCode) {
  auto self = core::guard(this);
  if (!onlyStopCgi) reconnect_.forgetReconnect(deviceId);
  ptzTargets_.cancelForDevice(deviceId);
  // Releasing the owners removes their registration, so the textures are noted now for the final
  // clearing.
  const std::map<int, int> released = extensions_.contexts().releaseNormalStreamOwnersForDevice(deviceId);
  std::vector<int> releasedTextures;
  for (const auto& [position, texture] : released) releasedTextures.push_back(texture);
  // An exception is kept until the cells have been cleared and is then thrown again, so the caller
  // learns of the failure but no cell stays marked as playing.
  std::exception_ptr failure;
  try {
    if (quitCode != -1) {
      auto releasing = timeLimit_._resetTimedOutPreviewPositions(deviceId);
      co_await std::move(releasing);
      timeLimit_._clearTimedOutSlotsForDevice(deviceId);
      state().cells.clearDisconnectedMainSlotsForDevice(deviceId);
      timeLimit_.forgetTimedOutStop(deviceId);
    }
    auto wrapper = devices_.getDModelById(deviceId);
    auto model = wrapper ? wrapper->device() : nullptr;
    // The id held by the model is preferred; the id passed in serves when there is no model.
    auto entry = listedLiveDevice(model ? model->id : deviceId);
    if (entry) {
      // The recording is switched off first, while its stream has not yet been told to stop.
      auto recording = recording_.switchLiveRecord(deviceId, false);
      (void)co_await std::move(recording);
      CORE_GUARD_OR_RETURN(self);
      auto session = entry->device();
      const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
      std::optional<QCoro::Task<player_binding::PlayerReply>> quitting;
      if (!onlyStopCgi && handle && *handle >= 1) {
        // Both restart tasks are removed before the player quits, so a connection change caused by
        // the stop does not find them registered.
        if (wrapper) {
          (void)wrapper->removeTaskById("restartLivePlay_" + deviceId, model::TaskType::connected);
          (void)wrapper->removeTaskById("restartLivePlay_" + deviceId, model::TaskType::disconnected);
        }
        // A QCoro task starts running when it is called, so the player's quit is under way while
        // the stream is being stopped. The optional keeps the task until it is awaited afterwards.
        quitting.emplace(player().quitLivePlay(*handle, quitCode));
      }
      auto stopping = stopStreamOf(deviceId);
      (void)co_await std::move(stopping);
      if (quitting) (void)co_await std::move(*quitting);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The catch can be reached after an await during which this part was destroyed, so the guard is
  // tested again.
  if (self) _clearStoppedNormalDevicePlayingState(deviceId, releasedTextures);
  if (failure) std::rethrow_exception(failure);
}

// Ten devices are stopped in groups of 4, 4 and 2. A group's tasks start as they are created and
// are then awaited in order, and the next group waits until all of them are done.
QCoro::Task<void> LiveCameraPlay::_stopAllLivePlayDevices(
    std::vector<std::shared_ptr<model::DeviceDesktop>> devices) {
  auto self = core::guard(this);
  constexpr size_t kGroup = 4;
  for (size_t first = 0; first < devices.size(); first += kGroup) {
    std::vector<QCoro::Task<void>> group;
    // Runs parallel to `group`, so a failed task can be logged with its device's id.
    std::vector<std::string> ids;
    for (size_t i = first; i < std::min(devices.size(), first + kGroup); ++i) {
      auto model = devices[i]->device();
      const std::string deviceId = model ? model->id : std::string();
      auto entry = listedLiveDevice(deviceId);
      ids.push_back(deviceId);
      if (entry && entry->type() == "NVR") {
        group.push_back(page_.switchNvrPlayAll(devices[i], false));
      } else {
        group.push_back(stopLivePlay(deviceId));
      }
    }
    for (size_t k = 0; k < group.size(); ++k) {
      // Each task has its own try, so one failure does not keep the rest of the group from being
      // awaited.
      try {
        co_await std::move(group[k]);
      } catch (const std::exception& error) {
        KQLog::error("停止全部直播失败 device=" + ids[k] + ": " + error.what() + "\n");
      }
    }
    CORE_GUARD_OR_RETURN(self);
  }
}

// Gathers every texture the device was using, then removes them from the cells, the selection and
// the video mappings. The set must be complete before the cells are searched.
void LiveCameraPlay::_clearStoppedNormalDevicePlayingState(const std::string& deviceId,
                                                                 const std::vector<int>& releasedTextures) {
  auto& sync = LivePageSources::sync();
  std::set<int> stopped;
  auto addStopped = [&](int64_t value) {
    const auto magnitude = static_cast<int>(std::llabs(value));
    // Textures are stored by magnitude, so 7 and -7 are one entry; 0 and -1 are left out.
    if (value != 0 && value != -1) stopped.insert(magnitude);
  };
  for (int texture : releasedTextures) addStopped(texture);
  sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
    auto found = map.find(deviceId);
    if (found == map.end()) return;
    for (auto& value : found->second) {
      // The value is recorded before it is overwritten, since the cell search below needs it.
      addStopped(value);
      value = -1;
    }
  });
  state().textureIds.update([&](std::vector<int>& ids) {
    for (size_t position = 0; position < ids.size(); ++position) {
      // With {7} stopped, the cells [3, -7, 7] become [3, -1, -1], and positions 1 and 2 leave the
      // selection. `selectedItems` holds cell positions, not textures.
      if (!stopped.contains(std::abs(ids[position]))) continue;
      ids[position] = -1;
      state().selectedItems.update([&](std::vector<int>& selected) {
        auto at = std::find(selected.begin(), selected.end(), static_cast<int>(position));
        if (at != selected.end()) selected.erase(at);
      });
    }
  });
  for (int texture : stopped) {
    // The control state is fetched and its recording timer cancelled before the texture's mapping
    // is removed.
    if (auto control = sync.getVideoControlState(kLivePlayType, texture)) control->recordLiveTimer.cancel();
    sync.removeVideoMapping(texture, kLivePlayType);
  }
  state().isPlayings[deviceId] = false;
  // These two updates change no value themselves. They come after the mappings and `isPlayings`
  // have been written, so anything they set off finds the finished state.
  sync.deviceIdToVideoMapLivePlay.update([](auto&) {});
  sync.liveVideoControlStates.update([](auto&) {});
  extensions_.scheduleStateSync();
}

}  // namespace pages
