// Card, cached and local-file replay control of the device player: the requests,
// the download task that watches a card download and keeps it in the cache, the
// quit, the play of a file by path, and the record cache's folders and files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "basedeps/thread_pool.h"
#include "device_player/record_channel_drain.h"
#include "device_player/record_file_writer.h"
#include "device_player/record_folders.h"
#include "device_player/replay_cache.h"
#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "media/path_component.h"
#include "p2p/p2p_client.h"
#include "plugin/file_attributes.h"
#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace record_play {

constexpr int32_t kRecordMode = 1;
constexpr int32_t kCloudMode = 2;
constexpr int64_t kDownloadPollMs = 20;
// Counted in polls of kDownloadPollMs: 100 polls of 20 ms make a progress callback about every two
// seconds.
constexpr int kProgressEveryPolls = 100;

// An empty pointer is accepted, so callers can pass on TakeRecordSource() without asking whether
// there was a source. The source is stopped before it is destroyed.
void Release(app_source_ptr source) {
  if (!source) return;
  app_source_stop(source.get());
  app_source_destroy(source.get());
}

// A card record name becomes a cached file's name and its day folder.
bool PlainRecordName(const std::string& name) {
  // CacheFolderOf only computes a path, so this test creates nothing, and the root and id are mere
  // fillers. It accepts an empty name, which is why emptiness is tested separately. "12345678_a"
  // passes, while "clip_01" fails because its first characters are no day.
  return CacheFolderOf("/", "id", name, -1).has_value() && !name.empty();
}

// Channel 2 gives 4. The shift is defined for channels 0 to 31 only.
constexpr uint32_t ChannelBit(int32_t channel) { return 1u << static_cast<uint32_t>(channel); }

// The channel a time line streams on: the flags' low byte (the unit's own channel 2
// when it names none).
int32_t TimelineChannelOf(int32_t param) {
  const int32_t channel = param & 0xFF;
  return channel >= 1 && channel < P2P_CHANNEL_COUNT ? channel : P2P_CHANNEL_RECORD;
}

}  // namespace record_play

std::string RUVDevice::DeviceId() const { return description.Snapshot()->deviceId; }

// The lock is dropped on return, so the caller stops and destroys the source without it, and the
// download loop, which takes recordMutex at each poll, is not held up meanwhile.
app_source_ptr RUVDevice::TakeRecordSource() {
  std::lock_guard<std::mutex> guard(recordMutex);
  return std::move(recordSource);
}

// The generation rises with each stored source, and the time-line case in RecordPlay does the same
// by hand. TakeRecordSource leaves it alone.
void RUVDevice::StoreRecordSource(app_source_ptr source) {
  std::lock_guard<std::mutex> guard(recordMutex);
  recordSource = std::move(source);
  ++recordSourceGeneration;
}

// ---- bytes a given-up transfer still sends ----

uint32_t RUVDevice::UnfinishedTransferChannels() {
  std::lock_guard<std::mutex> guard(recordMutex);
  app_source_description info;
  // With no source to ask the answer is 0, so this must be called before the source is taken out
  // and before transferChannels is overwritten.
  if (record.transferChannels == 0 || !recordSource || !app_source_info(recordSource.get(), &info)) return 0;
  const bool finished = info.loadingStatus == APP_SOURCE_COMPLETE || info.loadingStatus == APP_SOURCE_END_MARKER;
  return finished ? 0 : record.transferChannels;
}

// Reads the channels one after another, each with its own time and size limit, so several busy
// channels add up their waits. A drain that was stopped leaves the channel's unclean bit as it
// was, since nothing was learned about it.
void RUVDevice::DrainRecordChannels(uint32_t channels) {
  for (int32_t channel = 1; channel < P2P_CHANNEL_COUNT; ++channel) {
    const uint32_t bit = record_play::ChannelBit(channel);
    if ((channels & bit) == 0) continue;
    switch (DrainChannel(clientPtr, channel, drainLimits, [this] { return taskStop.load(); })) {
      case ChannelDrain::kQuiet:
      case ChannelDrain::kSessionGone: record.uncleanChannels &= ~bit; break;
      case ChannelDrain::kNotQuiet: record.uncleanChannels |= bit; break;
      case ChannelDrain::kStopped: break;
    }
  }
}

void RUVDevice::StartChannelDrain(uint32_t channels) {
  if (TaskStillRunning(record.drainTask)) {
    // Read when a start on one is refused after the running drain.
    record.uncleanChannels |= channels;
    return;
  }
  // The mask is set before the task is submitted, so that RecordChannelClean sees the channels as
  // soon as the task counts as running.
  record.drainingChannels = channels;
  record.drainTask = TolmThreadPool::getInstance()
                         .submit(kReplayPriority, "RecordDrain-" + std::to_string(clientPtr),
                                 [this, channels] { DrainRecordChannels(channels); })
                         .share();
}

bool RUVDevice::RecordChannelClean(int32_t channel) {
  const uint32_t bit = record_play::ChannelBit(channel);
  // While the task runs, all its channels count as unclean, including those it has already
  // finished, because drainingChannels is not reduced on the way.
  const uint32_t draining = TaskStillRunning(record.drainTask) ? record.drainingChannels : 0;
  if (((record.uncleanChannels.load() | draining) & bit) == 0) return true;
  // The device may be sending this start's bytes already, behind the old ones: the
  // start fails (the app stops the device) and a drain reads both away.
  PLAYER_LOG(warn, "RecordPlay refused, client=%lld: bytes of a stopped transfer may still come on channel %d",
             static_cast<long long>(clientPtr), channel);
  // Takes along the channels left unclean earlier, so that one task covers them all. If a drain is
  // running already, the bits are only noted.
  StartChannelDrain(record.uncleanChannels.load() | bit);
  return false;
}

void RUVDevice::LeaveTransferFor(uint32_t channel_bit) {
  // With channel 2 unfinished (mask 4) and a start on channel 3 (bit 8), 4 remains and is drained.
  // A new start on channel 2 itself leaves 0: a drain there would swallow the new transfer's
  // bytes.
  const uint32_t left_behind = UnfinishedTransferChannels() & ~channel_bit;
  if (left_behind != 0) StartChannelDrain(left_behind);
}

// ---- cache folders and files ----

std::optional<std::string> RUVDevice::UsrCacheFolder(const std::string& name, bool is_cloud, int32_t channel) const {
  // Creates the folder on disk when it is missing but changes no member; checkUsrCacheDir is the
  // form that also remembers the result.
  const std::string cache_root = CacheRoot(is_cloud).string();
  const std::string id = DeviceId();
  if (cache_root.empty() || id.empty()) {
    PLAYER_LOG(error, "Failed to check UsrCacheDir, usr_dir=%s,uid=%s", cache_root.c_str(), id.c_str());
    return std::nullopt;
  }
  const auto folder = CacheFolderOf(cache_root, id, name, channel);
  if (!folder || !EnsureFolder(*folder, "Failed to create directory %s")) return std::nullopt;
  return folder->string();
}

// The remembered folder is what CleanRecordFile and SaveSourceToFile put their file names behind,
// so this has to succeed for the same name before they use it. On failure the folder of an earlier
// call stays.
bool RUVDevice::checkUsrCacheDir(const std::string& name, bool is_cloud, int32_t channel) {
  std::optional<std::string> folder = UsrCacheFolder(name, is_cloud, channel);
  if (!folder) return false;
  (is_cloud ? cloud.cloudDir : record.recordDir) = std::move(*folder);
  return true;
}

// Tells whether a cached file can be used instead of a download, and deletes one that is too
// short. With 1000 bytes expected, a file of 800 is removed and gives false, while 1000 or more
// gives true. An expected size of 0 or less accepts any existing file.
bool RUVDevice::CleanRecordFile(const std::string& name, int32_t mode, int64_t expected_size) {
  const bool is_cloud = mode == record_play::kCloudMode;
  if (!media::IsSafePathComponent(name) || !checkUsrCacheDir(name, is_cloud, -1)) return false;
  const std::filesystem::path path = std::filesystem::path(is_cloud ? cloud.cloudDir : record.recordDir) / name;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  if (expected_size <= 0) return true;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return true;  // cannot be measured: counts as usable
  if (static_cast<int64_t>(size) >= expected_size) return true;
  std::filesystem::remove(path, ec);
  PLAYER_LOG(warn, "Clean record file:%s targetSize:%d factSize:%d!", name.c_str(), static_cast<int>(expected_size),
             static_cast<int>(size));
  return false;
}

// The caller must have run checkUsrCacheDir for this name first, since the folder is read from the
// member it sets. The name is checked together with its suffix, as that is what reaches the disk.
void RUVDevice::SaveSourceToFile(app_source* source, const std::string& name, uint32_t duration, bool is_cloud,
                                 const std::string& suffix) {
  if (source == nullptr) return;
  if (!media::IsSafePathComponent(name + suffix)) {
    PLAYER_LOG(error, "Failed to open file:%s", (name + suffix).c_str());
    return;
  }
  const std::string path = (is_cloud ? cloud.cloudDir : record.recordDir) + "/" + name + suffix;
  // What a replay keeps on its own is the cache that the bound keeps small.
  if (SaveSourceToPath(source, path, duration)) KeepInReplayCache(path, CacheRoot(is_cloud));
}

// ---- requests ----

int32_t RUVDevice::RecordPlay(int32_t type, int64_t size, int32_t param, int32_t key, const std::string& file_name,
                              player::LiveEventCallback callback) {
  // Returns 1 when nothing has to be started because the record is cached, loading or playing, and
  // -1 when the name or channel is refused or a card or file source cannot be made. Types 3 and 4
  // leave before the replay state below is touched.
  std::lock_guard<std::recursive_mutex> play(playMutex);
  if (type == 3 || type == 4) {
    recordType = type;
    return RecordPlayNvr(type, size, param, key, file_name, std::move(callback));
  }
  if ((type == 0 || type == 2) && !record_play::PlainRecordName(file_name)) {
    // The name becomes a cached file and its day folder: nothing is made or deleted.
    PLAYER_LOG(error, "RecordPlay refused, record name is not a plain name: %s", file_name.c_str());
    return -1;
  }
  // Clears what a play by path left behind. With filePlayPath empty, a later PlayFileByPath cannot
  // take this replay for its own file.
  record.filePlayActive = 0;
  record.recordEnded = 0;
  record.recordStreamCount = 4;
  record.recordAudioChannels = 1;
  record.filePlayPath.clear();
  recordRun = 1;
  {
    std::lock_guard<std::mutex> guard(recordCallbackMutex);
    // A callback that is already set is kept and the new one is dropped, unlike in PlayFileByPath,
    // which replaces it.
    if (callback && !recordCallback) recordCallback = std::move(callback);
  }
  record.recordStartPos = key;
  if (type == 1) {
    record.timelineChannel = param & 0xFF;
    record.timelineKey = key;
  }
  if (TaskStillRunning(record.recordDownloadTask)) {
    InvokeRecordCallback("record_dowloading", clientPtr, -1, -1, 0);
    PLAYER_LOG(warn, "Record has dowloading,cpid:%ld fname:%s loading_fname:%s", static_cast<long>(clientPtr),
               file_name.c_str(), record.recordFileName.c_str());
    // The same record is not downloaded twice. A repeated time-line request only asks for a new
    // clock and for key frames on each channel, so the running replay can move to the new
    // position.
    if (file_name == record.recordFileName) {
      if (type == 1) {
        record.recordResyncClock = 1;
        record.timelineNeedKey.fill(1);
      }
      return 1;
    }
  }
  switch (type) {
    case 0: {
      // The cache is asked before the channel: a complete cached file needs no transfer, so it is
      // found even while the channel is still unclean.
      if (CleanRecordFile(file_name + ".kq", record_play::kRecordMode, size)) return 1;
      if (!RecordChannelClean(P2P_CHANNEL_RECORD)) return -1;
      int64_t handle = clientPtr;
      int64_t record_size = size;
      int32_t head_flag = param;
      void* arguments[] = {&handle, &record_size, &head_flag};
      app_source_ptr source = app_source_create(APP_SOURCE_CARD, arguments, 1, nullptr);
      if (!source) return -1;
      recordLoading = 0;
      // The source for the new record exists by now, so a failed creation above has left the old
      // one in place. The order from here on matters: LeaveTransferFor asks the old source and the
      // old transferChannels, both of which the next lines replace.
      LeaveTransferFor(record_play::ChannelBit(P2P_CHANNEL_RECORD));
      record_play::Release(TakeRecordSource());
      StoreRecordSource(std::move(source));
      record.transferChannels = record_play::ChannelBit(P2P_CHANNEL_RECORD);
      record.recordFileName = record.recordPlayingName = file_name;
      break;
    }
    case 1: {
      const uint32_t channel_bit = record_play::ChannelBit(record_play::TimelineChannelOf(param));
      if (!RecordChannelClean(record_play::TimelineChannelOf(param))) return -1;
      LeaveTransferFor(channel_bit);
      record_play::Release(TakeRecordSource());
      record.transferChannels = channel_bit;
      // The second byte of `param` decides whether the finished time line is kept: 0x0003 sets the
      // flag, 0x0103 clears it. The download loop then saves nothing and reports -1.
      record.timelineFlag = ((param >> 8) & 0xFF) == 0 ? 1 : 0;
      int64_t handle = clientPtr;
      void* arguments[] = {&handle};
      app_source_ptr source = app_source_create(APP_SOURCE_TIMELINE, arguments, 1, nullptr);
      {
        std::lock_guard<std::mutex> guard(recordMutex);
        recordSource = source;
        ++recordSourceGeneration;
        // The channel is set under the same lock that publishes the source, so nobody who takes
        // recordMutex finds the source without it. Clearing timelineChannel afterwards marks the
        // request as done.
        if (source && record.timelineChannel != 0) {
          (void)app_source_set_channel(source.get(), record.timelineChannel, record.timelineKey);
          record.timelineChannel = 0;
        }
      }
      record.timelineNeedKey.fill(1);
      record.recordPlayingName = file_name;
      break;
    }
    case 2: {
      // Compared with the record being played, not the one loading. QuitRecordPlay clears that
      // name, so the same file can be started again after a quit.
      if (file_name == record.recordPlayingName) return 1;
      if (checkUsrCacheDir(file_name, false, -1)) {
        // A file needs no channel, so the mask is 0 and each channel of an unfinished transfer is
        // drained.
        LeaveTransferFor(0);
        record_play::Release(TakeRecordSource());
        const std::string path = record.recordDir + "/" + file_name + ".kq";
        void* arguments[] = {const_cast<char*>(path.c_str())};
        app_source_ptr source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
        if (!source) return -1;
        StoreRecordSource(std::move(source));
        record.transferChannels = 0;
        record.recordPlayingName = file_name;
      }
      break;
    }
    default:
      PLAYER_LOG(error, "Record type is not support!");
      return 0;
  }
  std::lock_guard<std::mutex> guard(recordMutex);
  if (!recordSource) return 0;
  // Must be 1 before the task is submitted, because recordDownloadLoop leaves at its first test
  // when it reads 0. The lock is held until the task is stored, which keeps the loop from asking
  // the source before this setup is finished.
  recordLoading = 1;
  record.recordResyncClock = 1;
  app_source_start(recordSource.get());
  record.recordFileName = file_name;
  record.recordDownloadTask = TolmThreadPool::getInstance()
                                  .submit(kLivePriority, "RecordDownloading-" + std::to_string(clientPtr),
                                          [this, type, size] { recordDownloadLoop(type, size); })
                                  .share();
  return 0;
}

// The download task: load progress, the finished download kept in the cache with
// its duration, and the start of the replay. It alone acts on the final loading
// status; the replay task only reads it.
void RUVDevice::recordDownloadLoop(int32_t type, int64_t value) {
  recordType = type;
  int polls = 0;
  // Not after the replay ended a stalled download (it clears recordLoading).
  auto start_replay = [&] {
    // Does nothing once a replay runs, so it can be called at each poll. The replay can therefore
    // begin while the download is still going on, and the calls after the final status catch
    // downloads that finish before the first sleep.
    if (recordRun == 0 || recordPlaying != 0 || recordLoading == 0) return;
    record.recordPlayingName = record.recordFileName;
    playRecordFileSource(record.recordFrameRate.load());
  };
  while (!taskStop && recordRun != 0 && recordLoading != 0) {
    app_source_description info;
    bool have = false;
    {
      // The description is copied under the lock because a request may exchange the source between
      // two polls; the rest of the pass works on the copy.
      std::lock_guard<std::mutex> guard(recordMutex);
      have = recordSource && app_source_info(recordSource.get(), &info);
    }
    if (have) record.recordFrameRate = info.frameRate;
    if (have && polls >= record_play::kProgressEveryPolls) {
      polls = 0;
      InvokeRecordCallback("RecordFileLoadProgress_" + record.recordFileName, info.cacheProgress, value, 0, 0);
    } else {
      ++polls;
    }
    const std::string name = record.recordFileName;
    if (have && info.loadingStatus == APP_SOURCE_COMPLETE) {
      int32_t duration = 0;
      {
        std::lock_guard<std::mutex> guard(recordMutex);
        if (type == 0 && checkUsrCacheDir(name, false, -1)) {
          SaveSourceToFile(recordSource.get(), name, static_cast<uint32_t>(info.cacheDuration), false, ".kq");
          duration = info.cacheDuration;
        } else if (type == 2 && checkUsrCacheDir(name, false, -1)) {
          // The duration goes to the callback only if the file had no such attribute; otherwise 0
          // is reported.
          if (!EnsureDurationAttribute(record.recordDir + "/" + name + ".kq", info.cacheDuration)) {
            duration = info.cacheDuration;
          }
        }
      }
      InvokeRecordCallback("RecordFileLoadDone_" + name, info.cacheProgress, value, 0, duration);
      start_replay();
      break;
    }
    if (have && info.loadingStatus == APP_SOURCE_END_MARKER) {
      int32_t saved = -1;
      {
        std::lock_guard<std::mutex> guard(recordMutex);
        // A time line is saved only if its flag asks for it and the folder can be made. The
        // callback gets 1 for that and -1 for anything else, where the completed case above passes
        // the progress instead.
        if (type == 1 && record.timelineFlag != 0 && checkUsrCacheDir(name, false, -1)) {
          SaveSourceToFile(recordSource.get(), name, static_cast<uint32_t>(info.cacheDuration), false, ".kq");
          saved = 1;
        }
      }
      InvokeRecordCallback("RecordFileLoadDone_" + name, saved, value, 0, 0);
      start_replay();
      break;
    }
    CurrentSoundClock().SleepMs(record_play::kDownloadPollMs);
    start_replay();
  }
  recordLoading = 0;
}

void RUVDevice::QuitRecordPlay(int64_t selector) {
  std::lock_guard<std::recursive_mutex> play(playMutex);
  // A selector of -1 ends everything. For type 3 the value is a slot map, and the full quit
  // follows only if ApplyNvrSlotMap answers false. For type 4 it is a channel index: that
  // channel's player is stopped and its target reset, an index out of range does nothing, and the
  // other channels go on.
  if (selector != -1 && recordType == 3 && ApplyNvrSlotMap(static_cast<uint64_t>(selector))) return;
  if (selector != -1 && recordType == 4) {
    if (selector >= 0 && selector < kChannels) {
      if (auto& info = nvrChannelFiles[static_cast<size_t>(selector)]) info->Stop();
      renderTargets[1][selector].Reset();
    }
    return;
  }
  // A card transfer given up: the app told the device to stop before this quit, and
  // what the device had queued is read away before a next download may use the channel.
  const uint32_t unfinished = UnfinishedTransferChannels();
  StopAllReplays();
  record.transferChannels = 0;
  // A background drain has to end first, or two readers would share a channel and each would see
  // only part of its bytes. The wait also settles uncleanChannels, which is read next. The
  // remaining drain runs on the calling thread with playMutex held, so a next start waits for it.
  if (record.drainTask.valid()) record.drainTask.wait();
  const uint32_t to_drain = unfinished | record.uncleanChannels.load();
  if (to_drain != 0) DrainRecordChannels(to_drain);
  // Idle again: a stop pauses the replay before it quits it, and the next start must
  // not inherit that pause (the NVR's slots are freed the same way).
  recordPauseMask = 0;
  // RecordPlay returns 1 for a file whose name is still here, so without this a replay that was
  // quit could not be started again.
  record.recordPlayingName.clear();
  record.filePlayPath.clear();
  record.filePlayActive = 0;
  record.recordEnded = 0;
  record.recordStreamCount = 4;
  record.recordAudioChannels = 1;
}

int32_t RUVDevice::PlayFileByPath(const std::string& path, int32_t audio_on, int32_t seek_seconds,
                                  player::LiveEventCallback callback) {
  std::lock_guard<std::recursive_mutex> play(playMutex);
  // Results: -1 for an empty path, -2 for a missing file, -3 when no source can be made, 1 when
  // the file is playing already, and 0 when it was started.
  if (path.empty()) return -1;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return -2;
  if (callback) SetRecordCallback(std::move(callback));
  audioOn[1] = audio_on != 0 ? 1 : 0;
  audioChannel[1] = -1;
  // A negative seek keeps the start position of the last request. It is set before the check for a
  // running replay, so it applies to that case too.
  if (seek_seconds >= 0) record.recordStartPos = seek_seconds;
  const std::string normal = NormalizeFilePath(path);
  {
    std::lock_guard<std::mutex> guard(recordMutex);
    // All conditions are needed: a replay that has ended or whose task is gone must be started
    // anew even for the same path. Otherwise only the sound setting and position above change, and
    // the source stays.
    if (recordSource && normal == record.filePlayPath && recordPlaying != 0 && record.recordEnded == 0 &&
        TaskStillRunning(recordPlayTask)) {
      PLAYER_LOG(info, "PlayFileByPath update current source only, file=%s seek=%d audio=%d", path.c_str(),
                 seek_seconds, audio_on);
      return 1;
    }
  }
  // Runs while this thread already holds playMutex, which works because the mutex is recursive. It
  // clears the file-play fields, so they are filled in after it.
  QuitRecordPlay(-1);
  const bool own_format = media::HasKqSuffix(path);
  std::vector<int32_t> streams;
  uint8_t has_audio = 0;
  int32_t audio_channels = 0;
  // The probe is skipped for the kq format. A file that fails the probe, for instance one without
  // video, is not refused here but tried as a recording through APP_SOURCE_FILE.
  const bool media_file = !own_format && ProbeStandardMedia(path, streams, has_audio, &audio_channels);
  app_source_ptr source;
  if (media_file) {
    source = CreateSourceFromFileList(1, {path}, "");
  } else {
    void* arguments[] = {const_cast<char*>(path.c_str())};
    source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
  }
  if (!source) {
    PLAYER_LOG(error, "PlayFileByPath failed: create source failed, file=%s", path.c_str());
    LogFileAccessDiagnostics(path, "PlayFileByPath create source failed");
    return -3;
  }
  recordType = 5;
  record.filePlayActive = 1;
  record.recordEnded = 0;
  // The count stays at 1 or more, because the target positions below are derived from it: with 2
  // streams, targets 0 and 1 show streams 0 and 1 and all further targets show stream 0.
  record.recordStreamCount = media_file ? std::clamp(static_cast<int32_t>(streams.size()), 1, 8)
                                        : std::clamp(CountRecordingVideoStreams(path), 1, 4);
  record.recordAudioChannels = media_file && audio_channels == 2 ? 2 : 1;
  for (int32_t c = 0; c < kChannels; ++c) {
    renderTargets[1][c].position = c < record.recordStreamCount ? c : 0;
  }
  recordRun = 1;
  record.recordResyncClock = 1;
  recordLoading = media_file ? 1 : 0;
  StoreRecordSource(source);
  record.recordFileName = record.recordPlayingName = path;
  record.filePlayPath = normal;
  app_source_start(source.get());
  int32_t rate = 15;
  if (media_file) {
    // Gives the tracks up to 1200 ms to deliver a first frame before the replay starts; a track
    // that is late does not make the start fail. Recordings get a fixed 100 ms instead and start
    // with a rate of 15.
    WaitForSourceTracks(source.get(), record.recordStreamCount, 1200);
    rate = ProbeStandardMediaFrameRate(path);
  } else {
    CurrentSoundClock().SleepMs(100);
  }
  playRecordFileSource(rate < 1 ? 15 : rate);
  return 0;
}

}  // namespace device_player
