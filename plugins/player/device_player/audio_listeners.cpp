// Listeners of a device's decoded live sound (page share): registration, the
// channel match and the hand-off from the live loop. A removal waits until no call
// of the removed listener runs, so its owner may go right after it.
#include <thread>

#include "device_player/ruv_device.h"

namespace device_player {

namespace {

// Set while this thread runs listener calls: a listener that removes itself (or
// another) from inside its call must not wait for itself.
thread_local bool insideListenerCall = false;

bool Matches(const AudioListenerEntry& entry, bool nvr, int32_t channel) {
  return !nvr || entry.channel < 0 || entry.channel == channel;
}

}  // namespace

void RUVDevice::SetLiveSourceForTest(app_source_ptr source) {
  std::lock_guard<std::mutex> guard(liveSourceMutex);
  liveSource = std::move(source);
}

bool RUVDevice::AddAudioListener(const std::string& id, int32_t channel, player::AudioSamplesCallback callback) {
  if (id.empty() || !callback || !LiveSourceRef()) return false;
  auto entry = std::make_shared<AudioListenerEntry>();
  entry->channel = channel;
  entry->callback = std::move(callback);
  std::lock_guard<std::mutex> guard(listenerMutex);
  talk.audioListeners[id] = std::move(entry);
  audioListenerCount = talk.audioListeners.size();
  return true;
}

void RUVDevice::RemoveAudioListener(const std::string& id) {
  std::unique_lock<std::mutex> lock(listenerMutex);
  const auto found = talk.audioListeners.find(id);
  if (found == talk.audioListeners.end()) return;
  const std::shared_ptr<AudioListenerEntry> entry = found->second;
  talk.audioListeners.erase(found);
  audioListenerCount = talk.audioListeners.size();
  if (insideListenerCall) return;
  talk.listenerCallsDone.wait(lock, [&] { return entry->calls == 0; });
}

bool RUVDevice::HasAudioListenerFor(bool nvr, int32_t channel) {
  std::lock_guard<std::mutex> guard(listenerMutex);
  for (const auto& [id, entry] : talk.audioListeners) {
    if (Matches(*entry, nvr, channel)) return true;
  }
  return false;
}

void RUVDevice::DispatchLiveAudio(int32_t channel, const int16_t* pcm, size_t samples, int32_t sample_rate) {
  if (pcm == nullptr || samples == 0 || sample_rate <= 0) return;
  const bool nvr = description.Snapshot()->isNvr;
  std::vector<std::shared_ptr<AudioListenerEntry>> called;
  {
    std::lock_guard<std::mutex> guard(listenerMutex);
    for (const auto& [id, entry] : talk.audioListeners) {
      if (!Matches(*entry, nvr, channel)) continue;
      ++entry->calls;
      called.push_back(entry);
    }
  }
  insideListenerCall = true;
  for (const auto& entry : called) {
    entry->callback(pcm, samples, sample_rate, 1);
    {
      std::lock_guard<std::mutex> guard(listenerMutex);
      --entry->calls;
    }
    talk.listenerCallsDone.notify_all();
  }
  insideListenerCall = false;
}

}  // namespace device_player
