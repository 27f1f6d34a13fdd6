// The device side of talk: an NVR channel's talk path opened and closed by its command,
// the device-side talk that is still open when the two sides fell apart, and the native
// player's microphone states.
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/control/voice_command.h"
#include "device/commands/status_command.h"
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
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/live_sound_stream.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/encodable_variant.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_talk {
// live_talk.cpp
extern const int kMaxNvrChannels;
void writeLiveCell(int64_t texture, const widgets::VideoControlStates::ControlUpdate& update);
}  // namespace app_video_preview_talk

namespace {
// The player's word for a talk the device took nothing of for a while.
constexpr std::string_view kTalkStalledEvent = "AudioInputErr.talk.stalled";
}  // namespace

// Sends the open or close command for one NVR talk channel and records the outcome.
// nvrTalkChannels changes only after a successful send, so a failed close keeps its record and a
// later close can find the channel again.
QCoro::Task<bool> LiveSoundLogic::_switchNvrTalkProtocol(std::shared_ptr<device::CameraDevice> session,
                                                         std::string deviceId, int channel, bool on) {
  auto self = core::guard(this);
  const std::string flags = " channel=" + std::to_string(channel) + " onOff=" + (on ? "true" : "false");
  bool written = false;
  try {
    auto writing = writeNvrTalkCommand(session, channel, on);
    written = co_await std::move(writing);
  } catch (const std::exception& error) {
    KQLog::error("NVR对讲协议发送异常 did=" + deviceId + flags + " error=" + error.what(), "PLAY");
    co_return false;
  }
  // If the logic is gone, the send result is still returned, but the state is no longer touched.
  CORE_GUARD_OR_RETURN(self, written);
  if (!written) {
    KQLog::error("NVR对讲协议发送失败 did=" + deviceId + flags, "PLAY");
    co_return false;
  }
  auto& channels = state().nvrTalkChannels;
  if (on) {
    channels[deviceId] = channel;
  } else if (const auto found = channels.find(deviceId); found != channels.end() && found->second == channel) {
    channels.erase(found);
  }
  KQLog::file("NVR对讲协议发送成功 did=" + deviceId + flags, "PLAY");
  co_return true;
}

// Picks the channel for a talk command. A close prefers the recorded open channel, because the
// user may have moved to another one since. After that come the caller's channel and then the
// current channel of the device.
std::optional<int> LiveSoundLogic::_resolveNvrTalkChannel(const std::string& deviceId, bool on,
                                                          std::optional<int> channel,
                                                          const model::DeviceDesktop* entry) const {
  std::optional<int> candidate;
  if (!on) {
    if (const auto found = state().nvrTalkChannels.find(deviceId); found != state().nvrTalkChannels.end())
      candidate = found->second;
  }
  if (!candidate) candidate = channel;
  if (!candidate) candidate = device::GlobalData::instance().currentChannel(deviceId);
  // With an 8-channel entry the values 0 to 7 pass and 8 is refused. Without an entry the limit is
  // kMaxNvrChannels, so 0 to 63 pass. An invalid channel is logged and gives no value.
  const int limit = entry ? static_cast<int>(entry->nvrList.size()) : app_video_preview_talk::kMaxNvrChannels;
  if (*candidate >= 0 && *candidate < limit) return candidate;
  KQLog::error("NVR对讲通道无效 did=" + deviceId + " channel=" + std::to_string(*candidate), "PLAY");
  return std::nullopt;
}

// Records that the microphone is off here while the device side counts as open. Putting the id in
// the pending set is what makes the next press of the talk button a close, see
// hasPendingDeviceTalkClose. The reason is stored for the cells and shown to the user at once.
void LiveSoundLogic::_markDeviceTalkCloseRequiredWithReason(const std::string& deviceId, const QString& reason) {
  if (deviceId.empty()) return;
  auto record = _soundRecordOf(deviceId);
  record->isTalking.set(false);
  record->isDeviceTalkOnly.set(true);
  record->deviceTalkWarningMessage.set(reason);
  state().deviceTalkCloseRequiredIds.update([&](auto& ids) { ids.insert(deviceId); });
  _syncDeviceTalkOnlyToVideoControls(deviceId, true, reason);
  widgets::showGetSnackBar(reason + shell::trKey("，") + shell::trKey("设备端对讲已开启，可再次点击对讲关闭。"));
}

void LiveSoundLogic::_markDeviceTalkCloseRequired(const std::string& deviceId, const std::string& failure, int code) {
  _markDeviceTalkCloseRequiredWithReason(deviceId, _audioInputFailureReason(failure, code));
}

// The error code appears in the text only for names starting with "AudioInputErr". Other names,
// such as the "AudioInputSwitchFailed" passed by switchInputAudio, get the general start failure
// text, so their code is not shown.
QString LiveSoundLogic::_audioInputFailureReason(const std::string& failure, int code) {
  if (failure == "NoAudioInputDevice") return shell::trKey("未检测到本机麦克风输入设备");
  if (failure.starts_with("AudioInputErr"))
    return shell::trParams("本机麦克风启动失败，错误码：@code", {{"code", QString::number(code)}});
  return shell::trKey("本机麦克风启动失败");
}

void LiveSoundLogic::_clearDeviceTalkCloseRequired(const std::string& deviceId) {
  if (deviceId.empty()) return;
  const auto& records = state().userVideoControlStates.value();
  // The record is looked up without going through _soundRecordOf. A device that has none still
  // leaves the pending set and has its cells cleared below.
  if (const auto found = records.find(deviceId); found != records.end() && found->second) {
    found->second->isDeviceTalkOnly.set(false);
    found->second->deviceTalkWarningMessage.set(QString());
  }
  state().deviceTalkCloseRequiredIds.update([&](auto& ids) { ids.erase(deviceId); });
  _syncDeviceTalkOnlyToVideoControls(deviceId, false, QString());
}

bool LiveSoundLogic::hasPendingDeviceTalkClose(const std::string& deviceId) const {
  return state().deviceTalkCloseRequiredIds.value().count(deviceId) != 0;
}

void LiveSoundLogic::_syncDeviceTalkOnlyToVideoControls(const std::string& deviceId, bool on, const QString& reason) {
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    widgets::VideoControlStates::ControlUpdate update;
    update.isDeviceTalkOnly = on;
    update.deviceTalkWarningMessage = on ? reason : QString();
    app_video_preview_talk::writeLiveCell(texture, update);
  }
}

// Takes microphone events from the native player, finds the device by its client handle and brings
// the record, the player's remembered state and the cells to the same value. Events for an unknown
// handle or with an unknown name change nothing.
void LiveSoundLogic::_handleAudioInputNativeState(int64_t clientPtr, const std::string& name, int code) {
  std::shared_ptr<model::DeviceInfo> owner;
  for (const auto& entry : stores::DeviceManager::getInstance().getDeviceList()) {
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(entry);
    if (info && liveClientHandle(info) == clientPtr) {
      owner = std::move(info);
      break;
    }
  }
  if (!owner) return;
  // The stalled event also starts with "AudioInputErr". It must be tested before the failure check
  // below, which would otherwise report it as a microphone that did not start.
  if (name == kTalkStalledEvent) {
    _onTalkStalled(clientPtr, owner->id());
    return;
  }
  const bool opened = name == "AudioInputOK" || name == "AudioInputAlreadyOpened";
  const bool closed = name == "CloseAudioInputOK";
  const bool failed = name == "NoAudioInputDevice" || name.starts_with("AudioInputErr");
  if (!opened && !closed && !failed) return;
  const std::string deviceId = owner->id();
  _soundRecordOf(deviceId)->isTalking.set(opened);
  player().rememberAudioInputState(clientPtr, opened);
  if (opened) {
    _clearDeviceTalkCloseRequired(deviceId);
  } else if (closed) {
    // The player closing its microphone says nothing about an NVR's talk channel. While one is
    // recorded, a pending close stays, and switchInputAudio lifts it once the close command has
    // succeeded too.
    if (state().nvrTalkChannels.count(deviceId) == 0) _clearDeviceTalkCloseRequired(deviceId);
  } else {
    _markDeviceTalkCloseRequired(deviceId, name, code);
  }
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    widgets::VideoControlStates::ControlUpdate update;
    update.isTalking = opened;
    app_video_preview_talk::writeLiveCell(texture, update);
  }
  const std::string line = " client=" + std::to_string(clientPtr) + " msg=" + name + " ret=" + std::to_string(code);
  if (failed) {
    KQLog::error("对讲录音启动失败" + line, "PLAY");
  } else {
    KQLog::file("对讲录音状态" + line, "PLAY");
  }
}

// Ends a talk whose sound the device no longer takes. With a recorded NVR channel the device gets
// a pending close, so the next press sends the close command; otherwise only the talk flag is
// dropped and the reason shown.
void LiveSoundLogic::_onTalkStalled(int64_t clientPtr, const std::string& deviceId) {
  KQLog::error("对讲中断: 设备未接收声音 did=" + deviceId + " client=" + std::to_string(clientPtr), "PLAY");
  const QString reason = shell::trKey("对讲中断，设备未接收声音");
  if (state().nvrTalkChannels.count(deviceId) != 0) {
    _markDeviceTalkCloseRequiredWithReason(deviceId, reason);  // the NVR's talk channel is still open
  } else {
    _soundRecordOf(deviceId)->isTalking.set(false);
    widgets::showGetSnackBar(reason);
  }
  // The remembered state and the cells are set to off right away, without waiting for the close
  // launched below.
  player().rememberAudioInputState(clientPtr, false);
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    widgets::VideoControlStates::ControlUpdate update;
    update.isTalking = false;
    app_video_preview_talk::writeLiveCell(texture, update);
  }
  // The handler is not a coroutine, so the close runs on its own. The lambda takes its values as
  // parameters because these are copied into the coroutine frame, while captures would die with
  // the temporary lambda at the first suspension. It switches only the player's microphone; the
  // NVR command is left to the user's next press.
  core::launch(
      [](QPointer<LiveSoundLogic> self, int64_t handle) -> QCoro::Task<void> {
        if (!self) co_return;
        auto closing = self->player().switchInputAudio(handle, false);
        (void)co_await std::move(closing);
      }(this, clientPtr),
      "close stalled talk");
}

}  // namespace pages
