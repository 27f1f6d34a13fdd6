// Live sound that other parts of the system switch through the live page: receivers of a
// shared page (the device must send its sound; an NVR channel's talk path must be open)
// and the AI command service (switch and volume, with what took effect).
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "device/p2p_device/p2p_command.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_sound_stream.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

LiveSoundLogic::LiveSoundLogic(LiveSoundNeeds needs)
    : state_(needs.state), player_(needs.player), devices_(needs.devices), pageShare_(needs.pageShare) {}

bool LiveSoundLogic::_isSoundInLocalUse(const std::string& deviceId) const {
  const auto& records = state().userVideoControlStates.value();
  if (const auto found = records.find(deviceId); found != records.end() && found->second) {
    if (found->second->isListening.value() || found->second->isTalking.value().value_or(false)) return true;
  }
  for (const auto& [texture, control] : LivePageSources::sync().liveVideoControlStates.value()) {
    if (!control || control->did.value().toStdString() != deviceId) continue;
    if (control->isListening.value() || control->isTalking.value().value_or(false)) return true;
  }
  return false;
}

QCoro::Task<bool> LiveSoundLogic::_switchPageShareListeningProtocol(std::string sessionId, PageShareDeviceTarget target,
                                                                    bool on) {
  auto self = core::guard(this);
  const std::string& id = target.deviceId;
  const std::string where = " session=" + sessionId + " did=" + id + " channel=" + std::to_string(target.channel);
  if (!on) {
    if (auto owners = _pageShareListeningOwners.find(id); owners != _pageShareListeningOwners.end()) {
      owners->second.erase(sessionId);
      if (!owners->second.empty()) co_return true;
      _pageShareListeningOwners.erase(owners);
    }
    const auto info = listedLiveDevice(id);
    if (!info || _isSoundInLocalUse(id)) co_return true;
    const bool stopped = co_await switchDeviceSoundStream(info, false);
    CORE_GUARD_OR_RETURN(self, stopped);
    KQLog::info("分享设备音频流已关闭" + where + " stopped=" + (stopped ? "true" : "false"));
    co_return stopped;
  }
  // Only a receiver the page-share service allowed to listen starts a device's sound.
  if (!pageShare_.sessionMayListen(sessionId)) co_return false;
  const auto info = listedLiveDevice(id);
  if (!info) co_return false;
  auto& owners = _pageShareListeningOwners[id];
  if (owners.count(sessionId) != 0) co_return true;
  if (owners.empty()) {
    const bool started = co_await switchDeviceSoundStream(info, true);
    CORE_GUARD_OR_RETURN(self, false);
    if (!started) {
      _pageShareListeningOwners.erase(id);
      KQLog::warn("分享设备音频流开启失败" + where);
      co_return false;
    }
  }
  auto& held = _pageShareListeningOwners[id];
  held.insert(sessionId);
  KQLog::info("分享设备音频流已开启" + where + " owners=" + std::to_string(held.size()));
  co_return true;
}

QCoro::Task<bool> LiveSoundLogic::_switchPageShareTalkProtocol(std::string sessionId, PageShareDeviceTarget target,
                                                               bool on) {
  auto self = core::guard(this);
  const std::string& id = target.deviceId;
  if (on) {
    // Only a receiver the page-share service allowed to talk opens a talk path.
    if (!pageShare_.sessionMayTalk(sessionId)) co_return false;
    const auto& records = state().userVideoControlStates.value();
    const auto record = records.find(id);
    const bool localTalk =
        record != records.end() && record->second && record->second->isTalking.value().value_or(false);
    if (localTalk || hasPendingDeviceTalkClose(id)) co_return false;
  }
  if (!target.isNvr) co_return true;
  const auto info = listedLiveDevice(id);
  if (!info) co_return false;
  const auto recorded = _pageShareNvrTalkChannels.find(id);
  if (!on && recorded == _pageShareNvrTalkChannels.end()) co_return true;
  const int channel = on ? target.channel : recorded->second;
  const std::string where =
      " did=" + id + " channel=" + std::to_string(channel) + " enabled=" + (on ? "true" : "false");
  bool written = false;
  try {
    auto writing = writeNvrTalkCommand(info->device(), channel, on);
    written = co_await std::move(writing);
  } catch (const std::exception& error) {
    KQLog::error("分享远端NVR对讲协议异常" + where + " error=" + error.what() + "\n", "PLAY");
    co_return false;
  }
  CORE_GUARD_OR_RETURN(self, false);
  if (written) {
    if (on) {
      _pageShareNvrTalkChannels[id] = channel;
    } else {
      _pageShareNvrTalkChannels.erase(id);
    }
  }
  KQLog::file("分享远端NVR对讲协议" + where + " result=" + (written ? "true" : "false"), "PLAY");
  co_return written;
}

std::vector<int64_t> LiveSoundLogic::_liveAudioTextureIdsForAi(const model::DeviceDesktop& entry,
                                                               std::optional<int> channel) const {
  auto& sync = LivePageSources::sync();
  const auto* cells = sync.deviceIdToVideoMapLivePlay.find(entry.ownDevice().id);
  std::vector<int64_t> textures;
  if (cells == nullptr) return textures;
  std::string channelId;
  if (entry.isNvr && channel && *channel >= 0 && *channel < static_cast<int>(entry.nvrList.size()) &&
      entry.nvrList[static_cast<size_t>(*channel)]) {
    channelId = entry.nvrList[static_cast<size_t>(*channel)]->id;
  }
  for (const int64_t texture : *cells) {
    if (texture <= 0) continue;
    if (entry.isNvr && channel) {
      auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
      const bool same = control && (control->channel.value() == *channel ||
                                    (!channelId.empty() && control->cid.value().toStdString() == channelId));
      if (!same) continue;
    }
    textures.push_back(texture);
  }
  return textures;
}

std::optional<bool> LiveSoundLogic::_getLiveAudioStateForAi(const model::DeviceDesktop& entry,
                                                            std::optional<int> channel) const {
  if (entry.isNvr && channel && device::GlobalData::instance().currentChannel(entry.ownDevice().id) != *channel) {
    return false;
  }
  return getLiveAudioState(entry.ownDevice());
}

void LiveSoundLogic::_syncLiveAudioStateForAi(const model::DeviceDesktop& entry, bool listening,
                                              std::optional<int> channel) {
  widgets::VideoControlStates::SoundSync values;
  values.isListening = listening;
  for (const int64_t texture : _liveAudioTextureIdsForAi(entry, channel))
    LivePageSources::sync().syncControlStateForVideoType(widgets::kLivePlayType, texture, values);
}

void LiveSoundLogic::_syncLiveAudioVolumeForAi(const model::DeviceDesktop& entry, int volume,
                                               std::optional<int> channel) {
  widgets::VideoControlStates::SoundSync values;
  values.audioVolume = volume;
  for (const int64_t texture : _liveAudioTextureIdsForAi(entry, channel))
    LivePageSources::sync().syncControlStateForVideoType(widgets::kLivePlayType, texture, values);
}

QCoro::Task<nlohmann::ordered_json> LiveSoundLogic::applyLivePlayAudioForAi(std::shared_ptr<model::DeviceDesktop> entry,
                                                                            std::optional<int> channel,
                                                                            std::optional<bool> listening,
                                                                            std::optional<int> volume) {
  auto self = core::guard(this);
  nlohmann::ordered_json result;
  result["ok"] = true;
  result["code"] = "ok";
  result["message"] = shell::trNoop("直播声音设置已应用。");
  if (!entry) {
    result["ok"] = false;
    result["code"] = "live_audio_switch_failed";
    result["message"] = shell::trNoop("直播声音打开失败。");
    co_return result;
  }
  if (listening) {
    const std::optional<bool> remembered = state().awaysCloseOtherAudioWhenOpenAudio;
    // Other listening devices go off without a question for this one switch.
    if (*listening && !remembered) state().awaysCloseOtherAudioWhenOpenAudio = true;
    std::exception_ptr failure;
    try {
      auto switching = switchLivePlayAudio(entry, *listening, channel, [&] {
        const auto* cells = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(entry->ownDevice().id);
        return cells ? *cells : std::vector<int64_t>{};
      }());
      co_await std::move(switching);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return result;
    if (!remembered) state().awaysCloseOtherAudioWhenOpenAudio.reset();
    if (failure) std::rethrow_exception(failure);
    bool enabled = _getLiveAudioStateForAi(*entry, channel).value_or(false);
    _syncLiveAudioStateForAi(*entry, enabled, channel);
    co_await core::sleepFor(std::chrono::milliseconds(160));
    CORE_GUARD_OR_RETURN(self, result);
    enabled = _getLiveAudioStateForAi(*entry, channel).value_or(false);
    _syncLiveAudioStateForAi(*entry, enabled, channel);
    const bool applied = enabled == *listening;
    result["audioRequested"] = *listening;
    result["audioEnabled"] = enabled;
    result["audioSwitchApplied"] = applied;
    if (!applied) {
      result["ok"] = false;
      result["code"] = "live_audio_switch_failed";
      result["message"] = *listening ? shell::trNoop("直播声音打开失败。") : shell::trNoop("直播声音关闭失败。");
    }
  }
  if (volume) {
    const int clamped = std::clamp(*volume, 0, 150);
    auto setting = setLiveAudioVolume(entry->ownDevice().id, clamped, channel);
    const bool applied = (co_await std::move(setting)).value_or(false);
    CORE_GUARD_OR_RETURN(self, result);
    _syncLiveAudioVolumeForAi(*entry, clamped, channel);
    co_await core::sleepFor(std::chrono::milliseconds(120));
    CORE_GUARD_OR_RETURN(self, result);
    _syncLiveAudioVolumeForAi(*entry, clamped, channel);
    result["audioVolume"] = clamped;
    result["audioVolumeApplied"] = applied;
    if (!applied) {
      result["ok"] = false;
      if (result["code"] == "ok") result["code"] = "live_audio_volume_failed";
      if (result["code"] == "live_audio_volume_failed") result["message"] = shell::trNoop("直播声音音量设置失败。");
    }
  }
  co_return result;
}

}  // namespace pages
