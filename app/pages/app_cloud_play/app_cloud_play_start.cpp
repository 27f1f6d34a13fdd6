// The start and stop of a device's cloud replay. Every await lets another start or stop
// of the device run: after each one the start checks that its serials are still the
// device's and that the device is still selected, and gives up ("cancelled") otherwise.
#include <algorithm>
#include <filesystem>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "model/interface/i_small_providers.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_message_fallback.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "pages/common/replay_timeline_lookup.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_cloud_play_start {

using Json = nlohmann::ordered_json;
using cloud_play::CloudReplayCommandResult;
using TextList = std::vector<std::string>;

// The least a failure says about a known device, used alone when the start is refused for the
// device and not for the file.
Json deviceData(const model::DeviceModel& device) {
  return Json{{"deviceId", device.id}, {"deviceName", device.name.value()}};
}

Json fileData(const widgets::RecordFileTimeline& entry) { return replayTimelineFileData(entry); }

std::string legacyCacheLine(const std::string& fileName, int64_t streams) {
  return "清理旧版普通 MP4 多路云缓存: file=" + fileName + ", streams=" + std::to_string(streams);
}

std::string legacyCacheFailureLine(const std::string& fileName, const std::string& error) {
  return "清理旧版普通 MP4 多路云缓存失败: file=" + fileName + ", err=" + error;
}

std::string refreshLogLine(const std::string& deviceId, const std::string& fileName, size_t count) {
  return "云回放远端 source 打开失败后刷新地址: device=" + deviceId + ", file=" + fileName + ", count=" + std::to_string(count);
}

}  // namespace app_cloud_play_start

using namespace app_cloud_play_start;

// What one start carries from step to step. It lives in the coroutine frame of
// startCloudRecordPlayWithResult; startResolved and startIfCurrent hold it by reference across
// their awaits, which works because their callers await them to the end.
struct AppCloudPlayLogic::StartRun {
  std::shared_ptr<model::DeviceModel> device;
  widgets::RecordFileTimeline entry;
  int playPosSec = 0;
  std::optional<int> requestedOffset;
  // Empty until beginStart fills it, so the aborted check means something only after that call.
  cloud_play::StartTicket ticket;
  int64_t handle = 0;
  // `message` says the entry holds a message and not a video group; `container` is an AOV record
  // or an .mp4 name and becomes the player's mode flag 1.
  bool isAov = false, container = false, message = false;
  // The id written in the message or group, which may be the marker "CloudLocalFile" instead of
  // the id of the selected device.
  std::string groupDeviceId;
  TextList urls;

  // File fields are laid over the device fields, so the file wins on an equal key. The offset is
  // the timeline's when one was given: playPosSec 40 with a requested 75 reports 75, without a
  // request 40.
  Json data() const {
    Json out = deviceData(*device);
    const Json file = fileData(entry);
    for (auto it = file.begin(); it != file.end(); ++it) out[it.key()] = it.value();
    out["requestedOffsetSeconds"] = requestedOffset.value_or(playPosSec);
    return out;
  }
};

// The selection is read afresh at each call, so deselecting the device in the middle of a start
// ends it just as a newer start or a stop does.
bool AppCloudPlayLogic::aborted(const StartRun& run) const {
  return !runtime_.isCurrent(run.ticket, isDeviceSelected(run.device->id));
}

CloudReplayCommandResult AppCloudPlayLogic::startCancelled(const StartRun& run) const {
  return CloudReplayCommandResult::failure("cloud_replay_start_cancelled", shell::trKey("云回放启动已被新的操作取消。").toStdString(), run.data());
}

// The cancel test must come first: clearing the runtime state for an overtaken start would wipe
// what the newer start of the same device has recorded.
CloudReplayCommandResult AppCloudPlayLogic::startFailed(const StartRun& run, const char* code) {
  if (aborted(run)) return startCancelled(run);
  _clearCloudReplayRuntimeState(run.device->id, false);
  return CloudReplayCommandResult::failure(code, shell::trKey("云回放播放器启动失败。").toStdString(), run.data());
}

// Refuses what cannot play, takes a ticket, finds the player handle, quits another file still
// playing, then leaves the choice of the source to startResolved. The device and entry come by
// value so that they outlive every suspension.
QCoro::Task<CloudReplayCommandResult> AppCloudPlayLogic::startCloudRecordPlayWithResult(
    std::shared_ptr<model::DeviceModel> device, widgets::RecordFileTimeline entry, int playPosSec,
    std::optional<int> requestedTimelineOffsetSec) {
  auto self = core::guard(this);
  if (!device) co_return CloudReplayCommandResult::failure("cloud_replay_device_not_selected", shell::trKey("目标设备未被选中，无法启动云回放。").toStdString());
  StartRun run{device, std::move(entry), playPosSec, requestedTimelineOffsetSec, {}, 0, false, false, false, {}, {}};
  // Tested before the ticket is taken, so a click on a preview-only entry leaves the device's
  // running replay or pending start as it was.
  if (run.entry.previewOnly) {
    Json data = deviceData(*device);
    const Json file = fileData(run.entry);
    for (auto it = file.begin(); it != file.end(); ++it) data[it.key()] = it.value();
    co_return CloudReplayCommandResult::failure("cloud_replay_preview_only", shell::trKey("该时间点只有图文预览，没有可播放视频。").toStdString(), data);
  }
  const std::string deviceId = device->id;
  if (!isDeviceSelected(deviceId))
    co_return CloudReplayCommandResult::failure("cloud_replay_device_not_selected",
                                                shell::trKey("目标设备未被选中，无法启动云回放。").toStdString(), deviceData(*device));
  // This and the previous file name are read before beginStart, which is given the new name; read
  // later, the comparison that decides on quitting the old file could see the new one.
  const auto speed = sync().preserveReplayControlStateForSourceSwitch(kCloudMode, deviceId);
  const std::string previous = runtime_.currentFileName(deviceId);
  // From here on, earlier starts of this device fail their next aborted check. Each early return
  // below must also drop the requested name, or the device would keep a file that never started.
  run.ticket = runtime_.beginStart(deviceId, run.entry.fileName);
  // The speed a scrubbing cell settled on goes on with the new source.
  if (speed) {
    co_await setCloudReplaySpeed(speed->key, speed->speed);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
  }
  const auto entryInfo = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  if (!entryInfo) {
    runtime_.dropRequestedFile(run.ticket);
    co_return CloudReplayCommandResult::failure("cloud_replay_device_runtime_not_found",
                                                shell::trKey("未能获取到设备运行对象，播放失败。").toStdString(), deviceData(*device));
  }
  // The handle is the player's number for this device; without one no player call can be made, so
  // the start ends before anything native is touched.
  const auto handle = clientHandleOf(deviceId);
  if (!handle) {
    runtime_.dropRequestedFile(run.ticket);
    co_return CloudReplayCommandResult::failure("cloud_replay_player_not_ready", shell::trKey("未能获取到设备信息,播放失败").toStdString(),
                                                deviceData(*device));
  }
  run.handle = *handle;
  engine::EncodableMap identity;
  identity[engine::EncodableValue("id")] = engine::EncodableValue(deviceId);
  // Launched and not awaited, so the start does not wait for the answer. The fuller device info
  // that the source depends on is sent, and awaited, in startIfCurrent.
  core::launch(player_.updateDeviceInfo(run.handle, std::move(identity)), "cloud replay device info");
  // Only a different file is quit here; a new position in the same file goes on, and
  // startIfCurrent decides by the source key. The clear keeps the requested name because it
  // already belongs to this start.
  if (!previous.empty() && !cloud_play::isTargetFileName(previous, run.entry.fileName)) {
    (void)co_await player_.quitCloudReplay(run.handle);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
    _clearCloudReplayRuntimeState(deviceId, true);
    if (aborted(run)) co_return startCancelled(run);
  }
  auto result = co_await startResolved(run);
  CORE_GUARD_OR_RETURN(self, startCancelled(run));
  // A start that ended before its native call leaves no requested name behind.
  if (!result.ok && runtime_.playingFileName(deviceId).empty()) runtime_.dropRequestedFile(run.ticket);
  co_return result;
}

// Tries the sources in order: the copy on disk, the addresses the entry already has, then
// addresses looked up. A plain recording may then play as a single segment; everything else plays
// as a whole file. Both ways retry once with refreshed addresses.
QCoro::Task<CloudReplayCommandResult> AppCloudPlayLogic::startResolved(StartRun& run) {
  auto self = core::guard(this);
  const std::string deviceId = run.device->id;
  const auto& source = run.entry.usrData;
  // get_if yields a pointer to the shared pointer, so both are tested: an entry that holds a null
  // message or a null group ends in the last branch as "no address".
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&source); message && *message) {
    run.groupDeviceId = (*message)->deviceId;
    run.isAov = (*message)->isAovFile;
    // Addresses not asked for yet become an empty list, which is what sends the start to
    // resolveCloudRecordUrls further down.
    run.urls = (*message)->videoUrls.value().value_or(TextList{});
    run.message = true;
  } else if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&source); group && *group) {
    run.groupDeviceId = (*group)->deviceId;
    run.isAov = (*group)->isAovFile.value_or(false);
    run.urls = (*group)->videoUrls.value().value_or(TextList{});
  } else {
    co_return _cloudReplayUrlNotFoundFailure(*run.device, run.entry);
  }
  // The ending is compared without case. "A.MP4" from an ordinary event gives isAov false,
  // container true and flag 1; a name with another ending that is no AOV record gives flag 0.
  const bool mp4 = QString::fromStdString(run.entry.fileName).endsWith(".mp4", Qt::CaseInsensitive);
  // Set before container and flag are derived, since the AOV mark also decides on the channel
  // merge and on the stream count below.
  if (run.groupDeviceId == "CloudLocalFile" && mp4) run.isAov = true;
  run.container = run.isAov || mp4;
  const int flag = run.container ? 1 : 0;
  const int streams = cloud_play::cloudInterleavedVideoStreamCount(cloud_play::streamShapeOf(*run.device), run.container);

  // A cached copy plays without a request.
  const auto local = co_await deviceLogic.checkRecordFileLocalExists(run.entry.fileName, deviceId, true);
  CORE_GUARD_OR_RETURN(self, startCancelled(run));
  if (aborted(run)) co_return startCancelled(run);
  // The copy is tried with no addresses and its own "local:" key. A false answer may mean a
  // refusal or an overtaken start; going on is fine in both cases, because the next startIfCurrent
  // checks the ticket before it does anything.
  if (local && !local->empty()) {
    const bool started = co_await startIfCurrent(run, run.playPosSec, flag, "local:" + run.entry.fileName, {}, streams, *local);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
    if (started) co_return startSucceeded(run, "local:" + run.entry.fileName);
    // An entry marked "CloudLocalFile" plays from its copy or not at all: it fails here and in the
    // branch below instead of asking for addresses.
    if (run.groupDeviceId == "CloudLocalFile") co_return startFailed(run);
  } else if (run.groupDeviceId == "CloudLocalFile") {
    co_return startFailed(run);
  }

  // A lookup happens only when the entry brought no addresses. If the list is still empty
  // afterwards the start ends without clearing the runtime state; the caller drops the requested
  // name.
  if (run.urls.empty()) {
    run.urls = co_await resolveCloudRecordUrls(run.entry);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
    if (aborted(run)) co_return startCancelled(run);
  }
  if (run.urls.empty()) co_return _cloudReplayUrlNotFoundFailure(*run.device, run.entry);
  // Concerns only event MP4s with several addresses; AOV records are left out as their channels
  // are merged below. The old copy has to go before startIfCurrent, which looks on disk again and
  // would hand it to the player.
  if (run.message && run.container && !run.isAov && run.urls.size() > 1) {
    co_await _invalidateLegacyMultiSourceCloudCache(run.device->id, run.entry);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
    if (aborted(run)) co_return startCancelled(run);
  }
  // run.urls is passed as a copy and keeps the resolved addresses; `prepared` is what the player
  // gets. For an AOV record this step may write a merged playlist, which is why it can fail.
  auto ready = _prepareCloudReplaySourceUrls(run.entry, run.urls, run.isAov, run.container);
  if (!ready.ok()) co_return startFailed(run);
  TextList prepared = std::move(*ready.value);
  // The cover is fetched beside the replay and never delays it. A device without a desktop model
  // just gets no cover. The inner get_if cannot be null, because run.message was set from the same
  // entry.
  if (run.message) {
    if (const auto desktop = deviceLogic.getDModelById(deviceId)) {
      const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&run.entry.usrData);
      const int channel = _cloudCoverChannelForPlaybackUrls(*desktop, prepared);
      core::launch(_updateCloudCoverFromMessage(desktop, *message, channel), "cloud replay message cover");
    }
  }
  // Names a whole-file source by label, file and address list, as in "message:a.mp4:u1|u2". Any
  // changed address gives another key, and startIfCurrent takes another key as the sign to quit
  // the old source first.
  const auto key = [&](const char* label, const TextList& urls) {
    std::string joined;
    for (size_t i = 0; i < urls.size(); ++i) joined += (i ? "|" : "") + urls[i];
    return std::string(label) + ":" + run.entry.fileName + ":" + joined;
  };
  // The message label wins over the container one, so "aov" stands for any container file that
  // comes from a group, including a plain .mp4.
  const char* label = run.message ? "message" : (run.container ? "aov" : "cloud");

  // A plain cloud recording plays one segment at a time on devices with a timeline.
  if (!run.message && !run.container) {
    // Neither pointer can be null here: an entry that holds no message and no group has already
    // left at the top of the method.
    const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&run.entry.usrData);
    std::vector<cloud_play::SegmentSpan> spans;
    // A null segment still adds an empty span, so that a position in `spans` stays the position of
    // its address in `prepared`, which the index found below is used for.
    for (const auto& segment : (*group)->original.value())
      spans.push_back(segment ? cloud_play::SegmentSpan{segment->start, segment->end} : cloud_play::SegmentSpan{});
    // The offset is seconds into the recording; the segments' times are epoch seconds.
    spans = cloud_play::recordingSegmentSpans(std::move(spans), (*group)->start);
    const auto index = cloud_play::querySegmentIndex(spans, run.playPosSec);
    // A moment in no segment fails even on devices without a timeline, because this test comes
    // before the timeline one; no whole-file play is tried for it.
    if (!index) {
      Json data = run.data();
      co_return CloudReplayCommandResult::failure("cloud_replay_time_not_found",
                                                  shell::trKey("指定时间点没有可播放的云回放录像。").toStdString(), data);
    }
    // The lookup gives null for a device with no entry, which counts as no timeline. An index past
    // the list, say 3 with three addresses, also falls through to the whole-file play.
    const bool* timeline = deviceLogic.state().supportTimeLine.find(deviceId);
    if (timeline && *timeline && *index < prepared.size()) {
      const int segmentOffset = static_cast<int>(cloud_play::segmentOffsetSeconds(spans[*index], run.playPosSec));
      TextList address(1, prepared[*index]);
      // The index and the single address are part of the key: a jump within the segment keeps the
      // key and the open source, while a jump to another segment of the same file changes it.
      std::string segmentKey = cloud_play::cloudReplaySourceKey(cloud_play::SourceKind::segment, run.entry.fileName,
                                                                address, static_cast<int>(*index));
      // Another segment or a whole-file source is still recorded, so it is quit and its state
      // cleared, with the requested name kept for this start. No aborted check is needed here, as
      // startIfCurrent opens with one.
      if (const auto recorded = runtime_.sourceKey(deviceId); recorded && *recorded != segmentKey) {
        (void)co_await player_.quitCloudReplay(run.handle);
        CORE_GUARD_OR_RETURN(self, startCancelled(run));
        _clearCloudReplayRuntimeState(deviceId, true);
      }
      bool played = co_await startIfCurrent(run, segmentOffset, 0, segmentKey, address);
      CORE_GUARD_OR_RETURN(self, startCancelled(run));
      if (!played && !aborted(run)) {
        const auto refreshed = co_await _refreshCloudRecordUrlsAfterOpenFailure(*run.device, run.entry);
        CORE_GUARD_OR_RETURN(self, startCancelled(run));
        // Retried only when the refreshed list still reaches this segment and its address has
        // changed; the same address would only be refused again.
        if (!aborted(run) && *index < refreshed.size() && refreshed[*index] != prepared[*index]) {
          address.assign(1, refreshed[*index]);
          segmentKey = cloud_play::cloudReplaySourceKey(cloud_play::SourceKind::segment, run.entry.fileName, address,
                                                        static_cast<int>(*index));
          played = co_await startIfCurrent(run, segmentOffset, 0, segmentKey, address);
          CORE_GUARD_OR_RETURN(self, startCancelled(run));
        }
      }
      // `played` is also false for an overtaken start; startFailed tells the two apart and answers
      // "cancelled" without clearing.
      if (!played) co_return startFailed(run);
      co_return startSucceeded(run, segmentKey);
    }
  }

  // Whole-file play, with one retry on freshly resolved addresses.
  std::string sourceKey = key(label, prepared);
  // Only an event MP4 is announced as one file with interleaved channels. AOV records and plain
  // recordings pass 1.
  const int streamCount = run.message && run.container && !run.isAov ? streams : 1;
  bool started = co_await startIfCurrent(run, run.playPosSec, flag, sourceKey, prepared, streamCount);
  CORE_GUARD_OR_RETURN(self, startCancelled(run));
  if (!started && !aborted(run)) {
    const auto fresh = co_await _refreshCloudRecordUrlsAfterOpenFailure(*run.device, run.entry);
    CORE_GUARD_OR_RETURN(self, startCancelled(run));
    // The fresh addresses pass through the same preparation as the first ones, so that the
    // comparison below sets like against like.
    auto again = _prepareCloudReplaySourceUrls(run.entry, fresh, run.isAov, run.container);
    if (!again.ok()) co_return startFailed(run);
    const TextList refreshed = std::move(*again.value);
    if (!aborted(run) && !refreshed.empty() && refreshed != prepared) {
      sourceKey = key(label, refreshed);
      started = co_await startIfCurrent(run, run.playPosSec, flag, sourceKey, refreshed, streamCount);
      CORE_GUARD_OR_RETURN(self, startCancelled(run));
    }
  }
  if (!started) co_return startFailed(run);
  co_return startSucceeded(run, sourceKey);
}

// Runs with no suspension after the last check, so the marks cannot hit a newer start. The
// position kept is that of the whole recording, even when the player was given an offset within a
// segment.
CloudReplayCommandResult AppCloudPlayLogic::startSucceeded(const StartRun& run, const std::string& sourceKey) {
  const std::string& deviceId = run.device->id;
  runtime_.markStarted(deviceId, run.playPosSec, run.entry.fileName, sourceKey);
  // An existing control state is reused so that its other values survive; a new one is made when
  // the device has none or a null one.
  auto control = state().deviceControlStates.find(deviceId) ? *state().deviceControlStates.find(deviceId) : nullptr;
  if (!control) control = std::make_shared<player_binding::VideoControlState>();
  control->isPlaying.set(true);
  state().deviceControlStates.put(deviceId, control);
  Json data = run.data();
  // The mixed offset of run.data() is replaced by separate fields. With playPosSec 40 and a
  // requested 75 the result carries 40 and 75; without a request only playOffsetSeconds 40 is
  // there.
  data.erase("requestedOffsetSeconds");
  data["playOffsetSeconds"] = run.playPosSec;
  if (run.requestedOffset) data["requestedTimelineOffsetSeconds"] = *run.requestedOffset;
  return CloudReplayCommandResult::success(shell::trKey("云回放已开始播放。").toStdString(), data);
}

QCoro::Task<CloudReplayCommandResult> AppCloudPlayLogic::applyDeviceCloudReplayAudioForAi(
    std::shared_ptr<model::DeviceModel> device, std::optional<bool> enabled, std::optional<int> volumePercent) {
  if (!device) co_return CloudReplayCommandResult::failure("cloud_replay_audio_not_ready",
                                                           shell::trKey("云回放尚未播放，无法设置声音。").toStdString());
  // The task is kept in a named variable and awaited in the next statement, so the temporary
  // arguments are not part of the co_await expression.
  auto answer = audio_->applyDeviceCloudReplayAudioForAi(device->id, deviceData(*device), enabled, volumePercent);
  co_return co_await std::move(answer);
}

// Serves both an entry without a message or group and a lookup that found nothing. It changes no
// state; dropping the requested name is left to the start that returns it.
CloudReplayCommandResult AppCloudPlayLogic::_cloudReplayUrlNotFoundFailure(const model::DeviceModel& device,
                                                                          const widgets::RecordFileTimeline& entry) const {
  Json data = deviceData(device);
  const Json file = fileData(entry);
  for (auto it = file.begin(); it != file.end(); ++it) data[it.key()] = it.value();
  return CloudReplayCommandResult::failure("cloud_replay_url_not_found",
                                           shell::trKey("未获取到视频地址,播放失败").toStdString(), data);
}

// A message has four extra channel lists and a group three; an entry with neither gets its
// addresses back unchanged.
TextList AppCloudPlayLogic::_appendCachedAovChannelUrls(const widgets::RecordFileTimeline& entry, TextList urls) {
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData); message && *message) {
    const auto& m = **message;
    return cloud_play::appendChannelUrls(std::move(urls), {m.subVideoUrls.value(), m.sub2VideoUrls.value(),
                                                           m.sub3VideoUrls.value(), m.sub4VideoUrls.value()});
  }
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData); group && *group) {
    const auto& g = **group;
    return cloud_play::appendChannelUrls(std::move(urls),
                                         {g.subVideoUrls.value(), g.sub2VideoUrls.value(), g.sub3VideoUrls.value()});
  }
  return urls;
}

// The extra channels are added first so that the choice and the merge see them. A source that is
// no AOV record returns before the merge and therefore cannot fail; a failed merge is logged here,
// with its reason.
core::Result<TextList> AppCloudPlayLogic::_prepareCloudReplaySourceUrls(const widgets::RecordFileTimeline& entry,
                                                                       TextList urls, bool isAov, bool useFfmpeg) {
  if (isAov) urls = _appendCachedAovChannelUrls(entry, std::move(urls));
  urls = cloud_play::selectCloudReplayUrlsForDesktop(std::move(urls), isAov, useFfmpeg);
  if (!isAov) return core::Result<TextList>::success(std::move(urls));
  auto merged = cloud_play::prepareAovPlaybackUrls(urls);
  if (!merged.ok()) KQLog::file("云回放合并播放列表失败: file=" + entry.fileName + " err=" + merged.errorMessage, "cloudPLAY");
  return merged;
}

QCoro::Task<void> AppCloudPlayLogic::_invalidateLegacyMultiSourceCloudCache(std::string deviceId,
                                                                           widgets::RecordFileTimeline entry) {
  auto self = core::guard(this);
  const auto cached = co_await deviceLogic.checkRecordFileLocalExists(entry.fileName, deviceId, true);
  CORE_GUARD_OR_RETURN(self);
  if (!cached || cached->empty()) co_return;
  const auto counted = co_await player_.getMediaVideoStreamCount(*cached);
  CORE_GUARD_OR_RETURN(self);
  // A failed or missing count becomes 0 and keeps the file: only a count of 2 or more, a proof of
  // separate streams, leads to the deletion.
  const int64_t streams = counted.ok() ? counted.value->value_or(0) : 0;
  if (streams <= 1) co_return;
  // A copy cached before the player read the channels interleaved from one file: it
  // holds the channels as separate streams and must be fetched again.
  std::error_code error;
  // The error_code form reports a refusal instead of throwing. On a refusal the method leaves
  // before the timeline marks change, so the entry still shows the copy that is on disk.
  std::filesystem::remove(std::filesystem::path(*cached), error);
  if (error) {
    KQLog::file(legacyCacheFailureLine(entry.fileName, error.message()), "cloudPLAY");
    co_return;
  }
  // Runs after the deletion and clears the download mark on each entry of the device that names
  // this file, so that the timeline does not promise a copy that is gone.
  state().timelineRecordings.update([&](auto& map) {
    if (auto list = map.find(deviceId); list != map.end())
      for (auto& item : list->second)
        if (cloud_play::isTargetFileName(item.fileName, entry.fileName)) item.isDownload = false;
  });
  KQLog::file(legacyCacheLine(entry.fileName, streams), "cloudPLAY");
}

QCoro::Task<TextList> AppCloudPlayLogic::_refreshCloudRecordUrlsAfterOpenFailure(const model::DeviceModel& device,
                                                                                 const widgets::RecordFileTimeline& entry) {
  // The id and name are copied before the await because the log line after it needs them and the
  // parameters are references. The list returned may be empty; the callers check that.
  const std::string deviceId = device.id;
  const std::string fileName = entry.fileName;
  auto self = core::guard(this);
  auto urls = co_await resolveCloudRecordUrls(entry, true);
  CORE_GUARD_OR_RETURN(self, TextList{});
  KQLog::file(refreshLogLine(deviceId, fileName, urls.size()), "cloudPLAY");
  co_return urls;
}

// Looks under the group's own device id, not the selected device's, in the list the device
// controller keeps; none when that device has no list. The group must not be null.
std::optional<std::vector<std::shared_ptr<model::CloudVideoGroupModel>>> AppCloudPlayLogic::aovGroupWindow(
    const std::shared_ptr<model::CloudVideoGroupModel>& group) const {
  const auto* day = deviceLogic.state().allRecordTimes.find(group->deviceId);
  return day ? cloud_play::aovLookupWindow(*day, group) : std::nullopt;
}

// The same for a message, but from this tab's own message lists.
std::optional<AppCloudPlayState::Messages> AppCloudPlayLogic::aovMessageWindow(
    const std::shared_ptr<model::MessageModel>& message) const {
  const auto* day = state().allMessageRecordTimes.find(message->deviceId);
  return day ? cloud_play::aovLookupWindow(*day, message) : std::nullopt;
}

// Returns known addresses at once unless `refresh` is set, otherwise asks the provider that fits
// the entry. An empty list means none found or no provider registered; the method reports no other
// failure. The entry is a reference and must live until the awaits end.
QCoro::Task<std::vector<std::string>> AppCloudPlayLogic::resolveCloudRecordUrls(const widgets::RecordFileTimeline& entry,
                                                                               bool refresh) {
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData); group && *group) {
    if (refresh) {
      // The extra channels are forgotten together with the main list, because
      // _appendCachedAovChannelUrls reads them again after the lookup and would mix old addresses
      // with new ones.
      for (auto* list : {&(*group)->videoUrls, &(*group)->subVideoUrls, &(*group)->sub2VideoUrls, &(*group)->sub3VideoUrls})
        list->set(std::nullopt);
    } else if (const auto& urls = (*group)->videoUrls.value(); urls && !urls->empty()) {
      co_return *urls;
    }
    auto* provider = core::Locator::global().tryFind<model::ICloudVideoProvider>();
    if (!provider) co_return TextList{};
    if ((*group)->isAovFile.value_or(false)) {
      // Named before the await: a temporary inside it is destroyed twice by GCC.
      auto window = aovGroupWindow(*group);
      co_return co_await provider->requestCloudAovVideoGroupVideoUrls(*group, std::move(window));
    }
    // No member is touched after this await, so this branch needs no guard, unlike the message
    // branch.
    const auto urls = co_await provider->requestCloudVideoGroupVideoUrls(*group);
    co_return urls.value_or(TextList{});
  }
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData); message && *message) {
    if (refresh)
      for (auto* list : {&(*message)->videoUrls, &(*message)->subVideoUrls, &(*message)->sub2VideoUrls,
                         &(*message)->sub3VideoUrls, &(*message)->sub4VideoUrls})
        list->set(std::nullopt);
    // The own shared pointer keeps the message alive over the awaits below. After a refresh the
    // list read next is empty, so the request is made.
    const auto msg = *message;
    if (auto cached = msg->videoUrls.value().value_or(TextList{}); !cached.empty()) co_return cached;
    auto self = core::guard(this);
    if (msg->isAovFile) {
      // An AOV record: its addresses, then the first address of each extra channel.
      auto* provider = core::Locator::global().tryFind<model::IAovVideoProvider>();
      if (!provider) co_return TextList{};
      auto window = aovMessageWindow(msg);
      auto urls = co_await provider->requestAovVideoGroupVideoUrls(msg, std::move(window));
      CORE_GUARD_OR_RETURN(self, TextList{});
      // Only the first address of a channel is added and empty lists are skipped: u1 with the
      // lists [a1, a2] and [] gives u1, a1.
      for (const auto* channel : {&msg->subVideoUrls, &msg->sub2VideoUrls, &msg->sub3VideoUrls})
        if (const auto& list = channel->value(); list && !list->empty()) urls.push_back(list->front());
      co_return urls;
    }
    // An event message: its video provider, then the alarm-file query and the index search.
    TextList urls;
    if (auto* provider = core::Locator::global().tryFind<model::IMessageVideoProvider>()) {
      urls = (co_await provider->getMessageVideo(msg)).value_or(TextList{});
      CORE_GUARD_OR_RETURN(self, TextList{});
    }
    // The fallback runs when the provider is not registered, gives no answer or gives an empty
    // one.
    if (urls.empty()) {
      urls = co_await cloud_play::requestMessageVideoUrlsFallback(msg);
      CORE_GUARD_OR_RETURN(self, TextList{});
    }
    // An empty result is stored too, but it does not block a later try, since only a list with
    // addresses counts as known above.
    msg->videoUrls.set(urls);
    if (!urls.empty()) sync().deviceHasCloudRecordFile.put(msg->deviceId, 2);
    co_return urls;
  }
  co_return TextList{};
}

// The one step here that makes the player open a source: quits an unfitting one, finds a cached
// copy, widens the layout, sends the device info, then starts. True means accepted and still
// current; on false the callers ask aborted() for the reason.
QCoro::Task<bool> AppCloudPlayLogic::startIfCurrent(const StartRun& run, int offset, int modeFlag, std::string sourceKey,
                                                    std::vector<std::string> urls, int streamCount,
                                                    std::string localPath) {
  auto self = core::guard(this);
  const std::string deviceId = run.device->id;
  if (aborted(run)) co_return false;
  const std::string playing = runtime_.playingFileName(deviceId);
  const auto recordedKey = runtime_.sourceKey(deviceId);
  // Another file playing or another recorded key forces a quit. With "local:a.mp4" recorded, a
  // start with "message:a.mp4:u1" quits although the file is the same; with no key recorded, the
  // same file goes on without one.
  if ((!playing.empty() && !cloud_play::isTargetFileName(playing, run.entry.fileName)) ||
      (recordedKey && *recordedKey != sourceKey)) {
    (void)co_await player_.quitCloudReplay(run.handle);
    CORE_GUARD_OR_RETURN(self, false);
    _clearCloudReplayRuntimeState(deviceId, true);
    if (aborted(run)) co_return false;
  }
  // Interleaving needs mode flag 1: a count of 2 stays 2 with flag 1 and becomes 1 with flag 0.
  const int streams = modeFlag == 1 && streamCount >= 2 ? streamCount : 1;
  // Callers with addresses give no path, so the disk is asked here; when a copy exists the player
  // receives both it and the addresses.
  if (localPath.empty()) {
    const auto local = co_await deviceLogic.checkRecordFileLocalExists(run.entry.fileName, deviceId, true);
    CORE_GUARD_OR_RETURN(self, false);
    if (aborted(run)) co_return false;
    if (local) localPath = *local;
  }
  int sources = static_cast<int>(urls.size());
  // For a container on disk the streams in the file say more than the address list, which is empty
  // for a local start. A failed or zero count keeps the number of addresses.
  if (modeFlag == 1 && !localPath.empty()) {
    const auto counted = co_await player_.getMediaVideoStreamCount(localPath);
    CORE_GUARD_OR_RETURN(self, false);
    if (aborted(run)) co_return false;
    const int64_t count = counted.ok() ? counted.value->value_or(0) : 0;
    if (count >= 1) sources = static_cast<int>(count);
  }
  // One file with interleaved channels still needs a cell for each: one address with 2 streams
  // counts as 2 sources.
  if (sources == 1 && streams > 1) sources = streams;
  // No target means the layout stays. Otherwise the player is asked first, and the tab's state
  // follows only after it agrees, so a refusal leaves the views on the layout the player still
  // has.
  if (const auto target = cloud_play::layoutForSourceCount(state().currentLayoutMode.value(), modeFlag, sources)) {
    const bool set = player_binding::isTrue(co_await player_.setLayoutType(kCloudMode, player_binding::indexOf(*target)));
    CORE_GUARD_OR_RETURN(self, false);
    if (!set) {
      KQLog::file("多路云回放布局扩展失败: sourceCount=" + std::to_string(std::clamp(sources, 1, 8)), "cloudPLAY");
      co_return false;
    }
    state().currentLayoutMode.set(*target);
    // Each layout has its own remembered page, kept at the layout's index, and the tab goes to
    // that one.
    state().currentPage.set(state().currentModeCurrentPage.value()[static_cast<size_t>(player_binding::indexOf(*target))]);
    sync().currentLayoutMode.put(widgets::DesktopPlayMode::cloudPlayMode, *target);
    if (aborted(run)) co_return false;
  }
  // Marked before the remaining awaits; once the player has answered, afterNativeStart is asked
  // with the same ticket what to do with the answer.
  runtime_.markNativeStart(run.ticket);
  // A file whose caching was cancelled earlier would otherwise have its cache events ignored
  // during this replay.
  _allowCacheFileCallbacks(deviceId, run.entry.fileName);
  KQLog::file("云回放多目配置 device=" + deviceId + " mode=" + std::to_string(run.device->supportMutilSensorStream.value()) +
                  " sensorNum=" + std::to_string(run.device->devSensorNum.value()) +
                  " split=" + std::to_string(run.device->splitScreen.value()) + " streamCount=" + std::to_string(streams) +
                  " sourceCount=" + std::to_string(sources),
              "cloudPLAY");
  using engine::EncodableValue;
  engine::EncodableMap info;
  info[EncodableValue("id")] = EncodableValue(deviceId);
  // Sent for a single stream too, so that a 1 replaces the count a former multi-channel start gave
  // the device. It is awaited before cloudReplay, so the player has it when it opens the source.
  info[EncodableValue("cloud_interleaved_video_stream_count")] = EncodableValue(int64_t{streams});
  info[EncodableValue("cloud_interleaved_binocular")] = EncodableValue(streams > 1);
  (void)co_await player_.updateDeviceInfo(run.handle, std::move(info));
  CORE_GUARD_OR_RETURN(self, false);
  // The last point at which the start can be given up without a quit; after the next call the
  // player may already have a source open.
  if (aborted(run)) co_return false;
  const bool answer = player_binding::isTrue(co_await player_.cloudReplay(run.handle, modeFlag, offset, run.entry.fileName,
                                                                        std::move(urls), std::move(localPath)));
  CORE_GUARD_OR_RETURN(self, false);
  // The device may have been stopped, deselected or started again while the player was opening the
  // source, so its answer counts only in the first case.
  switch (runtime_.afterNativeStart(run.ticket, isDeviceSelected(deviceId))) {
    case cloud_play::AfterNativeStart::keepAnswer:
      co_return answer;
    // No quit here: the handle is shared by the device's starts, and a quit would end the newer
    // one.
    case cloud_play::AfterNativeStart::yieldToNewer:
      co_return false;
    // The source just opened is no longer wanted and is quit. The two quit cases differ only in
    // whether the requested name survives the clearing.
    case cloud_play::AfterNativeStart::quitKeepRequested:
      (void)co_await player_.quitCloudReplay(run.handle);
      CORE_GUARD_OR_RETURN(self, false);
      _clearCloudReplayRuntimeState(deviceId, true);
      co_return false;
    case cloud_play::AfterNativeStart::quitDropRequested:
      (void)co_await player_.quitCloudReplay(run.handle);
      CORE_GUARD_OR_RETURN(self, false);
      _clearCloudReplayRuntimeState(deviceId, false);
      co_return false;
  }
  co_return false;
}

// Reduces the result to a bool for callers that need no code, and shows the user the failures
// worth a message.
QCoro::Task<bool> AppCloudPlayLogic::startCloudRecordPlay(std::shared_ptr<model::DeviceModel> device,
                                                          widgets::RecordFileTimeline entry, int playPosSec) {
  auto self = core::guard(this);
  const auto result = co_await startCloudRecordPlayWithResult(std::move(device), std::move(entry), playPosSec);
  CORE_GUARD_OR_RETURN(self, false);
  // A failed start gets its own wording; the three codes below show the result's message. Other
  // failures, such as a cancelled start or a preview-only entry, stay silent and just return
  // false.
  if (result.code == "cloud_replay_start_failed")
    (void)core::Snack::show(shell::trKey("云回放播放地址无效或录像不存在，已停止播放。"), shell::trKey("提示"));
  else if (result.code == "cloud_replay_player_not_ready" || result.code == "cloud_replay_url_not_found" ||
           result.code == "cloud_replay_time_not_found")
    (void)core::Snack::show(QString::fromStdString(result.message), shell::trKey("提示"));
  co_return result.ok;
}

QCoro::Task<void> AppCloudPlayLogic::stopPlayCloudRecord(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  if (!device) co_return;
  const std::string deviceId = device->id;
  // Set before the first await, so that a start waiting on one of its own sees at its next check
  // that it has ended.
  runtime_.markStopRequested(deviceId);
  // Without a handle there is no sound or source to close in the player, but the runtime state is
  // cleared all the same; it is also cleared when the player refuses the quit.
  if (const auto handle = clientHandleOf(deviceId)) {
    // The sound first: the device ends not listening even when the player refuses.
    co_await audio_->closeCloudReplayAudio(deviceId, *handle);
    CORE_GUARD_OR_RETURN(self);
    (void)co_await player_.quitCloudReplay(*handle);
    CORE_GUARD_OR_RETURN(self);
  }
  _clearCloudReplayRuntimeState(deviceId, false);
}

}  // namespace pages
