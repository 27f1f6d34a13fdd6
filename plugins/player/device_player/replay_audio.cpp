/*
 * Tops up the sound queue of a replay, one encoded block after another, until enough is queued or
 * the sound would run too far ahead of the picture. A block is read into `audio.frame`, stays
 * pending until the picture is near, is decoded to PCM, dropped when late, stretched when the
 * speed asks for it, and pushed to the queue that the output stream's callback is given. What must
 * survive between passes lives in `ReplayAudio`; the queue is shared with that callback, so its
 * fields are set under its mutex. The stream is opened when there are first samples to push, and
 * takes one hold on PortAudio that closing gives back.
 */
#include "device_player/replay_audio.h"

#include <cmath>

#include "media/voice_coder.h"
#include "plugin/player_log.h"

namespace device_player {

namespace {

constexpr size_t kReplayBlocks = 8;
// A block ending exactly this far behind the picture is still played; one millisecond more and it
// is dropped.
constexpr int64_t kLateMs = 250;

// Opens the output when none is open; false (sound switched off) on failure.
bool EnsureOutput(ReplayAudio& audio, std::atomic<uint8_t>& sound_on, const char* label, int32_t rate,
                  int32_t channels) {
  if (audio.stream != nullptr) return true;
  SoundSystem& system = CurrentSoundSystem();
  const int started = AcquirePortAudio();
  if (started != 0) {
    PLAYER_LOG(warn, "%s failed to initialize PortAudio: %s", label, system.ErrorText(started).c_str());
    sound_on = 0;
    return false;
  }
  {
    // The queue is made ready before the stream starts, since the callback may run as soon as it
    // does.
    std::lock_guard<std::mutex> guard(audio.queue.mutex);
    audio.queue.active = true;
    audio.queue.sampleRate = rate;
    audio.queue.channels = channels;
  }
  SoundStreamRequest request;
  request.outputChannels = channels;
  request.sampleRate = rate;
  // Ten milliseconds per buffer: 80 frames at 8000, 160 at 16000. A rate below 100 would give 0,
  // so 64 is used instead.
  request.framesPerBuffer = rate * 10 / 1000 > 0 ? static_cast<unsigned long>(rate * 10 / 1000) : 64;
  request.callback = &AudioOutputQueue::OutputCallback;
  request.user = &audio.queue;
  int error = system.Open(request, &audio.stream);
  if (error == 0) error = audio.stream->Start();
  if (error == 0) return true;
  PLAYER_LOG(warn, "%s failed to open output stream: %s", label, system.ErrorText(error).c_str());
  // A failed Open and a failed Start both end here. The stream goes before the hold on PortAudio
  // is released.
  audio.stream.reset();
  {
    std::lock_guard<std::mutex> guard(audio.queue.mutex);
    audio.queue.active = false;
  }
  ReleasePortAudio();
  sound_on = 0;
  return false;
}

int32_t Buffered(AudioOutputQueue& queue) {
  std::lock_guard<std::mutex> guard(queue.mutex);
  return queue.BufferedMs();
}

}  // namespace

// Members are destroyed in reverse order, the queue before the stream, so the stream is closed
// here while the queue its callback was given still exists.
ReplayAudio::~ReplayAudio() { CloseReplayAudio(stream, queue); }

int32_t ReplayDecodeRate(const media::DeviceFrameHead& head) {
  if (head.rate != 0) return head.rate;
  return head.type == 12 || head.type == 13 || head.type == 15 ? 16000 : 8000;
}

// The hold is released only when a stream was open, which keeps acquire and release paired; a
// second call just empties the queue. The queue is reset after the stream is gone, so no callback
// can be reading it.
void CloseReplayAudio(std::unique_ptr<SoundStream>& stream, AudioOutputQueue& queue) {
  if (stream != nullptr) {
    stream->Abort();
    stream.reset();
    ReleasePortAudio();
  }
  std::lock_guard<std::mutex> guard(queue.mutex);
  queue.ResetLocked();
}

// Example: 2.0 requested and 3000 ms played in 2000 ms give 1.5; 200 ms played in 2000 ms give
// 0.25 instead of 0.1. Progress above the request gives the request, and a result within 0.05 of
// it is rounded to it, so small jitter does not change the tempo. The first half second is too
// short to measure.
double EffectiveAudioSpeed(double requested, int64_t played_ms, int64_t start_ms, int64_t now_ms) {
  const double x = std::isnan(requested) || requested <= 0 ? 1.0 : requested;
  if (start_ms <= 0 || played_ms <= 0 || now_ms - start_ms < 500) return x;
  const double progress = static_cast<double>(played_ms) / static_cast<double>(now_ms - start_ms);
  if (!std::isfinite(progress) || progress <= 0) return x;
  const double r = x < progress ? x : std::max(progress, 0.25);
  return std::fabs(r - x) < 0.05 ? x : r;
}

void PumpReplayAudio(app_source* source, ReplayAudio& audio, std::atomic<uint8_t>& sound_on,
                     const ReplayAudioStep& step) {
  const char* label = step.label;
  int decoded = 0;
  while (sound_on != 0) {
    const int32_t buffered = Buffered(audio.queue);
    if (buffered >= step.targetMs) return;
    if (!audio.pending) {
      const int read = source != nullptr ? app_source_voice_read(source, &audio.frame) : 0;
      if (read <= 0) {
        if (decoded < 3) {
          PLAYER_LOG(warn, "%s audio read stalled ret=%d buffered_ms=%d source=%p target_buffer_ms=%d", label, read,
                     buffered, static_cast<void*>(source), step.targetMs);
        }
        return;
      }
      audio.frame.mark = 1;
      audio.pending = true;
    }
    const media::DeviceFrameHead& head = audio.frame.head;
    const int64_t stamp = head.time;
    // With the picture at 1000 and a lead of 180, a block stamped 1180 goes on and 1181 waits. The
    // pending flag makes the next pass take up this same block instead of reading another.
    if (step.videoMs >= 0 && stamp > step.videoMs + step.leadMs) return;  // stays pending
    if (audio.coder && audio.lastType > 0 && head.type != audio.lastType) {
      // A coder is made for one frame type. The output goes with it, because the new type may have
      // another rate and an open stream is not opened again; the block itself carries on below
      // with a new coder.
      CloseReplayAudio(audio.stream, audio.queue);
      audio.stretch.Reset();
      audio.coder.reset();
    }
    if (!audio.coder) {
      audio.coder.reset(app_voice_coder_create_for_frame_rate(head.type, ReplayDecodeRate(head), 1));
      if (!audio.coder) {
        sound_on = 0;
        PLAYER_LOG(warn, "%s create_voice_coder failed type:%d", label, head.type);
        return;
      }
    }
    const int bytes = app_voice_coder_process(audio.coder.get(), &audio.frame, audio.frame.payload.data(),
                                              static_cast<int>(audio.frame.payload.size()), audio.pcm.data(),
                                              static_cast<int>(audio.pcm.size()));
    const int32_t rate = app_voice_coder_sample_rate(audio.coder.get());
    if (decoded < 3) {
      PLAYER_LOG(warn, "%s audio decode ret_audio=%d pcm_bytes=%d sample_rate=%d frame_type=%d frame_len=%d buffered_ms=%d",
                 label, bytes, bytes, rate, head.type, static_cast<int>(audio.frame.payload.size()), buffered);
      ++decoded;
    }
    const int32_t channels = step.channelMode == 2 ? 2 : 1;
    {
      std::lock_guard<std::mutex> guard(audio.queue.mutex);
      audio.queue.channels = channels;
    }
    // Samples are 16 bits, so a frame is 2 bytes in mono and 4 in stereo. Example: 320 mono bytes
    // at 8000 last 320 * 1000 / (2 * 8000) = 20 ms.
    const int64_t frame_bytes = channels == 2 ? 4 : 2;
    const int64_t duration = rate > 0 && bytes > 0 ? bytes * 1000 / (frame_bytes * rate) : 0;
    const int64_t audio_end = stamp + duration;
    // Example: a 20 ms block stamped 700 ends at 720; with the picture at 1000 that is before 750,
    // so it is dropped. An unknown picture position drops nothing.
    const bool late = bytes >= 1 && step.videoMs >= 0 && duration >= 1 && audio_end < step.videoMs - kLateMs;
    if (late) {
      PLAYER_LOG(warn, "%s audio drop late block audio_end=%lld video=%lld lag=%lldms pcm=%d sample_rate=%d channels=%d",
                 label, static_cast<long long>(audio_end), static_cast<long long>(step.videoMs),
                 static_cast<long long>(step.videoMs - audio_end), bytes, rate, channels);
    } else {
      bool stretched = false;
      if (step.stretch && rate > 0) {
        const double tempo = step.speed > 0 ? step.speed : 1.0;
        if (std::fabs(tempo - 1.0) > 0.001) {
          audio.stretch.Prepare(rate, channels, tempo);
          stretched = true;
        } else if (audio.stretch.active) {
          // Back at normal speed the samples bypass the stretcher, so what it still holds from the
          // former tempo is discarded.
          audio.stretch.Reset();
        }
      }
      if (bytes > 0) {
        if (stretched) {
          audio.stretch.Put(reinterpret_cast<const int16_t*>(audio.pcm.data()),
                            static_cast<size_t>(bytes) / static_cast<size_t>(frame_bytes));
          while (audio.stretch.FramesReady() > 0) {
            if (!EnsureOutput(audio, sound_on, label, rate, channels)) return;
            const size_t frames = audio.stretch.Receive();
            // Ends the loop even if frames are still reported ready, which would otherwise spin
            // without progress.
            if (frames == 0) break;
            audio.queue.PushReplay(reinterpret_cast<const uint8_t*>(audio.stretch.output.data()),
                                   frames * static_cast<size_t>(frame_bytes), kReplayBlocks);
          }
        } else {
          if (!EnsureOutput(audio, sound_on, label, rate, channels)) return;
          audio.queue.PushReplay(audio.pcm.data(), static_cast<size_t>(bytes), kReplayBlocks);
        }
        PLAYER_LOG(warn, "%s audio queued pcm_bytes=%d buffered_ms=%d speed=%.2f processed=%d", label, bytes,
                   Buffered(audio.queue), step.speed, stretched ? 1 : 0);
      }
    }
    // Reached by dropped blocks and failed decodes too, so a bad block is used up and not tried
    // again on each pass.
    audio.lastType = head.type;
    audio.pending = false;
  }
}

}  // namespace device_player
