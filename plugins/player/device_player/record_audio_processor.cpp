#include "device_player/record_audio_processor.h"

#include <algorithm>
#include <cstring>

#include "device_player/replay_audio.h"
#include "device_player/sound_clock.h"
#include "media/voice_coder.h"
#include "plugin/player_log.h"

namespace device_player {

namespace record_audio_processor {

constexpr int32_t kAheadMs = 120;
constexpr size_t kMaxBlocks = 20;
constexpr size_t kPcmBytes = 64000;

}  // namespace record_audio_processor

using namespace record_audio_processor;

RecordAudioProcessor::RecordAudioProcessor(app_source* source, const std::atomic<uint8_t>* stop,
                                           std::atomic<uint8_t>* sound_on, const std::atomic<int32_t>* channel)
    : source_(source), stop_(stop), soundOnAtomic_(sound_on), channel_(channel) {}

RecordAudioProcessor::RecordAudioProcessor(app_source* source, const std::atomic<uint8_t>* stop, uint8_t* sound_on,
                                           const std::atomic<int32_t>* channel)
    : source_(source), stop_(stop), soundOn_(sound_on), channel_(channel) {}

RecordAudioProcessor::~RecordAudioProcessor() {
  Stop();
  Reset();
}

void RecordAudioProcessor::Start() {
  if (running_.exchange(1) != 0) return;
  workerThread_ = std::thread([this] { WorkerLoop(); });
}

void RecordAudioProcessor::Stop() {
  if (running_.exchange(0) == 0) return;
  if (workerThread_.joinable()) workerThread_.join();
}

void RecordAudioProcessor::SetSource(app_source* source) {
  std::lock_guard<std::mutex> guard(sourceMutex_);
  source_ = source;
}

uint8_t RecordAudioProcessor::SetMuted(uint8_t muted) {
  const uint8_t previous = muted_.exchange(muted);
  if (muted != 0) Reset();
  return previous;
}

void RecordAudioProcessor::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.5f); }

bool RecordAudioProcessor::SoundWanted() const {
  const bool on = soundOnAtomic_ != nullptr ? soundOnAtomic_->load() != 0 : soundOn_ != nullptr && *soundOn_ != 0;
  return on && channel_ != nullptr && channel_->load() >= 0 && muted_ == 0;
}

void RecordAudioProcessor::ClearSoundOn() {
  if (soundOnAtomic_ != nullptr) *soundOnAtomic_ = 0;
  if (soundOn_ != nullptr) *soundOn_ = 0;
}

void RecordAudioProcessor::WorkerLoop() {
  SoundClock& clock = CurrentSoundClock();
  while (running_ != 0) {
    if (stop_ != nullptr && *stop_ != 0) break;
    if (!SoundWanted()) {
      Reset();
      clock.SleepMs(5);
      continue;
    }
    Fill(nullptr, true);
    clock.SleepMs(BufferedMs() > kAheadMs - 1 ? 5 : 10);
  }
  Reset();
}

void RecordAudioProcessor::Feed(app_source* source) {
  if (muted_ != 0) return;
  Fill(source, false);
}

void RecordAudioProcessor::Fill(app_source* source, bool worker) {
  if (pcm_.empty()) pcm_.assign(record_audio_processor::kPcmBytes, 0);
  app_source_frame frame;
  while (BufferedMs() < kAheadMs) {
    int read = 0;
    if (worker) {
      std::lock_guard<std::mutex> guard(sourceMutex_);
      read = source_ != nullptr ? app_source_voice_read(source_, &frame) : 0;
    } else {
      read = source != nullptr ? app_source_voice_read(source, &frame) : 0;
    }
    if (read <= 0) return;
    if (coder_ && lastType_ > 0 && frame.head.type != lastType_) {
      Reset();
      coder_.reset();
    }
    if (!coder_) {
      coder_.reset(app_voice_coder_create_for_frame_rate(frame.head.type, ReplayDecodeRate(frame.head), 1));
      if (!coder_) {
        if (worker) {
          ClearSoundOn();
        } else {
          PLAYER_LOG(warn, "RecordAudioProcessor create_voice_coder failed type:%d", frame.head.type);
        }
        lastType_ = frame.head.type;
        continue;
      }
    }
    const int bytes = app_voice_coder_process(coder_.get(), &frame, frame.payload.data(),
                                              static_cast<int>(frame.payload.size()), pcm_.data(),
                                              static_cast<int>(pcm_.size()));
    if (bytes > 0) {
      const int32_t rate = app_voice_coder_sample_rate(coder_.get());
      if (EnsureOutput(rate)) {
        Enqueue(pcm_.data(), static_cast<size_t>(bytes), rate);
      } else if (worker) {
        ClearSoundOn();
      }
    }
    lastType_ = frame.head.type;
  }
}

bool RecordAudioProcessor::EnsureOutput(int32_t rate) {
  std::lock_guard<std::mutex> guard(streamMutex_);
  if (muted_ != 0) return false;
  if (stream_ != nullptr) return true;
  SoundSystem& system = CurrentSoundSystem();
  const int started = AcquirePortAudio();
  if (started != 0) {
    PLAYER_LOG(warn, "RecordAudioProcessor failed to initialize PortAudio: %s", system.ErrorText(started).c_str());
    return false;
  }
  SoundStreamRequest request;
  request.outputChannels = 1;
  request.sampleRate = rate;
  request.callback = &RecordAudioProcessor::OutputCallback;
  request.user = this;
  int error = system.Open(request, &stream_);
  if (error == 0) error = stream_->Start();
  if (error != 0) {
    PLAYER_LOG(warn, "RecordAudioProcessor failed to open output stream: %s", system.ErrorText(error).c_str());
    stream_.reset();
    ReleasePortAudio();
    return false;
  }
  std::lock_guard<std::mutex> queue_guard(queue_.mutex);
  queue_.active = true;
  queue_.sampleRate = rate;
  return true;
}

void RecordAudioProcessor::Reset() {
  std::lock_guard<std::mutex> guard(streamMutex_);
  {
    std::lock_guard<std::mutex> queue_guard(queue_.mutex);
    queue_.ResetLocked();
  }
  if (stream_ != nullptr) {
    stream_->Abort();
    stream_.reset();
    ReleasePortAudio();
  }
}

int32_t RecordAudioProcessor::BufferedMs() {
  std::lock_guard<std::mutex> guard(queue_.mutex);
  return queue_.BufferedMs();
}

size_t RecordAudioProcessor::QueuedBlocks() {
  std::lock_guard<std::mutex> guard(queue_.mutex);
  return queue_.blocks.size();
}

void RecordAudioProcessor::Enqueue(const uint8_t* pcm, size_t bytes, int32_t rate) {
  if (pcm == nullptr || bytes == 0 || muted_ != 0) return;
  const int64_t expected = rate > 0 ? static_cast<int64_t>(bytes * 1000 / (static_cast<size_t>(rate) * 2)) : 0;
  AudioOutputQueue::Block block{std::vector<uint8_t>(pcm, pcm + bytes), 0};
  std::lock_guard<std::mutex> guard(queue_.mutex);
  if (muted_ != 0) return;  // muted meanwhile: the block goes
  const int64_t now = SoundNowMs();
  const int64_t delta = now - queue_.lastEnqueueMs;
  if (queue_.lastEnqueueMs > 0 && expected > 0 &&
      (delta > std::max(2 * expected, expected + 30) || delta < std::max<int64_t>(expected / 2, 1))) {
    PLAYER_LOG(warn,
               "Replay audio enqueue jitter(label=cache-replay) delta=%lldms expected=%lldms pcm=%zub queue_before=%zu "
               "sample_rate=%d",
               static_cast<long long>(delta), static_cast<long long>(expected), bytes, queue_.blocks.size(), rate);
  }
  queue_.lastEnqueueMs = now;
  queue_.blocks.push_back(std::move(block));
  while (queue_.blocks.size() > kMaxBlocks) {
    if (now - queue_.lastTrimLogMs >= 1000) {
      PLAYER_LOG(warn, "Replay audio queue trim(label=cache-replay) queue=%zu max=%d pcm=%zub sample_rate=%d",
                 queue_.blocks.size(), static_cast<int>(kMaxBlocks), bytes, rate);
      queue_.lastTrimLogMs = now;
    }
    queue_.blocks.pop_front();
  }
}

int RecordAudioProcessor::OutputCallback(const void*, void* output, unsigned long frames, void* user) {
  auto* self = static_cast<RecordAudioProcessor*>(user);
  auto* out = static_cast<uint8_t*>(output);
  const size_t wanted = static_cast<size_t>(frames) * 2;
  std::memset(out, 0, wanted);
  if (self == nullptr) return 0;
  size_t written = 0;
  {
    AudioOutputQueue& queue = self->queue_;
    std::lock_guard<std::mutex> guard(queue.mutex);
    written = queue.CopyOutLocked(out, wanted);
    if (written < wanted) {
      const int64_t now = SoundNowMs();
      if (now - queue.lastUnderrunLogMs >= 1000) {
        queue.lastUnderrunLogMs = now;
        PLAYER_LOG(warn, "Replay audio underrun(label=cache-replay) requested=%zu written=%zu queue=%zu sample_rate=%d",
                   wanted, written, queue.blocks.size(), queue.sampleRate);
      }
    }
  }
  if (written >= 2) ApplyPcmGain(reinterpret_cast<int16_t*>(out), written / 2, self->volume_.load());
  return 0;
}

}  // namespace device_player
