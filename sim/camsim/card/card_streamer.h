// Card playback of one P2P session: a recording file's bytes (streamid=4) or a time
// line from a frame number on (streamid=5, ended by the end marker), each on a thread
// of its own that a stop (streamid=17), a newer start or the session's end ends.
// An NVR session also has four replay slots ("pindex" 0..3), each a stream of its
// own that pauses, changes speed and stops apart from the others.
// While the device's media is stalled (stall_media) nothing leaves; the rest follows
// once it resumes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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
  // most `bytesPerSecond` a second when that is above 0. After a stop (or a newer start)
  // up to `queuedAfterStop` more bytes still leave, as from a device's send buffer; a
  // newer start's bytes follow them.
  void start(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond = 0, size_t queuedAfterStop = 0);
  // Sends the first half of the bytes, then closes the session (a link that drops
  // in the middle of a download).
  void startCut(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond = 0);
  // Sends one record after the other, `per_second` records a second (playback on
  // the device's clock, as an NVR plays its recordings back).
  void startPaced(int channel, std::vector<std::vector<uint8_t>> records, int per_second);
  void stop();

  // The record channel (2 or 3) of the session's latest time line: a time-line start
  // names it ("recch"); a download playlist goes on the other one, as the client reads
  // it, and becomes the latest. 2 before any.
  void usedRecordChannel(int channel) { recordChannel_ = channel; }
  int nextDownloadChannel() {
    recordChannel_ = recordChannel_ == 2 ? 3 : 2;
    return recordChannel_;
  }

  static constexpr int kReplaySlots = 4;
  // Plays the records of a channel camera in a slot (a newer start in the slot replaces
  // it): `per_second` records a second times the slot's speed, or all at once.
  void startSlot(int slot, int cameraChannel, int channel, std::vector<std::vector<uint8_t>> records,
                 int per_second, bool fullSpeed);
  // Pauses or resumes a playing slot at a speed (codes below 1 play at 1); false when
  // the slot plays nothing.
  bool controlSlot(int slot, bool pause, int speed);
  // Ends a slot's playback, or every slot's with -1.
  void stopSlot(int slot);
  // The session (other than `exceptSession`) of the device whose slot plays the
  // channel camera, if any.
  static std::optional<uint64_t> replayingSession(const std::string& deviceId, int cameraChannel,
                                                  uint64_t exceptSession);

  struct Slot;  // one slot's playback: its channel camera, pause, speed and stop

 private:
  std::mutex slotsMutex_;
  std::array<std::shared_ptr<Slot>, kReplaySlots> slots_;
  std::shared_ptr<p2p::DeviceSession> session_;
  std::string deviceId_;
  std::shared_ptr<std::atomic<bool>> running_;
  std::shared_ptr<std::atomic<bool>> sent_;  // set once the latest start's thread ended
  std::atomic<int> recordChannel_{2};
};

}  // namespace camsim::card
