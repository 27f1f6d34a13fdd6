// The start of a device recording: the source chosen for the recording (card file,
// cached copy, NVR channel, card timeline), the device command that makes the camera
// send it, and the player's record call.
#include <QJsonDocument>
#include <QRandomGenerator>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/encodable_variant.h"
#include "player_binding/video_control_state.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {
namespace local_replay_start_detail {

// What the player's recordPlay is given.
struct PlayArguments {
  // Holds the recording's size for a card file, a cached copy and the card timeline. An NVR replay
  // puts the value of pindexs.data() here instead.
  int64_t size = 0;
  // Depends on the source as well: the headFlag value for a card file or cached copy, the nvrIndex
  // for an NVR, and the channel with an optional 256 added for the card timeline.
  int64_t flags = 0;
  // 0 for a card file, 1 for the card timeline, 2 for a cached copy. For an NVR it is the
  // recordType that the preparation returned.
  int64_t kind = 0;
  // 0 for a card file, the requested offset for a cached copy, the key shared with the device
  // command for the card timeline, and the prepared rdKey for an NVR.
  int64_t key = 0;
};

// The stream channel a card file downloads on.
constexpr int kCardFileChannel = 2;

}  // namespace local_replay_start_detail

// Answers from the bookkeeping of the previous start, without asking the camera. A card file
// counts as running while a download name is held, a card timeline while a playing name is held.
// Cached copies and NVR replays occupy no card channel here and give nullopt.
std::optional<int> LocalReplayEngine::_runningCardTransferChannel(const std::string& deviceId) const {
  const auto source = state_.recordType.find(deviceId);
  if (source == state_.recordType.end()) return std::nullopt;
  if (source->second == LocalRecordSource::cardFile) {
    const auto downloading = state_.currentDownloadFileName.find(deviceId);
    // An empty name means the same as a missing one, because startRecordPlay clears names in place
    // as well as erasing them.
    if (downloading == state_.currentDownloadFileName.end() || downloading->second.empty()) return std::nullopt;
    return local_replay_start_detail::kCardFileChannel;
  }
  if (source->second == LocalRecordSource::cardTimeline && state_.currentPlayingFileName.count(deviceId))
    return timelineChannel;
  return std::nullopt;
}

// Stops the sender first, then the player, and resets the state last, so the caller can start anew
// on the same channel. The replies are discarded: a refused stop does not hold up the new start.
// The card pointer is not owned, so the caller must keep its camera alive until this finishes.
QCoro::Task<void> LocalReplayEngine::_endCardTransfer(device::CardCommand* card, int64_t handle,
                                                      widgets::NvrCompatibleInfo info) {
  auto self = core::guard(this);
  KQLog::file("新的回放替换未完成的卡传输，先停止设备发送: device=" + info.deviceId, kLogTag);
  if (card) {
    auto stopping = card->stopRecordFile();
    (void)co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self);
  }
  // Without a valid handle there is no player session to quit, but the state below is still reset.
  if (handle > 0) {
    auto quitting = player_.quitRecordPlay(handle, -1);
    (void)co_await std::move(quitting);
    CORE_GUARD_OR_RETURN(self);
  }
  // Nothing plays or downloads until the next start says so.
  _clearCurrentPlayingFileName(info, false);
  state_.currentDownloadFileName.erase(info.deviceId);
  ensureControlState(info.mainId)->isPlaying.set(false);
}

// Converts by way of JSON text: dump, parse into Qt's variant tree, then encode for the player.
// Anything that does not end up as a map gives an empty map, so the caller needs no null check.
engine::EncodableMap playerDeviceInfoOf(const nlohmann::ordered_json& info) {
  const QVariant map = QJsonDocument::fromJson(QByteArray::fromStdString(info.dump())).toVariant();
  const engine::EncodableValue value = player_binding::encodableOfVariant(map);
  const auto* asMap = value.GetIf<engine::EncodableMap>();
  return asMap ? *asMap : engine::EncodableMap{};
}

// The arguments are taken by value because the coroutine suspends many times and the caller's
// objects may be gone by then. After each suspension the guard ends the run if the engine no
// longer exists. The result is true only when the player accepted the recording.
QCoro::Task<bool> LocalReplayEngine::startRecordPlay(std::shared_ptr<model::DeviceModel> device, std::string recordName,
                                                     int offset) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const std::string& deviceId = info.deviceId;
  if (const auto scrubbed = sync().preserveReplayControlStateForSourceSwitch(kRecordMode, deviceId)) {
    auto settling = setReplaySpeed(scrubbed->key, scrubbed->speed);
    co_await std::move(settling);
    CORE_GUARD_OR_RETURN(self, false);
  }
  if (ports_.isCacheTaskRunning && ports_.isCacheTaskRunning(deviceId)) {
    notify("提示", shell::trKey("缓存任务执行中，暂不支持播放"), std::chrono::seconds(3));
    co_return false;
  }
  if (!listedEntry(info.mainId)) co_return false;
  // A shared pointer keeps the chosen recording alive through the awaits below, even if the
  // device's list of recordings is replaced meanwhile.
  std::shared_ptr<model::RecordFileModel> record;
  if (const auto* files = state_.recordings.find(deviceId)) {
    for (const auto& file : *files)
      if (file && file->recordName == recordName) {
        record = file;
        break;
      }
  }
  if (!record) {
    KQLog::debug("未找到指定文件 : " + recordName + " ");
    co_return false;
  }
  auto looking = devices_.checkRecordFileLocalExists(recordName + ".kq", deviceId);
  const std::optional<std::string> cachedPath = co_await std::move(looking);
  CORE_GUARD_OR_RETURN(self, false);
  KQLog::debug("文件路径: " + cachedPath.value_or(""));
  // Both are fetched after the file lookup has resumed, since the check made before it says
  // nothing about the list as it is now.
  const auto desktop = devices_.getDModelById(info.mainId);
  const auto entry = listedEntry(info.mainId);
  if (!desktop || !entry) {
    // The list was rebuilt meanwhile.
    KQLog::file("回放设备已不在设备列表中: device=" + deviceId, kLogTag);
    co_return false;
  }
  const int64_t handle = clientHandle(info.mainId, true);
  // The player must have taken the device's current info before recordPlay is called on the same
  // handle; a refusal ends the start here.
  auto updating = player_.updateDeviceInfo(handle, playerDeviceInfoOf(devices_.getBaseInfo(desktop->ownDevice(), info.isNvr)));
  const player_binding::PlayerReply updated = co_await std::move(updating);
  CORE_GUARD_OR_RETURN(self, false);
  if (!player_binding::isTrue(updated)) {
    notify("播放失败", shell::trKey("未找到指定设备信息"), std::chrono::seconds(3));
    co_return false;
  }
  if (info.isNvr && !canStartNvrReplay(*device, true)) co_return false;
  state_.clickPosSecTime[deviceId] = offset;
  // Forgotten here and set again only once the player accepts a start that also fills the cache,
  // so a failed start leaves no stale entry.
  _playbackCacheFileByDevice.erase(deviceId);

  const std::shared_ptr<device::CameraDevice> camera = entry->device();
  device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
  local_replay_start_detail::PlayArguments play;
  bool deviceAnswer = false;
  bool cachedWhilePlaying = false;
  bool cardStreamStarted = false;  // a card command was written: stopped again when the player refuses
  std::optional<NvrReplayPrepareResult> prepared;
  const auto held = state_.currentDownloadFileName.find(deviceId);
  std::string downloading = held == state_.currentDownloadFileName.end() ? std::string() : held->second;
  // A new transfer on the channel of one that still sends: the device would send the
  // new one right behind the old one's rest, and the player could not tell them apart.
  const std::optional<int> running = _runningCardTransferChannel(deviceId);
  // Ends the old transfer only if it uses the channel the new one needs; nullopt never equals a
  // channel. The local name is cleared too, so later comparisons do not take the ended download
  // for one in progress.
  auto endRunningOn = [&](int channel) -> QCoro::Task<void> {
    if (running != channel) co_return;
    auto ending = _endCardTransfer(card, handle, info);
    co_await std::move(ending);
    downloading.clear();
  };
  // The order of the cases matters. Without a timeline and a cached copy the whole card file is
  // fetched; a cached copy wins for a device that is not an NVR; an NVR prepares its own replay.
  // What reaches the last case therefore has a timeline, which is why it can be dereferenced
  // there.
  if (!record->timeLine && !cachedPath) {
    state_.clickPosSecTime[deviceId] = 0;
    state_.recordType[deviceId] = LocalRecordSource::cardFile;
    play = {record->recordSize, headFlag(record->recordHead), 0, 0};
    // With a size of 0 no command goes to the camera, yet the player is still asked to play.
    if (record->recordSize < 1) {
      deviceAnswer = true;
    } else {
      cachedWhilePlaying = true;
      // This file is already being downloaded, so the running transfer is reused and no second
      // command is sent.
      if (normalizedName(downloading) == normalizedName(recordName)) {
        deviceAnswer = true;
      } else {
        auto ending = endRunningOn(local_replay_start_detail::kCardFileChannel);
        co_await std::move(ending);
        CORE_GUARD_OR_RETURN(self, false);
        if (card) {
          auto starting = card->startRecordFile(recordName);
          deviceAnswer = co_await std::move(starting);
          CORE_GUARD_OR_RETURN(self, false);
        }
        // Named only once the command is out: a name that was not sent would keep the
        // next start from sending it.
        if (deviceAnswer) {
          state_.currentDownloadFileName[deviceId] = recordName;
          cardStreamStarted = true;
        }
      }
    }
  } else if (cachedPath && !info.isNvr) {
    state_.recordType[deviceId] = LocalRecordSource::cachedCopy;
    deviceAnswer = true;
    play = {record->recordSize, headFlag(record->recordHead), 2, offset};
  } else if (info.isNvr) {
    auto preparing = prepareAndStartNvrReplay(camera, info, desktop, cachedPath, record, offset);
    prepared = co_await std::move(preparing);
    CORE_GUARD_OR_RETURN(self, false);
    if (!prepared || !prepared->result) co_return false;
    play = {desktop->pindexs.data(), *info.nvrIndex, prepared->recordType, prepared->rdKey};
    deviceAnswer = true;
  } else {
    state_.recordType[deviceId] = LocalRecordSource::cardTimeline;
    const std::vector<int64_t> frame = record->timeLine->getFrameNo(offset);
    if (frame.empty()) co_return false;
    // Successive timeline starts alternate between channels 2 and 3, so a new one never meets the
    // previous timeline on its channel. With timelineChannel at 3 the new start takes 2, and only
    // a card file download, which also uses 2, has to be ended first.
    const int channel = timelineChannel == 2 ? 3 : 2;
    auto ending = endRunningOn(channel);
    co_await std::move(ending);
    CORE_GUARD_OR_RETURN(self, false);
    if (offset >= 1 && normalizedName(downloading) == normalizedName(recordName)) {
      // The transfer of that file is no longer followed as a cache.
      state_.currentDownloadFileName[deviceId].clear();
    }
    // Ranges from 0 to 9998. The same key goes to the device command and to recordPlay, so both
    // sides refer to one transfer.
    const int key = static_cast<int>(QRandomGenerator::global()->bounded(9999));
    if (card) {
      auto starting = card->startRecordLineFile(record->timeLine->recordTime, static_cast<int>(record->timeLine->recordAlarm),
                                                channel, static_cast<int>(frame.front()), key);
      deviceAnswer = co_await std::move(starting);
      CORE_GUARD_OR_RETURN(self, false);
    }
    timelineChannel = channel;
    cardStreamStarted = deviceAnswer;
    // A start from the beginning is treated as a download of the file, so its name is held and it
    // counts as caching while it plays. A start further in is not.
    if (offset < 1 && deviceAnswer) {
      state_.currentDownloadFileName[deviceId] = recordName;
      cachedWhilePlaying = true;
    }
    // An offset of 0 on channel 3 gives flags 3; an offset of 12 on the same channel gives 259.
    play = {record->recordSize, channel + (offset > 0 ? 256 : 0), 1, key};
  }
  if (!deviceAnswer || handle <= 0) co_return false;

  const auto control = ensureControlState(info.mainId);
  auto playing = player_.recordPlay(handle, play.size, play.flags, play.kind, play.key, recordName);
  const player_binding::PlayerReply reply = co_await std::move(playing);
  CORE_GUARD_OR_RETURN(self, false);
  const bool started = player_binding::isTrue(reply);
  if (started) {
    // The playing state is recorded only after the player has accepted. The playing name set here
    // is also what marks a card timeline as running at the next start.
    control->isPlaying.set(true);
    state_.currentPlayingFileName[deviceId] = recordName;
    if (ports_.applyAudioAvailability) ports_.applyAudioAvailability(deviceId, std::nullopt);
    if (cachedWhilePlaying) _playbackCacheFileByDevice[deviceId] = recordName;
    state_.deviceControlStates.update([](auto&) {});
    co_return true;
  }
  // Only the NVR case fills prepared, so what that preparation set up is undone here. A cached
  // copy started nothing on the device and needs no undoing.
  if (prepared) {
    auto rollingBack = _rollbackPreparedNvrReplay(camera, desktop, info, *prepared);
    co_await std::move(rollingBack);
    CORE_GUARD_OR_RETURN(self, false);
  } else if (cardStreamStarted && card) {
    // The camera would stream to nobody.
    KQLog::file("播放器未接受本地回放，停止设备发送: device=" + deviceId + ", file=" + recordName, kLogTag);
    auto stopping = card->stopRecordFile();
    (void)co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self, false);
    // Clearing the name makes the next start send the command again and not take the stopped
    // download for a running one. The comparison spares a different name stored during the await.
    auto name = state_.currentDownloadFileName.find(deviceId);
    if (name != state_.currentDownloadFileName.end() && normalizedName(name->second) == normalizedName(recordName))
      name->second.clear();
  }
  co_return false;
}

}  // namespace pages::local_play
