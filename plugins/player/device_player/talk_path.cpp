// The talk path shared by the app's microphone and a page-share talk owner: the
// talk coder (G.711 A-law or IMA ADPCM), the PCM ring, the ownership of the talk
// and the owner's PCM pushes.
#include <thread>

#include "device_player/ruv_device.h"
#include "device_player/talk_pcm.h"

namespace device_player {

namespace {

// 1280 bytes are 640 samples, or 80 ms at 8 kHz; the 1024 bytes for ADPCM are 512 samples, or 64
// ms.
constexpr size_t kG711ChunkBytes = 1280;
constexpr size_t kAdpcmChunkBytes = 1024;
constexpr size_t kMaxChunkBytes = 1280;

}  // namespace

// Rate, target rate, channels and frames must be above 0, since they are divisors or, for frames,
// would wrap at frames - 1; PushTalkPcm checks its input first.
std::vector<int16_t> MixDownTalkPcm(const int16_t* samples, uint64_t rate, uint64_t channels, uint64_t frames,
                                    uint64_t target_rate) {
  const uint64_t count = std::max<uint64_t>(1, target_rate * frames / rate);
  std::vector<int16_t> pcm(count);
  for (uint64_t i = 0; i < count; ++i) {
    // From 48000 to 8000 Hz, 960 frames give 160 samples, and sample 1 comes from frame 6; the
    // frames between are skipped, not averaged.
    const uint64_t frame = std::min(i * rate / target_rate, frames - 1);
    int64_t sum = 0;
    for (uint64_t c = 0; c < channels; ++c) sum += samples[frame * channels + c];
    // The mean of 16-bit values fits 16 bits again, so the cast loses nothing; a stereo pair of
    // 100 and 201 gives 150.
    pcm[i] = static_cast<int16_t>(sum / static_cast<int64_t>(channels));
  }
  return pcm;
}

void app_voice_coder_deleter::operator()(app_voice_coder* coder) const { app_voice_coder_destroy(coder); }

// An existing coder is kept with its frame head and chunk size, so a changed codec in the
// description takes effect only after CloseTalkEncoder has dropped the coder.
bool RUVDevice::EnsureTalkCoder() {
  if (talk.talkCoder) return true;
  const bool g711 = description.Snapshot()->talkG711;
  talk.talkFrame = app_source_frame{};
  talk.talkFrame.head.type = media::kFrameTalk;
  talk.talkFrame.head.streamId = 1;
  talk.talkFrame.head.talkCodec = g711 ? media::kTalkCodecAlaw : media::kTalkCodecAdpcm;
  talk.talkChunkBytes = g711 ? kG711ChunkBytes : kAdpcmChunkBytes;
  talk.talkCoder.reset(app_voice_coder_create(g711 ? APP_VOICE_ALAW_ENCODER : APP_VOICE_ADPCM_ENCODER, 8000));
  return static_cast<bool>(talk.talkCoder);
}

// Drops PCM left from an earlier talk. The ring is set up over its fixed storage only on first use
// or after CloseTalkEncoder has taken it down.
void RUVDevice::ResetTalkRing() {
  if (talk.talkRingReady != 0) {
    ring_buffer_clear(&talk.talkRing);
  } else {
    ring_buffer_init(&talk.talkRing, talk.talkRingStorage.data(), talk.talkRingStorage.size());
    talk.talkRingReady = 1;
  }
}

// Call with talkPcmMutex held, as PushTalkPcm does. Whole chunks are encoded and the rest waits
// for the next push: 3000 bytes in the ring make two chunks of 1280 and leave 440.
void RUVDevice::EncodeTalkRing() {
  const size_t chunk = talk.talkChunkBytes;
  // A chunk of 0 would keep the loop below running forever, as the ring can always supply 0 bytes.
  if (chunk < 1 || chunk > kMaxChunkBytes) return;
  while (ring_buffer_readable(&talk.talkRing) >= chunk) {
    ring_buffer_read(&talk.talkRing, talk.talkScratch.data(), chunk);
    // Despite its name, talkPcmBuffer receives the encoded bytes. QueueTalkFrame copies them out
    // before the next chunk overwrites them.
    const int bytes = app_voice_coder_process(talk.talkCoder.get(), &talk.talkFrame, talk.talkScratch.data(),
                                              static_cast<int>(chunk), talk.talkPcmBuffer.data(),
                                              static_cast<int>(talk.talkPcmBuffer.size()));
    // The chunk has already left the ring, so a chunk that yields no bytes is skipped, not
    // retried.
    if (bytes <= 0) continue;
    talk.talkFrame.head.length = static_cast<uint32_t>(bytes);
    QueueTalkFrame(talk.talkFrame);
  }
}

bool RUVDevice::OpenTalkEncoder(int32_t rate) {
  {
    std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
    // Rates other than 16000 fall back to 8000, so 44100 also becomes 8000.
    talk.talkSampleRate = rate == 16000 ? 16000 : 8000;
    if (!EnsureTalkCoder()) return false;
    if (talk.talkPcmBuffer.empty()) talk.talkPcmBuffer.assign(kTalkPayloadBytes, 0);
    ResetTalkRing();
  }
  StartTalkSender();
  return true;
}

// The emptied buffer and the dropped coder also mark the encoder as closed: PushTalkPcm checks
// both under talkPcmMutex before it writes.
void RUVDevice::CloseTalkEncoder() {
  StopTalkSender();
  std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
  talk.talkPcmBuffer.clear();
  talk.talkPcmBuffer.shrink_to_fit();
  if (talk.talkRingReady != 0) {
    ring_buffer_deinit(&talk.talkRing);
    talk.talkRingReady = 0;
  }
  talk.talkSampleRate = description.Snapshot()->audioRate;
  talk.talkCoder.reset();
}

// An open microphone or another owner makes this fail. The same owner may acquire again, which
// restarts the sender and replaces the callback.
bool RUVDevice::AcquireTalk(const std::string& owner_id, player::TalkPreemptedCallback on_preempted) {
  if (owner_id.empty() || !LiveSourceRef()) return false;
  std::lock_guard<std::mutex> guard(talk.talkMutex);
  if (appTalkActive != 0 || micStream != nullptr) return false;
  if (talk.talkOwned != 0 && talk.talkOwnerId != owner_id) return false;
  if (!OpenTalkEncoder(description.Snapshot()->audioRate)) return false;
  talk.talkOwnerId = owner_id;
  talk.talkPreempted = std::move(on_preempted);
  talk.talkOwned = 1;
  talk.talkStalled = 0;
  return true;
}

void RUVDevice::ReleaseTalk(const std::string& owner_id) {
  std::unique_lock<std::mutex> lock(talk.talkMutex);
  // Waits until this owner's preemption callback has returned. The thread running that callback
  // passes at once, or it would wait for itself.
  talk.talkPreemptDone.wait(lock, [&] {
    return talk.talkPreemptingId != owner_id || talk.talkPreemptingThread == std::this_thread::get_id();
  });
  // Ownership may have changed during the wait, so a late release must not close another owner's
  // talk.
  if (talk.talkOwned == 0 || talk.talkOwnerId != owner_id) return;
  talk.talkOwned = 0;
  talk.talkOwnerId.clear();
  talk.talkPreempted = nullptr;
  CloseTalkEncoder();
}

void RUVDevice::PushTalkPcm(const std::string& owner_id, const int16_t* samples, int32_t bits_per_sample,
                            int32_t sample_rate, uint64_t channels, uint64_t frames) {
  if (samples == nullptr || bits_per_sample != 16 || sample_rate <= 0 || channels == 0 || frames == 0) return;
  std::lock_guard<std::mutex> owner_guard(talk.talkMutex);
  if (talk.talkOwned == 0 || talk.talkOwnerId != owner_id) return;
  const uint64_t target = talk.talkSampleRate == 16000 ? 16000 : 8000;
  std::vector<int16_t> pcm = MixDownTalkPcm(samples, static_cast<uint64_t>(sample_rate), channels, frames, target);
  ApplyPcmGain(pcm.data(), pcm.size(), micGain.load());
  // talkMutex comes before talkPcmMutex here, as in ReleaseTalk through CloseTalkEncoder; code
  // that needs both must keep this order to avoid a deadlock.
  std::lock_guard<std::mutex> pcm_guard(talk.talkPcmMutex);
  if (!talk.talkCoder || talk.talkPcmBuffer.empty() || !LiveSourceRef() || talk.talkRingReady == 0) return;
  ring_buffer_write(&talk.talkRing, reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * sizeof(int16_t));
  EncodeTalkRing();
}

}  // namespace device_player
