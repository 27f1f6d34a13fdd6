// The live page's smaller cell operations: local recording with the per-cell recording
// time, the snapshot button, cell titles and digital zoom.
#include <QJsonDocument>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "engine/encodable_value.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/standins/live_page_other_services.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/encodable_variant.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_record {

// Goes to the player with every switch of a recording, on or off.
constexpr int64_t kRecordFileSeconds = 600;
// The native recorder takes channels 0 to 31.
constexpr int kRecordableNvrChannels = 32;

// Null while no device list is registered, so each caller tests the result before using it.
widgets::AppDeviceLogic* runningDeviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

// The device's player information as the player's map.
engine::EncodableMap encodableOf(const nlohmann::ordered_json& info) {
  // The conversion to player values starts from a QVariant, so the JSON is written out as text and
  // parsed again by Qt.
  const QVariant map = QJsonDocument::fromJson(QByteArray::fromStdString(info.dump())).toVariant();
  const engine::EncodableValue value = player_binding::encodableOfVariant(map);
  // Anything that is not a JSON object ends as an empty map instead of a null dereference in the
  // caller.
  const auto* asMap = value.GetIf<engine::EncodableMap>();
  return asMap ? *asMap : engine::EncodableMap{};
}

void snack(const char* key) { (void)core::Snack::show(shell::trKey(key), shell::trKey("提示")); }

}  // namespace app_video_preview_record

LiveRecordingLogic::LiveRecordingLogic(LiveRecordingNeeds needs)
    : state_(needs.state), player_(needs.player), devices_(needs.devices), localPlayback_(needs.localPlayback) {}

QCoro::Task<bool> LiveRecordingLogic::switchLiveRecord(std::string deviceId, bool on, std::optional<int> channel) {
  using namespace app_video_preview_record;
  // The part can be destroyed while the player works, so the guard is tested after an await before
  // any member is used again.
  auto self = core::guard(this);
  const auto entry = devices_.getDModelById(deviceId);
  if (!entry) co_return false;
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(entry->ownDevice().id);
  const int64_t handle = liveClientHandle(info);
  if (!info || handle <= 0) co_return false;
  // A channel given for a device that is not an NVR is ignored: the whole device is recorded and
  // timed.
  const bool channelRecording = entry->isNvr && channel.has_value();
  if (channelRecording && (*channel < 0 || *channel >= kRecordableNvrChannels)) {
    // A channel the recorder cannot take would answer true and record nothing.
    co_return false;
  }
  auto* list = runningDeviceList();
  std::shared_ptr<model::DeviceModel> model;
  if (list != nullptr) {
    for (const auto& candidate : list->state().devices.value()) {
      if (candidate && candidate->id == info->id()) {
        model = candidate;
        break;
      }
    }
  }
  // Without a device list there is no model either, so this return also covers a null list, and
  // the call on it below is valid.
  if (!model) {
    snack("未找到指定设备信息");
    co_return false;
  }
  // Named before the await: g++ 12 destroys a temporary of a co_await expression twice.
  auto updating = player().updateDeviceInfo(handle, encodableOf(list->getBaseInfo(*model, entry->isNvr)));
  const auto updated = co_await std::move(updating);
  CORE_GUARD_OR_RETURN(self, false);
  if (!player_binding::isTrue(updated)) {
    snack("未找到指定设备信息");
    co_return false;
  }
  // A camera is switched with 1 or 0. For an NVR channel the bit is written first and the whole
  // mask is sent, so the other bits go along unchanged: with channel 0 set, switching channel 2 on
  // sends 5, and switching it off again sends 1.
  int64_t flags = on ? 1 : 0;
  if (channelRecording) {
    state().livePlayRecordMaskNvr.writeBit(*channel, on);
    flags = state().livePlayRecordMaskNvr.value();
  }
  const auto switched = co_await player().switchRecordLive(handle, flags, kRecordFileSeconds);
  CORE_GUARD_OR_RETURN(self, false);
  const bool recorded = player_binding::isTrue(switched);
  // The recording time changes only when the player accepted the switch. The channel is passed on
  // for NVR channels alone; without it every live cell of the device is timed.
  if (recorded) _applyRecordTimers(deviceId, on, channelRecording ? channel : std::nullopt);
  // Only a stop has more to do: it reports a failed save, then has the recorded dates and local
  // playback refreshed. A start that failed just returns false.
  if (!on) {
    if (!recorded) {
      snack("录制文件保存失败，请检查目录写入权限");
      co_return false;
    }
    // Looked up again, because the list found before the awaits may be gone by now.
    if (auto* running = runningDeviceList()) {
      auto days = running->updateRecordTypeSearchDate(info->id());
      co_await std::move(days);
      // The recorder has already stopped here, so the caller gets that result even when this part
      // is gone.
      CORE_GUARD_OR_RETURN(self, recorded);
    }
    co_await localPlayback_.refreshDeviceRecordings(model);
  }
  // No guard is needed after the last await, since only a local value is read.
  co_return recorded;
}

// Keeps one repeating timer for each recording, found in the state by its key. A start first
// cancels the timer under the same key, so a recording that is started twice still counts one
// second per second.
void LiveRecordingLogic::_applyRecordTimers(const std::string& deviceId, bool on, std::optional<int> channel) {
  auto& sync = LivePageSources::sync();
  const auto* textures = sync.deviceIdToVideoMapLivePlay.find(deviceId);
  if (textures == nullptr) return;
  std::string key = deviceId;
  if (channel) {
    for (const int64_t texture : *textures) {
      auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
      if (control && control->channel.value() == *channel) {
        const std::string cid = control->cid.value().toStdString();
        // The cell's own id comes first and the device id fills in when it is empty: device "A"
        // with channel 3 and no cell id gives "A_3".
        key = (cid.empty() ? deviceId : cid) + "_" + std::to_string(*channel);
        break;
      }
    }
  }
  // The cells of the recording, read again at every tick: cells that stopped drop out.
  auto matching = [deviceId, channel] {
    // Captures copies of the id and the channel, because the timer calls this long after the
    // function has returned.
    std::vector<std::shared_ptr<player_binding::VideoControlState>> cells;
    auto& maps = LivePageSources::sync();
    const auto* list = maps.deviceIdToVideoMapLivePlay.find(deviceId);
    if (list == nullptr) return cells;
    for (const int64_t texture : *list) {
      auto control = maps.getVideoControlState(widgets::kLivePlayType, texture);
      if (control && (!channel || control->channel.value() == *channel)) cells.push_back(std::move(control));
    }
    return cells;
  };
  auto& timers = state().recordTimers;
  if (auto old = timers.find(key); old != timers.end()) {
    old->second.cancel();
    timers.erase(old);
  }
  // The time goes back to 0 on a start and on a stop, but only a stop takes the timer handle away
  // from the cells.
  for (const auto& cell : matching()) {
    cell->recordingTime.set(0);
    if (!on) cell->recordLiveTimer = core::TimerHandle();
  }
  if (!on) return;
  timers[key] = core::Clock::instance().repeating(std::chrono::seconds(1), this, [this, key, matching] {
    // The handle exists only once repeating() has returned, so the tick fetches it from the map
    // and gives it to cells that have no active one. A cell that joins during the recording is
    // picked up the same way and counts on from its own value.
    const auto found = state().recordTimers.find(key);
    for (const auto& cell : matching()) {
      cell->recordingTime.set(cell->recordingTime.value() + 1);
      if (!cell->recordLiveTimer.isActive() && found != state().recordTimers.end()) {
        cell->recordLiveTimer = found->second;
      }
    }
  });
}

void LiveRecordingLogic::snapshoot(int64_t textureId) {
  if (auto* list = app_video_preview_record::runningDeviceList()) {
    core::launch(list->snapshoot(textureId, widgets::kLivePlayType), "live snapshot");
  }
}

std::optional<QString> LiveRecordingLogic::getDevNameBytxtId(int64_t textureId) const {
  if (textureId <= 0) return std::nullopt;
  auto control = LivePageSources::sync().getVideoControlState(widgets::kLivePlayType, textureId);
  // An empty title counts as no title, so the caller tests one case only.
  if (!control || control->showedTitle.value().isEmpty()) return std::nullopt;
  return control->showedTitle.value();
}

QCoro::Task<void> LiveRecordingLogic::digitalZoom(std::string deviceId, int level, int channel) {
  auto self = core::guard(this);
  auto* list = app_video_preview_record::runningDeviceList();
  std::string mainId = deviceId;
  if (list != nullptr) {
    const auto compatible = list->getNvrCompatibleInfoById(deviceId);
    // From here on the main id is used: the client handle and the stored zoom are both looked up
    // under it, not under the id passed in.
    mainId = compatible.mainId;
    if (compatible.nvrIndex) channel = *compatible.nvrIndex;
  }
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(mainId);
  const int64_t handle = liveClientHandle(info);
  if (handle <= 0) co_return;
  const auto zoomed = co_await player().digitalZoom(handle, channel, level);
  CORE_GUARD_OR_RETURN(self);
  // The level is stored only after the player accepted it, so a refused zoom leaves the old value
  // in place.
  if (!player_binding::isTrue(zoomed)) co_return;
  if (auto entry = devices_.getDModelById(mainId)) entry->ensureZoom(channel)->set(level);
}

}  // namespace pages
