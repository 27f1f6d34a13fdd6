// Card playback of one P2P session: a recording file's bytes (streamid=4) or a time
// line from a frame number on (streamid=5, ended by the end marker), each on a thread
// of its own that a stop (streamid=17), a newer start or the session's end ends.
// While the device's media is stalled (stall_media) nothing leaves; the rest follows
// once it resumes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace p2p {
class DeviceSession;
}

namespace camsim::card {

class CardStreamer {
 public:
  // The streamer of the session; `deviceId` names the device whose stall holds it.
  static std::shared_ptr<CardStreamer> of(const std::shared_ptr<p2p::DeviceSession>& session,
                                          const std::string& deviceId);
  CardStreamer(std::shared_ptr<p2p::DeviceSession> session, std::string deviceId)
      : session_(std::move(session)), deviceId_(std::move(deviceId)) {}

  // Sends the bytes on the channel (a newer start or stop ends the one before), at
  // most `bytesPerSecond` a second when that is above 0.
  void start(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond = 0);
  // Sends the first half of the bytes, then closes the session (a link that drops
  // in the middle of a download).
  void startCut(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond = 0);
  // Sends one record after the other, `per_second` records a second (playback on
  // the device's clock, as an NVR plays its recordings back).
  void startPaced(int channel, std::vector<std::vector<uint8_t>> records, int per_second);
  void stop();

 private:
  std::shared_ptr<p2p::DeviceSession> session_;
  std::string deviceId_;
  std::shared_ptr<std::atomic<bool>> running_;
};

}  // namespace camsim::card
