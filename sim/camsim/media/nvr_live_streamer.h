// Live video and sound of an NVR session: after {"live_start":{"chns":M,"streammask":S}}
// every channel camera whose bit is set in M streams on the session's live
// channel, each record tagged 144 with its channel byte (sound: the camera's tone in
// G.711 A-law, type 7), at the camera's own size
// and rate (its "media" settings), until {"live_stop":{}} or the session closes.
// A second live_start replaces the set of channels.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "media_settings.h"

namespace p2p {
class DeviceSession;
}

namespace camsim::media {

struct NvrChannelStream {
  std::string cameraId;
  std::string nvrId;  // a stall of the NVR holds back every channel
  MediaSettings settings;
  bool mainStream = false;  // its bit in the stream mask
};

class NvrLiveStreamer : public std::enable_shared_from_this<NvrLiveStreamer> {
 public:
  // The streamer of the session, made (and its thread started) on first use.
  static std::shared_ptr<NvrLiveStreamer> of(const std::shared_ptr<p2p::DeviceSession>& session);

  void start(std::map<int, NvrChannelStream> channels);
  void stop();
  // Whether the channel is among those streaming.
  bool streams(int chn);

  explicit NvrLiveStreamer(std::shared_ptr<p2p::DeviceSession> session);

 private:
  void streamLoop();

  std::shared_ptr<p2p::DeviceSession> session_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, NvrChannelStream> channels_;
  uint64_t changes_ = 0;
};

}  // namespace camsim::media
