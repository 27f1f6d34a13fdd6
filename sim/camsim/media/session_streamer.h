// The media of one P2P session: live video and sound on channel 1, paced in real
// time by one thread, and the talk packets the app sends on channel 3, logged
// ("talk" events) and kept in the device's talk file. Both threads end when the session closes.
// An NVR's talk packets are its talk channel's (nvr_talk.h): its streamers read none.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio_encoder.h"
#include "media_settings.h"

namespace p2p {
class DeviceSession;
}

namespace camsim::media {

class SessionStreamer : public std::enable_shared_from_this<SessionStreamer> {
 public:
  // The streamer of the session, made (and its threads started) on first use. Without
  // `readsTalk` channel 3 is left to another reader (an NVR's talk channel, nvr_talk.h).
  static std::shared_ptr<SessionStreamer> of(const std::shared_ptr<p2p::DeviceSession>& session,
                                             const std::string& deviceName, const MediaSettings& settings,
                                             bool readsTalk = true);

  void startVideo(int substream);
  void stopVideo();
  void startAudio(AudioCodec codec);
  void stopAudio();
  // Every streamer of the device that plays sound switches to `codec` (a control line).
  static void setSoundTypeOf(const std::string& deviceName, AudioCodec codec);

  SessionStreamer(std::shared_ptr<p2p::DeviceSession> session, std::string deviceName, MediaSettings settings);

 private:
  void streamLoop();
  void talkLoop();

  std::shared_ptr<p2p::DeviceSession> session_;
  const std::string deviceName_;
  const MediaSettings settings_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> videoSubstream_;  // video on, with this substream
  std::optional<AudioCodec> audioCodec_;
  uint64_t changes_ = 0;
};

}  // namespace camsim::media
