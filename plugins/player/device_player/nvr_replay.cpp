// NVR replay of the device player: the interleaved stream whose frames go to the
// record cells of their channels through the slot map (type 3), and the channel file
// players (type 4). An interleaved stream that still loads but brings no picture for
// the stall time (none of its slots paused) ends as broken down, as a broken read does.
#include <obs.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "basedeps/thread_pool.h"
#include "device_player/stall_watch.h"
#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace nvr_replay {

constexpr uint8_t kNoChannel = 0xFF;
constexpr int kMismatchLimit = 30;

}  // namespace nvr_replay

void RUVDevice::InvokeNvrCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) {
  player::LiveEventCallback callback;
  {
    std::lock_guard<std::mutex> guard(recordCallbackMutex);
    callback = nvrCallback;
  }
  if (callback) callback(event, a, b, c, d);
}

void RUVDevice::MakeNvrAudio() {
  auto made = std::make_unique<RecordAudioProcessor>(record.nvrSource.get(), &nvrAudioStop, &audioOn[1],
                                                     &nvrAudioChannel);
  made->SetVolume(audioVolume[1].load());
  std::lock_guard<std::mutex> guard(nvrAudioMutex);
  nvrAudio = std::move(made);
}

void RUVDevice::MuteNvrAudio() { SetNvrAudioMuted(true); }

void RUVDevice::SetNvrAudioMuted(bool muted) {
  std::lock_guard<std::mutex> guard(nvrAudioMutex);
  if (nvrAudio) (void)nvrAudio->SetMuted(muted ? 1 : 0);
}

void RUVDevice::SetNvrAudioVolume(float volume) {
  std::lock_guard<std::mutex> guard(nvrAudioMutex);
  if (nvrAudio) nvrAudio->SetVolume(volume);
}

int32_t RUVDevice::RecordPlayNvr(int32_t type, int64_t channel_map, int32_t channel, int32_t key,
                                 const std::string& file_name, player::LiveEventCallback callback) {
  if (channel < 0 || channel >= kChannels) return -1;
  record.nvrPerChannel = type == 4 ? 1 : 0;
  {
    std::lock_guard<std::mutex> guard(recordCallbackMutex);
    if (!nvrCallback) nvrCallback = std::move(callback);
  }
  record.nvrActive = 1;
  if (type == 4) {
    auto& info = nvrChannelFiles[static_cast<size_t>(channel)];
    if (!info) {
      std::lock_guard<std::mutex> guard(recordCallbackMutex);
      info = std::make_shared<ReplayLocalFileInfo>(DeviceId(), nvrCallback);
    }
    info->SetVolume(std::clamp(audioVolume[1].load(), 0.0f, 1.5f));
    info->SetPause(0);
    info->SetSoundOn(audioOn[1] != 0 && (audioChannel[1] == -1 || audioChannel[1] == channel));
    info->Play(
        file_name, key, channel,
        [this](const app_source_frame& frame, int32_t c, int32_t mode) {
          return PushRecordFrame(&frame, static_cast<uint32_t>(c), static_cast<uint32_t>(mode));
        },
        [this](app_source* source, bool running, const std::string& event, int32_t c) {
          ReleaseNvrRenderTargets(source, running, event, c);
        });
    return 1;
  }
  if (auto& info = nvrChannelFiles[static_cast<size_t>(channel)]) info->SetPause(1);
  {
    std::lock_guard<std::mutex> guard(record.nvrMutex);
    if (record.nvrFileNames[static_cast<size_t>(channel)] != file_name) {
      record.nvrFileNames[static_cast<size_t>(channel)] = file_name;
      record.nvrTimeBase[static_cast<size_t>(channel)] = -1;
    }
    nvrSlotChannel = static_cast<uint64_t>(channel_map);
    nvrChannelSlot.fill(-1);
    for (int32_t slot = 0; slot < kNvrSlots; ++slot) {
      const uint8_t c = GetSlotByte(static_cast<uint64_t>(channel_map), slot);
      if (c < kChannels) nvrChannelSlot[c] = slot;
    }
    if (!record.nvrSource) {
      int64_t handle = clientPtr;
      void* arguments[] = {&handle};
      record.nvrSource = app_source_create(APP_SOURCE_TIMELINE, arguments, 1, "NVR");
      if (!record.nvrSource) return -1;
      (void)app_source_seek(record.nvrSource.get(), 0, 2, key);
      app_source_start(record.nvrSource.get());
    }
  }
  if (TaskStillRunning(record.nvrDownloadTask)) {
    InvokeNvrCallback("nvr_record_loading", clientPtr, -1, -1, 0);
    PLAYER_LOG(warn, "NvrRecord has dowloading,cpid:%ld fname:%s ", static_cast<long>(clientPtr), file_name.c_str());
    return 1;
  }
  record.nvrDownloading = 1;
  recordLoading = 1;  // the stream loads until the replay ends: an end before is a break-down
  record.nvrDownloadTask = TolmThreadPool::getInstance()
                               .submit(kLivePriority, "NvrRecordDownloading-" + std::to_string(clientPtr),
                                       [this] { nvrReplayLoop(); })
                               .share();
  return 0;
}

void RUVDevice::nvrReplayLoop() {
  nvrAudioStop = 0;
  nvrAudioChannel = audioChannel[1];
  if (record.nvrPerChannel == 0) {
    {
      std::lock_guard<std::mutex> guard(nvrAudioMutex);
      if (nvrAudio) nvrAudio->Stop();
    }
    MakeNvrAudio();
    nvrAudio->SetSource(record.nvrSource.get());
    bool muted = false;
    for (int32_t slot = 0; slot < kNvrSlots; ++slot) {
      if (static_cast<int32_t>(GetSlotByte(nvrSlotChannel.load(), slot)) == audioChannel[1]) {
        muted = GetSlotByte(nvrSlotPause.load(), slot) < 0x80;
      }
    }
    (void)nvrAudio->SetMuted(muted ? 1 : 0);
    nvrAudio->Start();
  }
  app_source_frame frame;
  std::array<int32_t, kChannels> mismatches{};
  StallWatch stall(SoundNowMs());
  while (!taskStop && record.nvrActive != 0 && record.nvrDownloading != 0) {
    if (record.nvrPerChannel != 0) {
      CurrentSoundClock().SleepMs(100);
      continue;
    }
    std::unique_lock<std::mutex> lock(record.nvrMutex);
    const int result = record.nvrSource ? app_source_video_read(record.nvrSource.get(), &frame) : -1;
    if (result < 0) {
      PLAYER_LOG(warn, "Nvr 'app_source_video_read' err! ret:%d", result);
      break;
    }
    if (result == 0) {
      app_source_description info;
      const bool loading = app_source_info(record.nvrSource.get(), &info) && info.loadingStatus == APP_SOURCE_LOADING;
      lock.unlock();
      const bool paused = nvrSlotPause.load() != kAllSlotsFree;
      if (const auto quiet = stall.Pass(loading && !paused, SoundNowMs())) {
        PLAYER_LOG(warn, "Nvr replay stalled: client=%lld no picture for %lld ms", static_cast<long long>(clientPtr),
                   static_cast<long long>(*quiet));
        break;
      }
      CurrentSoundClock().SleepMs(5);
      continue;
    }
    (void)stall.Pass(false, SoundNowMs());
    const int32_t c = frame.head.channel;
    if (c >= kChannels) {
      PLAYER_LOG(warn, "Nvr 'channel' out of range err! channel:%d ret:%d", c, result);
      break;
    }
    const uint64_t map = nvrSlotChannel.load();
    int32_t slot = nvrChannelSlot[static_cast<size_t>(c)];
    if (slot == -1) {
      for (int32_t k = 0; k < kNvrSlots && slot == -1; ++k) {
        if (GetSlotByte(map, k) == c) slot = k;
      }
      nvrChannelSlot[static_cast<size_t>(c)] = slot;
    }
    if (slot >= 0 && GetSlotByte(map, slot) == c) {
      mismatches[static_cast<size_t>(c)] = 0;
      int32_t& base = record.nvrTimeBase[static_cast<size_t>(c)];
      if (base == -1) base = static_cast<int32_t>(frame.head.time);
      if (!PushRecordFrame(&frame, static_cast<uint32_t>(c), 1)) {
        PLAYER_LOG(warn, "Nvr 'render' err,display is full! channel:%d", c);
      }
      const std::string name = record.nvrFileNames[static_cast<size_t>(c)];
      const int64_t at = int64_t{frame.head.time} - base;
      lock.unlock();
      if (frame.head.type == media::kFrameH264Key || frame.head.type == media::kFrameH265Key) {
        InvokeNvrCallback("RecordFilePlayProgress_" + name, at, result, c, 0);
      }
      continue;
    }
    const int32_t count = ++mismatches[static_cast<size_t>(c)];
    if (count == 1 || count == nvr_replay::kMismatchLimit) {
      PLAYER_LOG(warn,
                 "Nvr 'render' err,channel and pindex is not matched! channel:%d pindex:%d mapped_channel:%d "
                 "active:%llu mismatch_count:%d",
                 c, slot, slot >= 0 ? static_cast<int32_t>(GetSlotByte(map, slot)) : -1,
                 static_cast<unsigned long long>(map), count);
    }
    if (count >= nvr_replay::kMismatchLimit) {
      PLAYER_LOG(error, "Nvr replay mapping mismatch persisted, stop all replay channels.");
      break;
    }
  }
  app_source_ptr source;
  {
    std::lock_guard<std::mutex> guard(record.nvrMutex);
    source = record.nvrSource;
  }
  ReleaseNvrRenderTargets(source.get(), record.nvrDownloading != 0, "nvrRecordPlayBreakDown", -1);
  record.nvrDownloading = 0;
  recordLoading = 0;
  {
    std::lock_guard<std::mutex> guard(record.nvrMutex);
    source = std::move(record.nvrSource);
  }
  if (source) {
    app_source_stop(source.get());
    app_source_destroy(source.get());
  }
  nvrAudioStop = 1;
  std::unique_ptr<RecordAudioProcessor> audio;
  {
    std::lock_guard<std::mutex> guard(nvrAudioMutex);
    audio = std::move(nvrAudio);
  }
  if (audio) audio->Stop();
  audioOn[1] = 0;
  std::lock_guard<std::mutex> guard(record.nvrMutex);
  nvrChannelSlot.fill(-1);
  record.nvrTimeBase.fill(-1);
  for (auto& name : record.nvrFileNames) name.clear();
  nvrSlotPause = kAllSlotsFree;
}

bool RUVDevice::ApplyNvrSlotMap(uint64_t channel_map) {
  uint64_t old = 0;
  {
    std::lock_guard<std::mutex> guard(record.nvrMutex);
    old = nvrSlotChannel.exchange(channel_map);
  }
  bool shows = false;
  for (int32_t k = 0; k < kNvrSlots; ++k) shows = shows || GetSlotByte(channel_map, k) != nvr_replay::kNoChannel;
  if (!shows) return false;
  for (int32_t k = 0; k < kNvrSlots; ++k) {
    const uint8_t d = GetSlotByte(old, k);
    if (GetSlotByte(channel_map, k) != nvr_replay::kNoChannel || d >= kChannels) continue;
    if (d == audioChannel[1]) {
      MuteNvrAudio();
      audioChannel[1] = -1;
      nvrAudioChannel = -1;
    }
    const std::optional<int64_t> texture_id = ReleaseRecordCell(d, [this, d] {
      std::lock_guard<std::mutex> nvr(record.nvrMutex);
      nvrChannelSlot[d] = -1;
      record.nvrTimeBase[d] = -1;
    });
    if (!texture_id) continue;
    InvokeNvrCallback("RecordModeTextureSizeChanged", *texture_id, -1, d, 0);
    renderTargets[1][d].Reset();
  }
  return true;
}

void RUVDevice::StopAllReplays() {
  MuteNvrAudio();
  for (auto& info : nvrChannelFiles) {
    if (info) info->SetPause(1);
  }
  recordLoading = 0;
  record.nvrActive = 0;
  recordRun = 0;
  for (const auto* task : {&record.recordDownloadTask, &record.nvrDownloadTask, &recordPlayTask}) {
    if (task->valid()) task->wait();
  }
  app_source_ptr record_source = TakeRecordSource();
  if (record_source) {
    app_source_stop(record_source.get());
    app_source_destroy(record_source.get());
  }
  app_source_ptr nvr_source;
  {
    std::lock_guard<std::mutex> guard(record.nvrMutex);
    nvr_source = std::move(record.nvrSource);
  }
  if (nvr_source) {
    app_source_stop(nvr_source.get());
    app_source_destroy(nvr_source.get());
  }
  for (int32_t c = 0; c < kChannels; ++c) {
    if (!nvrChannelFiles[static_cast<size_t>(c)]) continue;
    nvrChannelFiles[static_cast<size_t>(c)]->Stop();
    renderTargets[1][c].Reset();
  }
}

}  // namespace device_player
