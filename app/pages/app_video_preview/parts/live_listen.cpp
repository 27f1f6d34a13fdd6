// Listening to a live device: the device's sound stream (a command through its session)
// and the native player's sound kept in step, the question when other devices listen,
// the volume, and the sound state a new cell starts with.
#include <algorithm>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/live_sound_stream.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_listen {

void markCells(const std::vector<int64_t>& textures, bool listening) {
  auto& sync = LivePageSources::sync();
  const int type = sync.activePlayType();
  for (const int64_t texture : textures) {
    widgets::VideoControlStates::ControlUpdate update;
    update.isListening = listening;
    sync.updateVideoControlState(type, texture, update);
  }
}

}  // namespace app_video_preview_listen

std::shared_ptr<player_binding::VideoControlState> LiveSoundLogic::_soundRecordOf(const std::string& deviceId) {
  auto& records = state().userVideoControlStates;
  if (const auto found = records.value().find(deviceId); found != records.value().end() && found->second) {
    return found->second;
  }
  auto record = std::make_shared<player_binding::VideoControlState>();
  records.update([&](auto& map) { map[deviceId] = record; });
  return record;
}

QCoro::Task<void> LiveSoundLogic::switchLivePlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on,
                                                      std::optional<int> channel,
                                                      std::optional<std::vector<int64_t>> txtIds) {
  using namespace app_video_preview_listen;
  if (!entry) co_return;
  auto self = core::guard(this);
  const std::string deviceId = entry->ownDevice().id;
  const auto info = listedLiveDevice(deviceId);
  if (!info) co_return;
  std::vector<int64_t> toMark = txtIds.value_or(std::vector<int64_t>{});
  if (entry->isNvr) {
    auto& current = device::GlobalData::instance();
    if (on && current.currentChannel(deviceId) >= 0) {
      (void)co_await switchDeviceSoundStream(info, false);
      CORE_GUARD_OR_RETURN(self);
    }
    if (channel) {
      current.nvrCurrentData[deviceId] = *channel;
      if (txtIds) {
        const auto& channels = entry->nvrList;
        const std::string channelId =
            *channel >= 0 && *channel < static_cast<int>(channels.size()) && channels[static_cast<size_t>(*channel)]
                ? channels[static_cast<size_t>(*channel)]->id
                : std::string();
        std::vector<int64_t> ofChannel;
        auto& sync = LivePageSources::sync();
        for (const int64_t texture : *txtIds) {
          auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
          if (!control) continue;
          if (control->cid.value().toStdString() == channelId) ofChannel.push_back(texture);
          if (on) markCells({texture}, false);
        }
        toMark = std::move(ofChannel);
      }
    }
  }
  bool streamed = true;
  const auto owners = _pageShareListeningOwners.find(deviceId);
  const bool shared = owners != _pageShareListeningOwners.end() && !owners->second.empty();
  if (on || !shared) {
    streamed = co_await switchDeviceSoundStream(info, on);
    CORE_GUARD_OR_RETURN(self);
  }
  KQLog::file(
      std::string("监听:") + (on ? "true" : "false") + " startLiveSoundStream>>" + (streamed ? "true" : "false"),
      "PLAY");
  const int64_t handle = liveClientHandle(info);
  bool switched = false;
  if (handle > 0) {
    switched = co_await switchOutAudio(handle, deviceId, on, channel);
    CORE_GUARD_OR_RETURN(self);
    if (switched) markCells(toMark, on);
  }
  if (on && !switched) {
    // The device was asked for its sound: stop it again unless someone still listens.
    const auto record = state().userVideoControlStates.value().find(deviceId);
    const bool listening =
        record != state().userVideoControlStates.value().end() && record->second && record->second->isListening.value();
    const auto sharing = _pageShareListeningOwners.find(deviceId);
    if (!listening && (sharing == _pageShareListeningOwners.end() || sharing->second.empty())) {
      (void)co_await switchDeviceSoundStream(info, false);
    }
  }
}

QCoro::Task<bool> LiveSoundLogic::switchOutAudio(int64_t clientPtr, std::string deviceId, bool on,
                                                 std::optional<int> channel) {
  using namespace app_video_preview_listen;
  auto self = core::guard(this);
  if (on) {
    std::vector<std::string> others;
    for (const auto& [id, record] : state().userVideoControlStates.value()) {
      if (id != deviceId && record && record->isListening.value()) others.push_back(id);
    }
    if (!others.empty()) {
      std::optional<bool> closeOthers = state().awaysCloseOtherAudioWhenOpenAudio;
      if (!closeOthers) {
        closeOthers = co_await questionDialogSwitchAudio();
        CORE_GUARD_OR_RETURN(self, false);
        if (!closeOthers) co_return false;
      }
      if (*closeOthers) {
        for (const std::string& other : others) {
          const int64_t otherHandle = liveClientHandle(listedLiveDevice(other));
          if (otherHandle <= 0) continue;
          core::launch(switchOtherAudioOff(otherHandle, other), "switch other listening off");
        }
      }
    }
  }
  const auto reply = co_await player().switchAudio(clientPtr, widgets::kLivePlayType, on, channel.value_or(-1));
  CORE_GUARD_OR_RETURN(self, false);
  const bool switched = player_binding::isTrue(reply);
  if (switched) _soundRecordOf(deviceId)->isListening.set(on);
  co_return switched;
}

QCoro::Task<void> LiveSoundLogic::switchOtherAudioOff(int64_t clientPtr, std::string deviceId) {
  auto self = core::guard(this);
  const bool off = co_await switchOutAudio(clientPtr, deviceId, false, std::nullopt);
  CORE_GUARD_OR_RETURN(self);
  if (off) app_video_preview_listen::markCells(liveCellsOfDevice(deviceId), false);
}

QCoro::Task<std::optional<bool>> LiveSoundLogic::questionDialogSwitchAudio() {
  auto self = core::guard(this);
  LiveQuestion question;
  question.message = shell::trKey("当前有其它设备正在监听,是否关闭它们?");
  question.checks = {shell::trKey("记住我的选择")};
  question.buttons = {{"no", shell::trKey("否"), 0}, {"yes", shell::trKey("是"), 1, true}};
  auto asking = askLiveQuestion(std::move(question));
  const LiveQuestionAnswer answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!answer.value) co_return std::nullopt;
  const bool yes = *answer.value == 1;
  if (answer.checks.at(0)) state().awaysCloseOtherAudioWhenOpenAudio = yes;
  co_return yes;
}

QCoro::Task<std::optional<bool>> LiveSoundLogic::setLiveAudioVolume(std::string deviceId, int volume,
                                                                    std::optional<int> channel) {
  using namespace app_video_preview_listen;
  auto self = core::guard(this);
  const int64_t handle = liveClientHandle(listedLiveDevice(deviceId));
  if (handle <= 0) co_return false;
  const int clamped = std::clamp(volume, 0, 150);
  const auto reply = co_await player().setAudioVolume(handle, widgets::kLivePlayType, clamped, channel.value_or(-1));
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.ok()) co_return std::nullopt;
  const bool set = player_binding::isTrue(reply);
  if (!set) co_return false;
  _soundRecordOf(deviceId)->audioVolume.set(clamped);
  auto& sync = LivePageSources::sync();
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    if (texture <= 0) continue;
    auto cell = sync.assignDeviceToVideo(texture, widgets::kLivePlayType);
    if (!cell) cell = sync.getVideoControlState(widgets::kLivePlayType, texture);
    if (cell) cell->audioVolume.set(clamped);
  }
  sync.liveVideoControlStates.update([](auto&) {});
  co_return true;
}

int LiveSoundLogic::getLiveAudioVolume(const std::string& deviceId) const {
  using namespace app_video_preview_listen;
  const int64_t handle = liveClientHandle(listedLiveDevice(deviceId));
  if (handle <= 0) return 100;
  return player().getAudioVolume(handle, widgets::kLivePlayType);
}

std::optional<bool> LiveSoundLogic::getLiveAudioState(const model::DeviceModel& device) const {
  using namespace app_video_preview_listen;
  const auto info = listedLiveDevice(device.id);
  if (!info) return std::nullopt;
  return player().getAudioState(liveClientHandle(info));
}

void LiveSoundLogic::_syncInitialAudioControlState(player_binding::VideoControlState& cell,
                                                   const model::DeviceDesktop& entry, int channel) {
  const auto& records = state().userVideoControlStates.value();
  const auto found = records.find(entry.ownDevice().id);
  if (found == records.end() || !found->second) return;
  const auto& record = *found->second;
  const bool current = !entry.isNvr || device::GlobalData::instance().currentChannel(entry.ownDevice().id) == channel;
  cell.isListening.set(current && record.isListening.value());
  cell.isTalking.set(current ? record.isTalking.value() : std::optional<bool>(false));
  cell.isDeviceTalkOnly.set(current && record.isDeviceTalkOnly.value());
  cell.deviceTalkWarningMessage.set(current ? record.deviceTalkWarningMessage.value() : QString());
  cell.audioVolume.set(record.audioVolume.value());
  cell.audioInputVolume.set(record.audioInputVolume.value());
}

}  // namespace pages
