#include "device_player/ruv_device.h"

#include <obs.h>

#include <algorithm>
#include <chrono>

#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

#include "basedeps/thread_pool.h"

namespace device_player {

namespace {

constexpr uint8_t kFreeSlot = 0xFF;

bool ValidSlot(int32_t slot) {
  if (slot >= 0 && slot < kNvrSlots) return true;
  PLAYER_LOG(error, "Index must be between 0 and 7");
  return false;
}

float PercentToVolume(int32_t percent) { return static_cast<float>(std::clamp(percent, 0, 150)) / 100.0f; }

}  // namespace

uint8_t GetSlotByte(uint64_t word, int32_t slot) {
  if (!ValidSlot(slot)) return kFreeSlot;
  return static_cast<uint8_t>((word >> (8 * slot)) & 0xFF);
}

void SetSlotByte(std::atomic<uint64_t>& word, int32_t slot, uint8_t value) {
  if (!ValidSlot(slot)) return;
  const int shift = 8 * slot;
  word.fetch_and(~(uint64_t{0xFF} << shift));
  word.fetch_or(uint64_t{value} << shift);
}

int32_t CodecIdOfFrameType(uint8_t type) {
  switch (type) {
    case 0:
    case 1:
      return 27;
    case 16:
    case 17:
      return 173;
    case 3:
      return 7;
    default:
      return 0;
  }
}

uint32_t PushFlagsOfFrameType(uint8_t type) { return 0x01u | (type == 0 || type == 16 ? 0x20u : 0u); }

RUVDevice::RUVDevice(int64_t client_handle) : clientPtr(client_handle) {
  for (auto& volume : audioVolume) volume = 1.0f;
  for (auto& hook : modeFrameHook) hook = 1;
  nvrChannelSlot.fill(-1);
  liveAudioQueue.volume = &audioVolume[0];
  AddTickCaptures(this);
}

// Live stops first (its cells back to the empty picture), then the record and
// cloud replays, the cache tasks and talk.
RUVDevice::~RUVDevice() {
  QuitLivePlay(-1, 0);
  taskStop = true;
  QuitRecordPlay(-1);
  QuitCloudReplay();
  StopCacheTasks();
  for (const auto* task : {&recordPlayTask, &cloudPlayTask, &record.recordDownloadTask}) {
    if (task->valid()) task->wait();
  }
  RemoveTickCaptures(this);
  CloseMicrophone();
  CloseTalkEncoder();
  {
    std::lock_guard<std::mutex> guard(liveAudioQueue.mutex);
    liveAudioQueue.Drain();
  }
  if (snapshotTexrender != nullptr || snapshotStagesurface != nullptr) {
    obs_enter_graphics();
    gs_texrender_destroy(snapshotTexrender);
    gs_stagesurface_destroy(snapshotStagesurface);
    obs_leave_graphics();
  }
}

std::shared_ptr<player::DevicePlayer> MakeDevicePlayer(int64_t client_handle) {
  return std::make_shared<RUVDevice>(client_handle);
}

std::filesystem::path RUVDevice::CacheRoot(bool cloud) const {
  return player::VideoLayoutManager::GetInstance()->recordCacheDir(cloud);
}

bool RUVDevice::isNvrDevice() const { return description.Snapshot()->isNvr; }
int32_t RUVDevice::deviceAudioRateValue() const { return description.Snapshot()->audioRate; }
bool RUVDevice::talkG711Value() const { return description.Snapshot()->talkG711; }

bool RUVDevice::liveTaskRunning() const { return TaskStillRunning(liveTask); }

// ---- description and controls ----

void RUVDevice::UpdateDeviceInfo(const player::StringMap& info) {
  description.Update(info);
  if (!description.Snapshot()->isNvr) return;
  while (nvrRecordFiles.size() < kChannels) nvrRecordFiles.push_back(std::make_unique<RecordFileWriter>(CacheRoot(false)));
}

std::string RUVDevice::GetDeviceInfoValue(const std::string& key, const std::string& fallback) {
  return description.Value(key, fallback);
}

void RUVDevice::SetPause(int32_t mode, bool paused, int32_t index) {
  auto apply = [&](std::atomic<uint64_t>& mask, uint64_t all) {
    if (index == -1) {
      mask = paused ? all : 0;
    } else if (index >= 0 && index < kChannels) {
      const uint64_t bit = uint64_t{1} << index;
      if (paused) {
        mask.fetch_or(bit);
      } else {
        mask.fetch_and(~bit);
      }
    }
  };
  switch (mode) {
    case 0:
      apply(livePauseMask, 0xFFFFFFFFu);
      PLAYER_LOG(info, "Live play pause flag: %ld", static_cast<long>(livePauseMask.load()));
      return;
    case 1:
      if (recordType == 3) {
        if (index == -1) {
          for (int32_t slot = 0; slot < kNvrSlots; ++slot) {
            SetSlotByte(nvrSlotPause, slot, paused ? static_cast<uint8_t>(slot) : kFreeSlot);
          }
        } else if (ValidSlot(index)) {
          SetSlotByte(nvrSlotPause, index, paused ? static_cast<uint8_t>(index) : kFreeSlot);
        } else {
          return;
        }
        // The sound follows the slot that shows its channel (every slot for -1).
        if (index == -1 || static_cast<int32_t>(GetSlotByte(nvrSlotChannel.load(), index)) == audioChannel[1]) {
          SetNvrAudioMuted(paused);
        }
        return;
      }
      if (recordType == 4) {
        for (int32_t c = 0; c < kChannels; ++c) {
          auto& info = nvrChannelFiles[static_cast<size_t>(c)];
          if (info && (index == -1 || index == c)) info->SetPause(paused ? 1 : 0);
        }
        return;
      }
      apply(recordPauseMask, 0xFF);
      PLAYER_LOG(info, "Record play pause flag: %ld", static_cast<long>(recordPauseMask.load()));
      return;
    case 2:
      apply(cloudPauseMask, 0xFF);
      PLAYER_LOG(info, "Cloud play pause flag: %ld", static_cast<long>(cloudPauseMask.load()));
      return;
    default:
      PLAYER_LOG(warn, "Invalid mode: %d", mode);
  }
}

void RUVDevice::SetReplaySpeed(int32_t mode, double speed) {
  if (speed <= 0) return;
  if (mode == 1) {
    std::lock_guard<std::mutex> guard(recordMutex);
    if (recordSource) recordSpeed = speed;
  } else if (mode == 2) {
    std::lock_guard<std::mutex> guard(cloudMutex);
    if (cloudSource) cloudSpeed = speed;
  }
}

void RUVDevice::SetAudioVolume(int32_t mode, int32_t percent, int32_t channel) {
  if (mode < 0 || mode >= kModes) return;
  const float volume = PercentToVolume(percent);
  audioVolume[mode] = volume;
  if (mode == 0) {
    std::lock_guard<std::mutex> guard(liveAudioQueue.mutex);
    liveAudioQueue.volume = &audioVolume[0];
    return;
  }
  if (mode != 1) return;  // the cloud loop reads its volume itself
  SetNvrAudioVolume(volume);
  const bool one = channel >= 0 && channel < kChannels;
  for (int32_t c = 0; c < kChannels; ++c) {
    if (one && c != channel) continue;
    if (auto& info = nvrChannelFiles[static_cast<size_t>(c)]) info->SetVolume(std::min(volume, 1.5f));
  }
}

void RUVDevice::SetAudioInputVolume(int32_t percent) { micGain = PercentToVolume(percent); }

void RUVDevice::SwitchAudio(int32_t mode, bool on, int32_t channel) {
  if (mode < 0 || mode >= kModes) return;
  audioOn[mode] = on ? 1 : 0;
  audioChannel[mode] = channel;
  if (mode != 1) return;
  nvrAudioChannel = channel;
  // Switched on, the NVR stream's sound stays quiet while the slot showing its channel
  // is paused.
  bool muted = !on;
  if (on && recordType == 3 && channel >= 0) {
    const uint64_t shown = nvrSlotChannel.load();
    for (int32_t slot = 0; slot < kNvrSlots; ++slot) {
      if (static_cast<int32_t>(GetSlotByte(shown, slot)) == channel) muted = GetSlotByte(nvrSlotPause.load(), slot) != kFreeSlot;
    }
  }
  SetNvrAudioMuted(muted);
  for (int32_t c = 0; c < kChannels; ++c) {
    if (auto& info = nvrChannelFiles[static_cast<size_t>(c)]) info->SetSoundOn(on && (channel == -1 || channel == c));
  }
}

bool RUVDevice::DigitalZoom(int32_t mode, int32_t channel, int32_t level) {
  if (mode < 0 || mode >= kModes || channel < 0 || channel >= kChannels || level < 0 || level > 10) return false;
  RenderTarget& target = renderTargets[mode][channel];
  std::lock_guard<std::mutex> guard(target.mutex);
  if (target.source == nullptr) return false;
  obs_data_t* settings = obs_source_get_settings(target.source);
  if (settings == nullptr) return false;
  obs_data_set_int(settings, "croped_per", level * 5);
  obs_data_release(settings);
  return true;
}

void RUVDevice::SetModeFrameHook(int32_t mode, bool enabled) {
  if (mode >= 0 && mode < kModes) modeFrameHook[mode] = enabled ? 1 : 0;
}

// ---- callbacks ----

player::LiveEventCallback RUVDevice::GetModeCallback(int32_t mode) {
  switch (mode) {
    case 0:
      return liveCallback;
    case 1: {
      std::lock_guard<std::mutex> guard(recordCallbackMutex);
      return recordCallback ? recordCallback : nvrCallback;
    }
    case 2:
      return cloudCallback;
    default:
      return {};
  }
}

void RUVDevice::SetRecordCallback(player::LiveEventCallback callback) {
  std::lock_guard<std::mutex> guard(recordCallbackMutex);
  recordCallback = std::move(callback);
}

void RUVDevice::InvokeRecordCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) {
  const player::LiveEventCallback callback = GetModeCallback(1);
  if (callback) callback(event, a, b, c, d);
}

void RUVDevice::ReleaseNvrRenderTargets(const app_source* source, bool loading, const std::string& event,
                                        int32_t channel) {
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  player::LiveEventCallback callback;
  {
    std::lock_guard<std::mutex> guard(recordCallbackMutex);
    callback = nvrCallback;
  }
  auto asked = [&](int32_t c) { return channel == -1 || channel == c; };
  for (int32_t c = 0; c < kChannels; ++c) {
    RenderTarget& target = renderTargets[1][c];
    if (!asked(c) || target.source == nullptr) continue;
    std::lock_guard<std::mutex> guard(target.mutex);
    layouts.UnregisterTexture(target.textureId, nullptr);
    layouts.UncacheTexture(target.textureId);
    layouts.UpdateSourceFrameState(
        target.source, 1, loading && source != nullptr ? player::kPlaceholderDisconnected : player::kPlaceholderEmpty,
        "");
    if (callback) callback("RecordModeTextureSizeChanged", target.textureId, -1, c, 0);
  }
  if (recordLoading == 0 || source == nullptr) return;
  for (int32_t c = 0; c < kChannels; ++c) {
    if (!asked(c)) continue;
    if (callback) callback(event, renderTargets[1][c].textureId, 0, c, 0);
    renderTargets[1][c].Reset();
  }
}

bool RUVDevice::CacheTaskShouldStop(int32_t scope, uint64_t task_id, const std::atomic<bool>& stop) const {
  if (scope < 0 || scope > 1) return true;
  return stop.load() || cacheCancel[scope].load() != 0 || cacheTaskId[scope].load() != task_id;
}

}  // namespace device_player
