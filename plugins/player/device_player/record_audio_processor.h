// The sound of NVR replay: reads the audio frames of one source, decodes them and
// plays them on its own output stream, either with its own worker (one interleaved
// NVR source) or fed by a file player's loop. Mono 16-bit; at most 120 ms decoded
// ahead and 20 blocks kept; silence while starved. Log lines say "label=cache-replay".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device_player/audio_output_queue.h"
#include "device_player/session_tables.h"
#include "device_player/sound_system.h"
#include "p2p/app_source.h"

namespace device_player {

class RecordAudioProcessor {
 public:
  // The owner's stop request, sound-on flag (atomic for file players, plain for NVR
  // replay) and sound channel (negative: no sound); none is owned.
  RecordAudioProcessor(app_source* source, const std::atomic<uint8_t>* stop, std::atomic<uint8_t>* sound_on,
                       const std::atomic<int32_t>* channel);
  RecordAudioProcessor(app_source* source, const std::atomic<uint8_t>* stop, uint8_t* sound_on,
                       const std::atomic<int32_t>* channel);
  ~RecordAudioProcessor();
  RecordAudioProcessor(const RecordAudioProcessor&) = delete;
  RecordAudioProcessor& operator=(const RecordAudioProcessor&) = delete;

  void Start();
  void Stop();
  void SetSource(app_source* source);
  uint8_t SetMuted(uint8_t muted);
  void SetVolume(float volume);
  float Volume() const { return volume_.load(); }
  // Fills the queue once from `source` (the file players' loop), without the worker.
  void Feed(app_source* source);
  void Flush() { Reset(); }
  void Reset();
  int32_t BufferedMs();
  [[nodiscard]] bool EnsureOutput(int32_t rate);
  void Enqueue(const uint8_t* pcm, size_t bytes, int32_t rate);
  static int OutputCallback(const void* input, void* output, unsigned long frames, void* processor);
  size_t QueuedBlocks();

 private:
  void WorkerLoop();
  bool SoundWanted() const;
  void ClearSoundOn();
  // One fill: decode until 120 ms are queued. `worker`: the worker's form.
  void Fill(app_source* source, bool worker);

  app_source* source_;
  const std::atomic<uint8_t>* stop_;
  std::atomic<uint8_t>* soundOnAtomic_ = nullptr;
  uint8_t* soundOn_ = nullptr;
  const std::atomic<int32_t>* channel_;
  std::thread workerThread_;
  std::atomic<uint8_t> muted_{0};
  std::atomic<uint8_t> running_{0};
  std::mutex sourceMutex_;
  std::unique_ptr<app_voice_coder, app_voice_coder_deleter> coder_;
  uint8_t lastType_ = 0;
  std::unique_ptr<SoundStream> stream_;
  std::vector<uint8_t> pcm_;
  std::mutex streamMutex_;
  AudioOutputQueue queue_;  // its mutex is the queue mutex; `active` and `sampleRate` as the output's
  std::atomic<float> volume_{1.0f};
};

}  // namespace device_player
