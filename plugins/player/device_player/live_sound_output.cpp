/*
 * Runs the mono output stream for live sound, whose callback draws on the caller's queue. A
 * successful AcquirePortAudio is matched by one ReleasePortAudio, either on a failed open or start
 * or later in Close; a non-null stream_ means that this release is still due. The stream is given
 * the queue's address, so the queue must outlive it.
 */
#include "device_player/live_sound_output.h"

#include "plugin/player_log.h"

namespace device_player {

bool LiveSoundOutput::Open(AudioOutputQueue& queue, int rate) {
  if (stream_ != nullptr) return true;
  SoundSystem& system = CurrentSoundSystem();
  const int started = AcquirePortAudio();
  if (started != 0) {
    const HostError host = system.LastHostError();
    PLAYER_LOG(warn, "Failed to initialize PortAudio for live audio: %s hostError(api=%ld code=%ld text=%s)",
               system.ErrorText(started).c_str(), host.api, host.code, host.text.c_str());
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    // Set before the stream exists, since its callback may run as soon as Start is called.
    queue.sampleRate = rate;
  }
  SoundStreamRequest request;
  request.outputChannels = 1;
  request.sampleRate = rate;
  request.callback = &AudioOutputQueue::OutputCallback;
  request.user = &queue;
  std::unique_ptr<SoundStream> stream;
  const int opened = system.Open(request, &stream);
  if (opened != 0) {
    LogOutputDeviceDiagnostics("Live audio open failed");
    const HostError host = system.LastHostError();
    PLAYER_LOG(warn, "Failed to open audio stream: %s sampleRate=%d hostError(api=%ld code=%ld text=%s)",
               system.ErrorText(opened).c_str(), rate, host.api, host.code, host.text.c_str());
    ReleasePortAudio();
    return false;
  }
  const int running = stream->Start();
  if (running != 0) {
    const HostError host = system.LastHostError();
    PLAYER_LOG(warn, "Failed to start audio stream: %s hostError(api=%ld code=%ld text=%s)",
               system.ErrorText(running).c_str(), host.api, host.code, host.text.c_str());
    // The stream must be gone before PortAudio is released, as in Close.
    stream.reset();
    ReleasePortAudio();
    return false;
  }
  stream_ = std::move(stream);
  return true;
}

void LiveSoundOutput::Close() {
  if (stream_ == nullptr) return;
  stream_->Stop();
  stream_.reset();
  ReleasePortAudio();
}

}  // namespace device_player
