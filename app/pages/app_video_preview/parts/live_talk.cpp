// Talking to a live device: the talk button and the microphone switched by the native
// player, the question when others talk, the open guard, the device information the
// player needs first, the microphone volume and the release of a device's sound. The
// device side of talk is live_talk_device_side.cpp.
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

// A const at namespace scope has internal linkage by default. The extern declaration gives this
// one external linkage, so that live_talk_device_side.cpp can link to it as the channel limit for
// an NVR whose entry is unknown.
extern const int kMaxNvrChannels;
const int kMaxNvrChannels = 64;

// A missing channel is written as -1, so device "a" gives "a:-1" without a channel and "a:3" for
// channel 3. These are different keys: a mark must be set, asked for and erased with the same
// channel argument.
std::string talkKey(const std::string& deviceId, std::optional<int> channel) {
  return deviceId + ":" + std::to_string(channel.value_or(-1));
}

// Talk flags go into cells only while live play is the active mode.
void writeLiveCell(int64_t texture, const widgets::VideoControlStates::ControlUpdate& update) {
  auto& sync = LivePageSources::sync();
  if (sync.activePlayType() != widgets::kLivePlayType) return;
  sync.updateVideoControlState(widgets::kLivePlayType, texture, update);
}

void failSnack() { (void)core::Snack::show(shell::trKey("操作失败，请稍后再试"), shell::trKey("提示")); }

// Gives null when the device list logic is not registered. _syncLiveTalkDeviceInfo then falls back
// to a minimal map with the id and the NVR flag.
widgets::AppDeviceLogic* runningDeviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

}  // namespace app_video_preview_talk

// ---- the talk button ----

bool LiveSoundLogic::isOpeningTalk(const std::string& deviceId, std::optional<int> channel) const {
  return state().openingTalkKeys.value().count(app_video_preview_talk::talkKey(deviceId, channel)) != 0;
}

// Keeps two views of one fact in step: the key set that isOpeningTalk reads to refuse a second
// opening, and the flag on the live cells.
void LiveSoundLogic::_setOpeningTalk(const std::string& deviceId, std::optional<int> channel, bool opening) {
  state().openingTalkKeys.update([&](auto& keys) {
    const std::string key = app_video_preview_talk::talkKey(deviceId, channel);
    if (opening) {
      keys.insert(key);
    } else {
      keys.erase(key);
    }
  });
  auto& sync = LivePageSources::sync();
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
    // With a channel, only cells showing that channel are touched. Without one, the flag goes to
    // all live cells of the device that have a control state.
    if (!control || (channel && control->channel.value() != *channel)) continue;
    control->isOpeningTalk.set(opening);
  }
}

// Runs one press of the talk button: settle other talks, send the device information, bring the
// sound along, switch the microphone, then write the cells. Unlisted devices are ignored. The
// cells named in txtIds get their new flags only when the microphone switch succeeded.
QCoro::Task<void> LiveSoundLogic::switchLivePlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on,
                                                           std::optional<int> channel,
                                                           std::optional<std::vector<int64_t>> txtIds) {
  using namespace app_video_preview_talk;
  if (!entry) co_return;
  // The page logic can be destroyed while a co_await is pending. The guard is checked after the
  // waits, before members are used again.
  auto self = core::guard(this);
  const std::string deviceId = entry->ownDevice().id;
  const auto info = listedLiveDevice(deviceId);
  if (!info) co_return;
  const int64_t handle = liveClientHandle(info);
  // A device whose own talk side is still open takes this press as a close, even if the caller
  // asked to open. This must come before the test for a running opening, which applies to opens
  // alone.
  if (on && hasPendingDeviceTalkClose(deviceId)) on = false;
  if (on && isOpeningTalk(deviceId, channel)) co_return;
  if (on) {
    // The question about other talks may wait for the user, so it is settled before the opening
    // mark is set. A declined question thus leaves no mark behind.
    const bool go = co_await _prepareOpenInputAudio(deviceId);
    CORE_GUARD_OR_RETURN(self);
    if (!go) co_return;
    _setOpeningTalk(deviceId, channel, true);
  }
  // Whatever happens below, an open mark goes again.
  struct OpenMark {
    // The destructor also runs when the coroutine ends because the logic is gone, hence the
    // QPointer instead of a plain pointer. For a close, active is false and the destructor does
    // nothing.
    QPointer<LiveSoundLogic> owner;
    std::string deviceId;
    std::optional<int> channel;
    bool active;
    ~OpenMark() {
      if (active && owner) owner->_setOpeningTalk(deviceId, channel, false);
    }
  } mark{self, deviceId, channel, on};

  if (on) {
    // The player must have accepted the device information, including the audio rate, before the
    // microphone is opened. If it refuses, the opening ends here with sound and microphone
    // untouched.
    const bool synced = co_await _syncLiveTalkDeviceInfo(entry, handle);
    CORE_GUARD_OR_RETURN(self);
    if (!synced) co_return;
  }
  bool listeningOpened = false;
  bool listeningClosed = false;
  // The sound follows the talk: opening a talk also opens listening, and closing it closes
  // listening. An unknown sound state counts as not listening.
  const bool listening = player().getAudioState(handle).value_or(false);
  if (on && !listening) {
    co_await switchLivePlayAudio(entry, true, channel);
    CORE_GUARD_OR_RETURN(self);
    listeningOpened = true;
  } else if (!on && listening) {
    co_await switchLivePlayAudio(entry, false, channel);
    CORE_GUARD_OR_RETURN(self);
    listeningClosed = true;
  }
  // The fifth argument asks for the check of other talks. An opening passes false because the
  // question was already settled above, and the user would otherwise be asked twice. For a close
  // the value has no effect, since the check needs on to be true.
  const bool switched = co_await switchInputAudio(handle, deviceId, on, channel, !on, entry->isNvr);
  CORE_GUARD_OR_RETURN(self);
  const int current = entry->isNvr ? device::GlobalData::instance().currentChannel(deviceId) : -1;
  std::optional<bool> listenAnswer;
  if (on && listeningOpened) {
    // Listening was opened a moment ago in this call, so it is not switched again. If the sound
    // was already on before, it is switched on once more for the current channel of an NVR, and
    // that answer decides the listening flag.
    listenAnswer = true;
  } else if (on) {
    listenAnswer =
        co_await switchOutAudio(handle, deviceId, true, entry->isNvr ? std::optional<int>(current) : std::nullopt);
    CORE_GUARD_OR_RETURN(self);
  }
  std::vector<int64_t> toMark = txtIds.value_or(std::vector<int64_t>{});
  // An NVR has one current channel, so out of the given cells only those showing it are marked.
  // With textures 11, 12 and 13 and channel 1 shown in 12, an opening first sets isTalking to
  // false on all three, and then 12 alone gets true below.
  if (entry->isNvr && current >= 0 && txtIds) {
    const auto& channels = entry->nvrList;
    // The current channel may lie beyond the channel list or point at a null entry, so both are
    // tested before the id is read.
    const std::string channelId = current < static_cast<int>(channels.size()) && channels[static_cast<size_t>(current)]
                                      ? channels[static_cast<size_t>(current)]->id
                                      : std::string();
    auto& sync = LivePageSources::sync();
    toMark.clear();
    for (const int64_t texture : *txtIds) {
      auto control = texture > 0 ? sync.getVideoControlState(widgets::kLivePlayType, texture) : nullptr;
      if (!control) continue;
      if (control->cid.value().toStdString() == channelId) toMark.push_back(texture);
      if (on) {
        widgets::VideoControlStates::ControlUpdate update;
        update.isTalking = false;
        if (listenAnswer.value_or(false)) update.isListening = false;
        writeLiveCell(texture, update);
      }
    }
  }
  // When the switch failed, no new talk state is written here. The failure marks were already set
  // inside switchInputAudio.
  if (switched) {
    for (const int64_t texture : toMark) {
      widgets::VideoControlStates::ControlUpdate update;
      update.isTalking = on;
      if (on && listenAnswer.value_or(false)) update.isListening = true;
      if (!on && listeningClosed) update.isListening = false;
      writeLiveCell(texture, update);
    }
  }
}

// Switches the microphone in the player and, for an NVR, the talk channel on the device. Opening
// sends the device command first and then starts the microphone; closing does it the other way
// round. The result is true only when the player and any needed command both succeeded.
QCoro::Task<bool> LiveSoundLogic::switchInputAudio(int64_t clientPtr, std::string deviceId, bool on,
                                                   std::optional<int> channel, bool checkOtherTalking,
                                                   std::optional<bool> isNvr) {
  using namespace app_video_preview_talk;
  auto self = core::guard(this);
  if (on && checkOtherTalking) {
    const bool go = co_await _prepareOpenInputAudio(deviceId);
    CORE_GUARD_OR_RETURN(self, false);
    if (!go) co_return false;
  }
  const auto entry = devices_.getDModelById(deviceId);
  // nvrTalkChannels holds the channel whose open command was last sent successfully. A record
  // there is enough to treat the device as an NVR when neither the caller nor the device entry
  // says so.
  const bool recorded = state().nvrTalkChannels.count(deviceId) != 0;
  const bool nvr = isNvr.value_or((entry && entry->isNvr) || recorded);
  // Closing an NVR with no recorded channel sends no device command, because no open talk channel
  // is known. Only the player's microphone is switched off then.
  const bool useNvrCommand = nvr && (on || recorded);
  bool nvrFailed = false;
  std::optional<int> talkChannel;
  std::shared_ptr<model::DeviceInfo> info;
  if (useNvrCommand) {
    talkChannel = _resolveNvrTalkChannel(deviceId, on, channel, entry.get());
    info = listedLiveDevice(deviceId);
    // An opening gives up before the microphone is touched. A close goes on, so that the local
    // microphone is still switched off, but nvrFailed makes the whole call report failure.
    if (!talkChannel || !info) {
      if (on) {
        failSnack();
        co_return false;
      }
      nvrFailed = true;
    } else if (on) {
      const std::shared_ptr<device::CameraDevice> session = info->device();
      bool ok = true;
      // One talk channel is kept per NVR. If channel 2 is recorded and 5 is wanted, 2 is closed
      // first and then 5 is opened; if closing 2 fails, 5 is not tried. Asking for 2 again skips
      // the close and only repeats the open command.
      if (const auto other = state().nvrTalkChannels.find(deviceId);
          other != state().nvrTalkChannels.end() && other->second != *talkChannel) {
        ok = co_await _switchNvrTalkProtocol(session, deviceId, other->second, false);
        CORE_GUARD_OR_RETURN(self, false);
      }
      if (ok) {
        ok = co_await _switchNvrTalkProtocol(session, deviceId, *talkChannel, true);
        CORE_GUARD_OR_RETURN(self, false);
      }
      if (!ok) {
        failSnack();
        co_return false;
      }
    }
  }
  bool playerOn = false;
  // An exception from the player is logged and leaves playerOn false. The code below still runs,
  // so a close still sends the NVR command and a failed opening is still marked.
  try {
    auto switching = player().switchInputAudio(clientPtr, on);
    const auto reply = co_await std::move(switching);
    playerOn = player_binding::isTrue(reply);
  } catch (const std::exception& error) {
    KQLog::error("对讲录音开关异常 did=" + deviceId + " client=" + std::to_string(clientPtr) +
                     " onOff=" + (on ? "true" : "false") + " error=" + error.what(),
                 "PLAY");
  }
  CORE_GUARD_OR_RETURN(self, false);
  // The talk channel is closed after the microphone, and also when the player reported a failure.
  // With nvrFailed still false, both info and talkChannel are known to be set, so reading them
  // here is valid.
  if (!on && useNvrCommand && !nvrFailed) {
    const std::shared_ptr<device::CameraDevice> session = info->device();
    nvrFailed = !co_await _switchNvrTalkProtocol(session, deviceId, *talkChannel, false);
    CORE_GUARD_OR_RETURN(self, false);
  }
  const bool succeeded = playerOn && !nvrFailed;
  // Success stores the talk state and lifts a pending close. A failed opening marks the device as
  // needing a close, since its talk side may already be open. A failed NVR command on closing does
  // the same. If only the player failed to close, the records stay as they were.
  if (succeeded) {
    _soundRecordOf(deviceId)->isTalking.set(on);
    _clearDeviceTalkCloseRequired(deviceId);
  } else if (on) {
    _markDeviceTalkCloseRequired(deviceId, "AudioInputSwitchFailed", 0);
    KQLog::error("对讲录音开关返回失败 did=" + deviceId + " client=" + std::to_string(clientPtr), "PLAY");
  } else if (nvrFailed) {
    _markDeviceTalkCloseRequiredWithReason(deviceId, shell::trKey("操作失败，请稍后再试"));
  }
  co_return succeeded;
}

// Gives true for yes, false for no, and no value when the dialog was left without an answer or the
// logic is gone. Callers must keep no value apart from no, because no still lets the new talk
// open.
QCoro::Task<std::optional<bool>> LiveSoundLogic::questionDialogSwitchInputAudio() {
  auto self = core::guard(this);
  LiveQuestion question;
  question.message = shell::trKey("当前有其它设备正在对讲,是否关闭它们?");
  question.checks = {shell::trKey("记住我的选择"), shell::trKey("关闭其它设备对讲时同时关闭其音频输出")};
  question.ticked = {false, state().awaysCloseOtherOutAudioWhenCloseOtherInputAudio.value_or(false)};
  question.buttons = {{"no", shell::trKey("否"), 0}, {"yes", shell::trKey("是"), 1, true}};
  auto asking = askLiveQuestion(std::move(question));
  const LiveQuestionAnswer answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!answer.value) co_return std::nullopt;
  const bool yes = *answer.value == 1;
  // Either answer can be remembered. A remembered no also suppresses the question later, and the
  // other talks then simply stay open.
  if (answer.checks.at(0)) state().awaysCloseOtherInputAudioWhenOpenInputAudio = yes;
  // Stored on a yes even when the first box is not ticked, because _closeOtherInputAudio reads
  // this choice from the state right afterwards.
  if (yes) state().awaysCloseOtherOutAudioWhenCloseOtherInputAudio = answer.checks.at(1);
  co_return yes;
}

std::vector<std::string> LiveSoundLogic::_otherTalkingDevices(const std::string& deviceId) const {
  std::vector<std::string> others;
  const auto& pending = state().deviceTalkCloseRequiredIds.value();
  for (const auto& [id, record] : state().userVideoControlStates.value()) {
    if (id == deviceId || !record) continue;
    // A device with a pending close has isTalking set to false although its own side may still be
    // open, so the pending set is consulted as well.
    if (record->isTalking.value().value_or(false) || pending.count(id) != 0) others.push_back(id);
  }
  return others;
}

// True means the new talk may open. That is the case when no other device talks, when the others
// were asked to close, and when the user chose to leave them open. A dismissed question stops the
// opening.
QCoro::Task<bool> LiveSoundLogic::_prepareOpenInputAudio(std::string deviceId) {
  auto self = core::guard(this);
  if (_otherTalkingDevices(deviceId).empty()) co_return true;
  std::optional<bool> closeOthers = state().awaysCloseOtherInputAudioWhenOpenInputAudio;
  if (!closeOthers) {
    closeOthers = co_await questionDialogSwitchInputAudio();
    CORE_GUARD_OR_RETURN(self, false);
    if (!closeOthers) co_return false;
  }
  if (*closeOthers) {
    co_await _closeOtherInputAudio(deviceId);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return true;
}

QCoro::Task<void> LiveSoundLogic::_closeOtherInputAudio(std::string deviceId) {
  using namespace app_video_preview_talk;
  auto self = core::guard(this);
  // The list is a snapshot returned by value, so closing a talk can change the records and the
  // pending set without disturbing this loop.
  for (const std::string& other : _otherTalkingDevices(deviceId)) {
    const int64_t handle = liveClientHandle(listedLiveDevice(other));
    if (handle <= 0) continue;
    // Does not lead back into the question about other talks, because switchInputAudio asks it
    // only for an opening.
    const bool closed = co_await switchInputAudio(handle, other, false);
    CORE_GUARD_OR_RETURN(self);
    // A device that could not be closed keeps its talk flag in the cells and its sound, and the
    // loop goes on with the next one.
    if (!closed) continue;
    const bool alsoSound = state().awaysCloseOtherOutAudioWhenCloseOtherInputAudio.value_or(false);
    bool soundOff = false;
    if (alsoSound) {
      soundOff = co_await switchOutAudio(handle, other, false);
      CORE_GUARD_OR_RETURN(self);
    }
    for (const int64_t texture : liveCellsOfDevice(other)) {
      widgets::VideoControlStates::ControlUpdate update;
      update.isTalking = false;
      if (alsoSound && soundOff) update.isListening = false;
      writeLiveCell(texture, update);
    }
  }
}

// Sends the player the device's base information together with its audio rate value. It returns
// true only when the player confirms, and the caller opens the microphone only then.
QCoro::Task<bool> LiveSoundLogic::_syncLiveTalkDeviceInfo(std::shared_ptr<model::DeviceDesktop> entry,
                                                          int64_t clientPtr) {
  using namespace app_video_preview_talk;
  if (clientPtr < 1 || !entry) co_return false;
  auto self = core::guard(this);
  const std::string deviceId = entry->ownDevice().id;
  auto* list = runningDeviceList();
  nlohmann::ordered_json base = list ? list->getBaseInfo(entry->ownDevice(), entry->isNvr)
                                     : nlohmann::ordered_json{{"id", deviceId}, {"isNvr", entry->isNvr}};
  auto& manager = stores::DeviceManager::getInstance();
  std::string rate = manager.getSuconnectpportAudio16k(deviceId).value_or("0");
  // A "0" may just mean that the store has no answer yet. The device is asked for its status with
  // a two second limit, the reply itself is dropped, and the store is read again. If it still has
  // nothing, "0" is sent.
  if (rate == "0") {
    if (const auto info = listedLiveDevice(deviceId); info && info->device()) {
      if (auto* status = info->device()->layer<device::StatusCommand>()) {
        (void)co_await status->getStatusOther(std::chrono::seconds(2));
        CORE_GUARD_OR_RETURN(self, false);
        rate = manager.getSuconnectpportAudio16k(deviceId).value_or("0");
      }
    }
  }
  base["audio_16k"] = rate;
  base["support_audio16k"] = rate;
  // The JSON goes through QVariant to the player's own value type. If the result is not a map, an
  // empty map is sent instead.
  const QVariant map = QJsonDocument::fromJson(QByteArray::fromStdString(base.dump())).toVariant();
  const engine::EncodableValue value = player_binding::encodableOfVariant(map);
  const auto* asMap = value.GetIf<engine::EncodableMap>();
  // Named before the await: g++ 12 destroys a temporary of a co_await expression twice.
  auto updating = player().updateDeviceInfo(clientPtr, asMap ? *asMap : engine::EncodableMap{});
  const auto reply = co_await std::move(updating);
  CORE_GUARD_OR_RETURN(self, false);
  const bool sent = player_binding::isTrue(reply);
  if (!sent) KQLog::file("对讲设备信息同步失败:" + deviceId, "PLAY");
  co_return sent;
}

// Returns true when the player took the volume, false when there is no usable handle or the player
// declined, and no value when the reply was an error or the logic is gone.
QCoro::Task<std::optional<bool>> LiveSoundLogic::setLiveAudioInputVolume(std::string deviceId, int volume,
                                                                         int channel) {
  using namespace app_video_preview_talk;
  auto self = core::guard(this);
  const int64_t handle = liveClientHandle(listedLiveDevice(deviceId));
  if (handle <= 0) co_return false;
  // The range is 0 to 150, so 200 becomes 150 and -5 becomes 0. The clamped value is what the
  // record and the cells store, and only after the player accepted it.
  const int clamped = std::clamp(volume, 0, 150);
  const auto reply = co_await player().setAudioInputVolume(handle, clamped);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.ok()) co_return std::nullopt;
  if (!player_binding::isTrue(reply)) co_return false;
  _soundRecordOf(deviceId)->audioInputVolume.set(clamped);
  auto& sync = LivePageSources::sync();
  for (const int64_t texture : liveCellsOfDevice(deviceId)) {
    auto control = sync.getVideoControlState(widgets::kLivePlayType, texture);
    // A negative channel means all live cells of the device; otherwise only the cells showing that
    // channel take the value.
    if (!control || (channel >= 0 && control->channel.value() != channel)) continue;
    control->audioInputVolume.set(clamped);
  }
  co_return true;
}

int LiveSoundLogic::getLiveAudioInputVolume(const std::string& deviceId) const {
  const int64_t handle = liveClientHandle(listedLiveDevice(deviceId));
  // Without a connected player handle the volume is reported as 100.
  return handle <= 0 ? 100 : player().getAudioInputVolume(handle);
}

// No value can mean that the device is not in the list, which is different from a microphone that
// is off.
std::optional<bool> LiveSoundLogic::getLiveAudioInputState(const model::DeviceModel& device) const {
  const auto info = listedLiveDevice(device.id);
  if (!info) return std::nullopt;
  return player().getAudioInputState(liveClientHandle(info));
}

QCoro::Task<void> LiveSoundLogic::closeAudio(std::string deviceId, std::optional<std::vector<int64_t>> txtIds) {
  using namespace app_video_preview_talk;
  auto self = core::guard(this);
  const auto info = listedLiveDevice(deviceId);
  if (!info) co_return;
  bool stopped = true;
  const auto owners = _pageShareListeningOwners.find(deviceId);
  // The device's sound stream is shared with page-share listeners. While an owner is still
  // recorded for this device the stream stays on, and only the player's sound and microphone are
  // switched off below.
  if (owners == _pageShareListeningOwners.end() || owners->second.empty()) {
    stopped = co_await switchDeviceSoundStream(info, false);
    CORE_GUARD_OR_RETURN(self);
  }
  KQLog::file(std::string("监听:Off switchAudio>>") + (stopped ? "true" : "false"), "livePLAY");
  const int64_t handle = liveClientHandle(info);
  if (handle <= 0) co_return;
  const bool soundOff = co_await switchOutAudio(handle, deviceId, false);
  CORE_GUARD_OR_RETURN(self);
  // Tried whatever the sound switch returned, so a failure there does not leave the microphone
  // open.
  const bool talkOff = co_await switchInputAudio(handle, deviceId, false);
  CORE_GUARD_OR_RETURN(self);
  // One successful switch is enough to clear both flags in the given cells. The update goes to the
  // active play type, unlike writeLiveCell, which drops writes outside live play.
  if ((soundOff || talkOff) && txtIds) {
    for (const int64_t texture : *txtIds) {
      widgets::VideoControlStates::ControlUpdate update;
      update.isListening = false;
      update.isTalking = false;
      LivePageSources::sync().updateVideoControlState(LivePageSources::sync().activePlayType(), texture, update);
    }
  }
}

}  // namespace pages
