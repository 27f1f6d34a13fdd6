/*
 * Stops what an extension window plays and keeps the shared texture lists, preview positions and
 * playing flags in step with it. A window's stop first cancels pending automatic starts, collects
 * streams from owners and textures, clears the page's state, and only then awaits the player's
 * stops. Separate methods handle a single texture that was replaced or lost and the overlay of a
 * detached texture. A negative id stands for a broken texture, so lookups that must match either
 * form use the absolute value.
 */
#include "pages/app_video_preview/parts/live_extension_window_stop.h"

#include <algorithm>
#include <cstdlib>

#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/services/play_types.h"

namespace pages {

namespace live_extension_window_stop {

// Control states are looked up by positive id, so callers strip the sign first; -1 and 0 find
// nothing.
std::shared_ptr<player_binding::VideoControlState> controlOf(int64_t texture) {
  if (texture < 1) return nullptr;
  const auto* found = LivePageSources::sync().liveVideoControlStates.find(texture);
  return found ? *found : nullptr;
}

std::string listText(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]";
}

std::string channelsText(const std::set<int>& channels) {
  std::vector<std::string> items;
  for (const int channel : channels) items.push_back(std::to_string(channel));
  return listText(items);
}

// Neither -1 nor 0: a texture or a broken one.
bool namesTexture(int64_t id) { return id != -1 && id != 0; }

}  // namespace live_extension_window_stop

namespace extension_stop = live_extension_window_stop;

void LiveExtensionWindowStop::_cancelAutomaticStartsForStoppedExtension(const LiveExtensionWindowContext& context) {
  const int batch = needs_.ops.advancePlayAllBatch();
  needs_.ops.clearDeferredPlayAllTasks();
  // Each tracked device's reconnect is given up for this window; otherwise one still pending could
  // start a stream the window is about to stop.
  const auto devices = context.trackedDeviceIds();
  for (const auto& device : devices) needs_.ops.forgetReconnect(device, context);
  KQLog::info("停止扩展窗口后台补播任务 window=" + std::to_string(context.windowId()) + " batch=" +
              std::to_string(batch) + " devices=" + extension_stop::listText(std::vector<std::string>(devices.begin(), devices.end())));
}

// Maps each channel of the device to the cell that still shows it elsewhere. With textures 5 and
// 7, 7 in this window and 5 in main cell 3, only channel 0 remains, at position 3.
void LiveExtensionWindowStop::_rebuildPreviewPositionsWithoutWindow(const std::string& deviceId,
                                                                    const LiveExtensionWindowContext& context) {
  PackedInt32Dynamic rebuilt;
  const auto* list = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  const std::vector<int64_t> textures = list ? *list : std::vector<int64_t>{};
  const auto& main = needs_.state.textureIds.value();
  for (size_t index = 0; index < textures.size(); ++index) {
    const int64_t texture = textures[index];
    // Skips empty and broken entries, and whatever this window shows or owns.
    if (texture <= 0 || context.containsTexture(int(texture)) || context.ownsStream(deviceId, int(index))) continue;
    // The main window is searched first; its cell index is the global position. Only then are the
    // extension windows asked.
    const auto inMain = std::find(main.begin(), main.end(), texture);
    const int position = inMain != main.end() ? int(inMain - main.begin())
                                              : needs_.extensions.contexts().positionForTexture(int(texture));
    if (position >= 0) rebuilt.setAt(int(index), position);
  }
  // Replaces the whole entry, so channels that found no cell lose their old position.
  needs_.state.previewPos[deviceId] = std::move(rebuilt);
}

// Works in two passes: first by the window's textures, then by its recorded owners, which also
// covers streams whose texture the window does not hold. The channels touched in either pass are
// collected, so flags and masks are recomputed only for devices that changed.
void LiveExtensionWindowStop::_clearLiveExtensionWindowPlayingState(const LiveExtensionWindowContext& context,
                                                                    const std::vector<LiveExtensionStreamOwner>& owners,
                                                                    const std::set<int>& windowTextures) {
  auto& sync = LivePageSources::sync();
  std::map<std::string, std::set<int>> changed;
  const int base = context.basePosition();
  const auto& main = needs_.state.textureIds.value();
  sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
    for (auto& [device, list] : map)
      for (size_t i = 0; i < list.size(); ++i)
        if (extension_stop::namesTexture(list[i]) && windowTextures.count(int(std::llabs(list[i])))) {
          list[i] = -1;
          changed[device].insert(int(i));
        }
    for (const auto& owner : owners) {
      if (owner.deviceId.empty() || owner.channel < 0) continue;
      const auto found = map.find(owner.deviceId);
      // There is no list entry to clear, but the channel still counts as changed, so its bit in
      // the NVR's live mask is cleared below.
      if (found == map.end() || owner.channel >= int(found->second.size())) {
        changed[owner.deviceId].insert(owner.channel);
        continue;
      }
      int64_t& entry = found->second[size_t(owner.channel)];
      const int texture = int(std::llabs(entry));
      const bool shownInMain = texture >= 1 && std::any_of(main.begin(), main.end(), [texture](int cell) {
                                 return cell == texture || cell == -texture;
                               });
      const int elsewhere = needs_.extensions.contexts().positionForTexture(texture);
      // A position inside this window's own range does not count as elsewhere: with base 128 and
      // 64 cells, 128 to 191 are its own.
      const bool shownElsewhere = elsewhere >= 0 && (elsewhere < base || elsewhere >= base + LiveExtensionWindowContext::kCapacity);
      // An owned stream is cleared when its texture is this window's or no other window shows it;
      // one still visible elsewhere keeps its entry.
      if (windowTextures.count(texture) || (!shownInMain && !shownElsewhere)) {
        entry = -1;
        changed[owner.deviceId].insert(owner.channel);
      }
    }
  });
  for (const auto& [device, channels] : changed) {
    const auto* list = sync.deviceIdToVideoMapLivePlay.find(device);
    // Only positive ids count as playing, so a device left with empty or broken entries turns
    // false.
    needs_.state.isPlayings[device] = list && std::any_of(list->begin(), list->end(), [](int64_t id) { return id > 0; });
    const auto desktop = needs_.ops.desktopOf(device);
    if (!desktop || !desktop->isNvr) continue;
    for (const int channel : channels)
      if (channel >= 0) desktop->livePlayMaskNvr.clearBit(channel);
    const uint64_t playable = needs_.ops.playableNvrMask(*desktop);
    const auto mask = static_cast<uint64_t>(desktop->livePlayMaskNvr.value());
    // Play-all holds only while each playable channel is live: playable 0b0111 with mask 0b0101
    // gives false, with 0b1111 true. With no playable channel it is false, although the mask
    // comparison alone would pass.
    desktop->liveNvrPlayAll.set(playable != 0 && (playable & mask) == playable);
  }
  sync.deviceIdToVideoMapLivePlay.update([](auto&) {});
}

QCoro::Task<void> LiveExtensionWindowStop::stopLiveExtensionWindowStreams(LiveExtensionWindowContext& context) {
  const auto alive = alive_;
  // Comes before the first wait, so no pending automatic start can bring a stream back while the
  // others are being stopped.
  _cancelAutomaticStartsForStoppedExtension(context);
  // Owners and textures are collected up front, because the steps below clear the state they come
  // from and the waits let other code run.
  const std::vector<LiveExtensionStreamOwner> owners = context.trackedStreams();
  std::set<int> windowTextures;
  for (const int id : context.textureIds())
    if (extension_stop::namesTexture(id)) windowTextures.insert(std::abs(id));

  std::vector<std::string> normal;
  std::map<std::string, std::set<int>> nvr;
  // Keeps each camera once in first-seen order, so a camera with several lens cells is stopped a
  // single time.
  auto addNormal = [&normal](const std::string& device) {
    if (std::find(normal.begin(), normal.end(), device) == normal.end()) normal.push_back(device);
  };
  for (const auto& owner : owners) {
    if (owner.isNvr) {
      nvr[owner.deviceId].insert(owner.channel);
    } else {
      addNormal(owner.deviceId);
    }
  }
  // The textures are a second source: their control states name streams that have no recorded
  // owner. The channel set and addNormal absorb those found twice.
  for (const int id : context.textureIds()) {
    if (!extension_stop::namesTexture(id)) continue;
    const auto control = extension_stop::controlOf(std::abs(id));
    if (!control || control->did.value().isEmpty()) continue;
    const std::string device = control->did.value().toStdString();
    if (control->isNvr) {
      nvr[device].insert(control->channel.value());
    } else {
      addNormal(device);
    }
  }
  std::string nvrText;
  for (const auto& [device, channels] : nvr) nvrText += (nvrText.empty() ? "" : ", ") + device + ": " + extension_stop::channelsText(channels);
  KQLog::info("关闭直播扩展窗口并停止登记设备 window=" + std::to_string(context.windowId()) + " normal=" +
              extension_stop::listText(normal) + " nvr={" + nvrText + "}");

  // Runs before the positions are rebuilt, since the rebuild reads the texture lists this call
  // clears.
  _clearLiveExtensionWindowPlayingState(context, owners, windowTextures);
  // An NVR may still play channels in another window, so its positions are worked out again; a
  // camera is stopped as a whole, so its positions are simply emptied.
  for (const auto& [device, channels] : nvr) _rebuildPreviewPositionsWithoutWindow(device, context);
  for (const auto& device : normal)
    if (const auto found = needs_.state.previewPos.find(device); found != needs_.state.previewPos.end())
      found->second = PackedInt32Dynamic{};

  for (const auto& [device, channels] : nvr) {
    for (const int channel : channels) {
      if (channel < 0) continue;
      // Each stop has its own try: a failure is logged and the remaining streams are still
      // stopped.
      try {
        auto stopping = needs_.ops.stopNvrLiveStream(device, channel);
        (void)co_await stopping;
      } catch (const std::exception& error) {
        KQLog::error("关闭扩展窗口 NVR 直播失败: " + device + "/" + std::to_string(channel) + ", " + error.what());
      }
      // The page can go during any of these waits; after that needs_ must not be touched.
      if (!*alive) co_return;
    }
  }
  for (const auto& device : normal) {
    try {
      auto stopping = needs_.ops.stopLivePlay(device, false);
      co_await stopping;
    } catch (const std::exception& error) {
      KQLog::error("关闭扩展窗口直播失败: " + device + ", " + error.what());
    }
    if (!*alive) co_return;
  }

  auto& sync = LivePageSources::sync();
  // The mappings go only after the stops have been awaited. The recording timer is cancelled
  // first, while the control state can still be found.
  for (const int texture : windowTextures) {
    if (const auto control = extension_stop::controlOf(texture)) control->recordLiveTimer.cancel();
    sync.removeVideoMapping(texture, widgets::kLivePlayType);
  }
  sync.liveVideoControlStates.update([](auto&) {});
  // Cleared last, because the steps above ask the context which textures and streams it holds.
  context.clearSlots();
}

// A positive newTexture replaces the old one and the stream goes on; 0 or a negative value means
// the picture is lost, so recording, sound and the stream are shut down.
QCoro::Task<void> LiveExtensionWindowStop::_syncExtensionTextureState(std::shared_ptr<model::DeviceDesktop> entry,
                                                                      int oldTexture, int newTexture, int channel) {
  const auto alive = alive_;
  auto& sync = LivePageSources::sync();
  const auto device = entry ? entry->device() : nullptr;
  const std::string deviceId = device ? device->id : std::string();
  if (newTexture > 0) {
    sync.updateVideoKey(oldTexture, newTexture, widgets::kLivePlayType);
    sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
      // Each entry holding the old id takes the new one: 5, 9 with 5 replaced by 12 becomes 12, 9.
      if (const auto found = map.find(deviceId); found != map.end())
        std::replace(found->second.begin(), found->second.end(), int64_t(oldTexture), int64_t(newTexture));
    });
    // A control state already present under the new id is kept; a fresh one is made and
    // initialised only when there is none.
    if (!extension_stop::controlOf(newTexture)) {
      auto control = sync.assignDeviceToVideo(newTexture, widgets::kLivePlayType);
      if (control && entry) needs_.ops.initePrimaryControlState(*control, *entry, channel);
    }
  } else {
    // Recording ends while the old id still has its control state, which is removed further down.
    sync.handleVideoControlAction(oldTexture, "record", QVariant(false));
    // The list is copied before the lost marker is written, so closeAudio still receives the old
    // texture id.
    std::vector<int64_t> list;
    if (const auto* found = sync.deviceIdToVideoMapLivePlay.find(deviceId)) list = *found;
    auto closing = needs_.ops.closeAudio(deviceId, list);
    co_await closing;
    if (!*alive) co_return;
    LivePageSources::sync().deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
      if (const auto found = map.find(deviceId); found != map.end()) {
        // Searched again after the wait: if the old id has left the list meanwhile, the entry that
        // took its place is not overwritten.
        const auto at = std::find(found->second.begin(), found->second.end(), int64_t(oldTexture));
        if (at != found->second.end()) *at = newTexture;
      }
    });
    auto stopping = needs_.ops.stopLivePlay(deviceId, true);
    co_await stopping;
    if (!*alive) co_return;
  }
  auto& settled = LivePageSources::sync();  // looked up again: the waits above may have been long
  settled.liveVideoControlStates.remove(oldTexture);
  settled.deviceIdToVideoMapLivePlay.update([](auto&) {});
  // Reached after a replacement and after a loss, once the old control state is gone, so the
  // windows are synced from the settled state.
  needs_.extensions.scheduleStateSync();
}

void LiveExtensionWindowStop::_handleDetachedTextureOverlayState(int texture) {
  const int index = needs_.state.cells.findTextureSlotIndex(texture);
  // A texture that no main cell holds has no overlay to settle.
  if (index < 0) return;
  auto& cells = needs_.state.textureIds;
  // The countdown goes in any case, whether or not the cell is emptied below.
  needs_.state.livePreviewTimedOut.update([index](std::map<int, int>& countdowns) { countdowns.erase(index); });
  const auto& timedOut = needs_.state.livePreviewTimedOutSlots.value();
  const auto record = timedOut.find(index);
  // The cell is emptied only if its timeout record names this texture and it still holds a
  // negative id: -7 becomes -1, while a cell that already plays 12 is kept.
  if (record != timedOut.end() && record->second.textureId == texture && cells.value()[size_t(index)] < 0)
    cells.update([index](std::vector<int>& list) { list[size_t(index)] = -1; });
  needs_.state.livePreviewTimedOut.refresh();
  cells.refresh();
}

}  // namespace pages
