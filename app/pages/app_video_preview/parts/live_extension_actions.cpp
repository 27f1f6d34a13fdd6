// The actions an extension window sends the main window's live page: each checks its
// data, runs on the page's parts and answers {"success": ...} (with "error" where the
// window is told why).
#include <limits>
#include <set>

#include "core/coro.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_lift_logic.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/live_extension_main.h"
#include "pages/app_video_preview/parts/live_page_share.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace live_extension_actions {

using Json = nlohmann::json;

constexpr int kLiveMode = 0;
constexpr int kDirections = 5;

Json failure() { return Json{{"success", false}}; }
Json failure(const std::string& error) { return Json{{"success", false}, {"error", error}}; }
Json success(bool value = true) { return Json{{"success", value}}; }

// A whole number of the data that fits an int (a fractional number is not one).
std::optional<int> integerOf(const Json& data, const char* key) {
  const auto found = data.find(key);
  if (found == data.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned()) {
    const auto value = found->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  const auto value = found->get<int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> booleanOf(const Json& data, const char* key) {
  const auto found = data.find(key);
  if (found == data.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<double> numberOf(const Json& data, const char* key) {
  const auto found = data.find(key);
  if (found == data.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

bool isLocalIndex(int index) { return index >= 0 && index < LiveExtensionWindowContext::kCapacity; }


// The cell actions that take a texture and a switch: started, answered at once.
using SwitchHandler = QCoro::Task<bool> (TheLiftLogic::*)(int64_t, bool);
struct SwitchAction {
  const char* name;
  const char* field;
  SwitchHandler handler;
};
constexpr SwitchAction kSwitchActions[] = {
    {"playPause", "isPlaying", &TheLiftLogic::handlePlayPause},
    {"listen", "isListening", &TheLiftLogic::handleAudioListen},
    {"talk", "isTalking", &TheLiftLogic::handleAudioTalk},
    {"record", "isRecording", &TheLiftLogic::handleRecording},
};

// The volume actions: awaited, answered with the page's result.
using VolumeHandler = QCoro::Task<bool> (TheLiftLogic::*)(int64_t, int);
struct VolumeAction {
  const char* name;
  VolumeHandler handler;
};
constexpr VolumeAction kVolumeActions[] = {
    {"audioVolume", &TheLiftLogic::handleAudioVolumeChange},
    {"audioInputVolume", &TheLiftLogic::handleAudioInputVolumeChange},
};

// Actions whose operations the live page does not have (yet, or in this page's set-up).
const std::set<std::string> kUnavailableActions{"dropPreview", "stopAll", "savePositions", "createPageShare"};

}  // namespace live_extension_actions

using namespace live_extension_actions;

QCoro::Task<Json> LiveExtensionMain::executeLiveExtensionAction(LiveExtensionWindowContext& context,
                                                                 std::string action, Json data) {
  const auto alive = alive_;
  if (!data.is_object()) data = Json::object();
  if (action != "select") {
    const auto texture = data.find("textureId");
    if (texture != data.end() && texture->is_number_integer()) {
      const auto id = integerOf(data, "textureId");
      if (!id || !context.containsTexture(*id)) co_return failure("texture does not belong to this window");
    }
  }

  if (action == "select") {
    const auto index = integerOf(data, "localIndex");
    if (!index) co_return failure();
    co_return _selectLiveExtensionCell(context, *index, integerOf(data, "textureId"));
  }
  if (action == "retryReconnect") {
    // A reconnecting cell of an open window: its device's next attempt runs at once.
    const auto index = integerOf(data, "localIndex");
    if (!index || *index < 0 || *index >= context.capacity() || context.closing) co_return failure();
    const int position = context.basePosition() + static_cast<int>(*index);
    if (!needs_.state.liveReconnectingSlots.value().contains(position)) co_return failure("cell is not reconnecting");
    // Not awaited: the window's commands go on while the attempt runs.
    core::launch(needs_.reconnect.retryLiveReconnectNow(position), "live extension reconnect retry");
    co_return success();
  }
  for (const auto& entry : kSwitchActions) {
    if (action != entry.name) continue;
    const auto texture = integerOf(data, "textureId");
    const auto on = booleanOf(data, entry.field);
    if (!texture || !on) co_return failure();
    core::launch((needs_.lift.*entry.handler)(*texture, *on), std::string("extension window ") + entry.name);
    co_return success();
  }
  for (const auto& entry : kVolumeActions) {
    if (action != entry.name) continue;
    const auto texture = integerOf(data, "textureId");
    const auto percent = integerOf(data, "volumePercent");
    if (!texture || !percent) co_return failure();
    auto changing = (needs_.lift.*entry.handler)(*texture, *percent);
    const bool changed = co_await std::move(changing);
    co_return success(changed);
  }
  if (action == "snapshot") {
    const auto texture = integerOf(data, "textureId");
    if (!texture) co_return failure();
    needs_.recording.snapshoot(*texture);
    co_return success();
  }
  if (action == "resolution") {
    const auto texture = integerOf(data, "textureId");
    const auto resolution = integerOf(data, "resolutionId");
    if (!texture || !resolution) co_return failure();
    core::launch(needs_.resolution.changeResolution(*texture, *resolution), "extension window resolution");
    co_return success();
  }
  if (action == "ptzOverlay") {
    const auto index = integerOf(data, "localIndex");
    const auto direction = integerOf(data, "direction");
    if (!index || !direction || !isLocalIndex(*index) || *direction < 0 || *direction >= kDirections)
      co_return failure("invalid ptz arguments");
    needs_.ptzTargets.handleLiveExtensionPtzOverlayDirection(context, *index, static_cast<DirectionMovement>(*direction));
    co_return success();
  }
  if (action == "swap") {
    auto swapping = _swapLiveExtensionCells(context, std::move(data));
    Json reply = co_await std::move(swapping);
    co_return reply;
  }
  if (action == "viewport" || action == "resetViewport")
    co_return _updateLiveExtensionViewport(context, data, action == "resetViewport");
  if (action == "playAll" || action == "pauseAll") {
    auto pausing = _pauseLiveExtensionWindow(context, action == "pauseAll");
    co_await std::move(pausing);
    if (!*alive) co_return failure();
    co_return success();
  }
  if (action == "dropPreview" && windowDrop_) {
    auto dropping = windowDrop_->_dropLivePreviewToExtensionSlot(context, std::move(data));
    Json reply = co_await std::move(dropping);
    co_return reply;
  }
  if (action == "savePositions" && windowDrop_) {
    auto saving = windowDrop_->_saveLiveExtensionPositions(context);
    co_await std::move(saving);
    if (!*alive) co_return failure();
    co_return success();
  }
  if (action == "stopAll" && windowStop_) {
    auto stopping = windowStop_->stopLiveExtensionWindowStreams(context);
    co_await std::move(stopping);
    if (!*alive) co_return failure();
    co_return success();
  }
  if (action == "createPageShare" && needs_.pageShareActions) {
    auto creating = needs_.pageShareActions->_createLiveExtensionPageShare(context, std::move(data));
    Json reply = co_await std::move(creating);
    if (!*alive) co_return failure();
    co_return reply;
  }
  if (kUnavailableActions.count(action)) co_return failure("action unavailable: " + action);
  co_return failure("unsupported action: " + action);
}

Json LiveExtensionMain::_selectLiveExtensionCell(LiveExtensionWindowContext& context, int localIndex,
                                                 std::optional<int> textureId) {
  if (!isLocalIndex(localIndex)) return failure("invalid local index");
  const int position = context.basePosition() + localIndex;
  const auto owner = context.streamOwnerAt(position);
  if (!owner && (!textureId || !context.containsTexture(*textureId)))
    return failure("cell does not belong to this window");
  const auto control = textureId ? liveControlOf(*textureId) : nullptr;
  const std::string deviceId =
      owner ? owner->deviceId : (control ? control->did.value().toStdString() : std::string());
  const int channel = owner ? owner->channel : (control ? control->channel.value() : -1);
  const bool isNvr = owner ? owner->isNvr : (control ? control->isNvr : false);
  if (deviceId.empty()) return failure("video state unavailable");

  const auto entries = needs_.devices.filteredDevices();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    auto model = entry ? entry->device() : nullptr;
    return model && model->id == deviceId;
  });
  if (found == entries.end()) return failure("device is not visible");
  const int listIndex = static_cast<int>(found - entries.begin());
  if ((!(*found)->isNvr && !isNvr) || channel < 0) {
    needs_.selection.syncSelectItems((*found)->device(), listIndex, true, position);
  } else {
    needs_.selection.syncSelectSubItems(*found, listIndex, channel, true, position);
  }
  needs_.state.deviceModel.set(*found);
  needs_.devices.scrollToSelectedDevice(listIndex);

  std::vector<int> selected;
  for (int i = 0; i < LiveExtensionWindowContext::kCapacity; ++i) {
    const auto cellOwner = context.streamOwnerAt(context.basePosition() + i);
    if (cellOwner && cellOwner->deviceId == deviceId && (!isNvr || cellOwner->channel == channel))
      selected.push_back(i);
  }
  if (selected.empty()) selected.push_back(localIndex);
  return Json{{"success", true}, {"selectedLocalIndices", selected}};
}

QCoro::Task<Json> LiveExtensionMain::_swapLiveExtensionCells(LiveExtensionWindowContext& context, Json data) {
  const auto alive = alive_;
  const auto source = integerOf(data, "sourceLocalIndex");
  const auto target = integerOf(data, "targetLocalIndex");
  if (!source || !target || !isLocalIndex(*source) || !isLocalIndex(*target)) co_return failure();
  if (!needs_.player) co_return failure();
  const int base = context.basePosition();
  auto switching = needs_.player->switchPosition(kLiveMode, base + *source, base + *target);
  const bool swapped = player_binding::isTrue(co_await std::move(switching));
  if (!*alive) co_return failure();
  if (!swapped) co_return failure();
  context.swapLocalPositions(*source, *target);
  // The cells' new places become their saved places (written to storage by a save).
  for (const int local : {*source, *target}) {
    const int position = base + local;
    const auto owner = context.streamOwnerAt(position);
    if (!owner) continue;
    auto& positions = needs_.state.previewPos[owner->deviceId];
    if (owner->channel >= 0) positions.setAt(owner->channel, position);
  }
  co_return success();
}

Json LiveExtensionMain::_updateLiveExtensionViewport(const LiveExtensionWindowContext& context, const Json& data,
                                                     bool reset) {
  const auto index = integerOf(data, "localIndex");
  const auto layout = integerOf(data, "layoutType");
  if (!index || !layout || !isLocalIndex(*index)) return failure();
  const int position = context.basePosition() + *index;
  if (reset) return success(needs_.player && needs_.player->resetSceneItemViewportTransform(kLiveMode, *layout, position));
  const auto scale = numberOf(data, "scale");
  const auto offsetX = numberOf(data, "offsetX");
  const auto offsetY = numberOf(data, "offsetY");
  if (!scale || !offsetX || !offsetY) return failure();
  return success(needs_.player &&
                 needs_.player->setSceneItemViewportTransform(kLiveMode, *layout, position, *scale, *offsetX, *offsetY));
}

QCoro::Task<void> LiveExtensionMain::_pauseLiveExtensionWindow(LiveExtensionWindowContext& context, bool pause) {
  const auto alive = alive_;
  // Taken first: the context may change while a pause is on its way.
  const auto textures = context.textureIds();
  std::set<std::string> seen;
  for (const int texture : textures) {
    const auto control = liveControlOf(texture);
    if (!control) continue;
    const std::string deviceId = control->did.value().toStdString();
    const int channel = control->channel.value();
    if (!seen.insert(deviceId + ":" + std::to_string(channel)).second) continue;
    auto switching = needs_.reconnect.switchPause(deviceId, pause, channel);
    (void)co_await std::move(switching);
    if (!*alive) co_return;
  }
}

}  // namespace pages
