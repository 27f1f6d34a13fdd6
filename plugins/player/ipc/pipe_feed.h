// A scene renderer's side of the render pipe: the consumers of its texture (at most
// kMaxConsumers), the pacing of pipe frames (a frame every 33 ms while every consumer
// takes the shared form, else every 50 ms), and each consumer's sender: a thread of its
// own that sends it its frames, so that a slow consumer never holds up rendering nor
// the other consumers. At most one frame waits for a consumer's sender; a newer one
// replaces it (counted as dropped).
//
// The shared form: each shared consumer gets a buffer set of its own
// (shared_frames.h) whose descriptor goes with the first descriptor naming it; a
// frame is copied into a buffer it does not read and named by a 40-byte "PSTX".
// When a set cannot be made, that consumer gets pixel frames, and making one is
// tried again at most every 10 s. The pixel form: "PFRM" with the rows.
// A picture that did not change since a consumer's last frame is not sent again.
//
// Locks: the feed's lock is taken inside the renderer's lock and the renderer table's
// lock; a sender's lock inside the feed's or alone. A sender never takes the feed's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "ipc/ipc_session.h"

namespace ipc {

class SharedFrameSet;

// The picture of a render pass: RGBA rows packed, kept valid by `hold`.
struct PipePicture {
  const uint8_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t serial = 0;  // another serial: the content may differ
  std::shared_ptr<const void> hold;
};

struct PipeFeedStats {
  uint64_t frameId = 0;
  uint64_t sharedFrames = 0;
  uint64_t cpuFrames = 0;
  uint64_t droppedFrames = 0;
  uint64_t sentShared = 0;  // descriptors the sessions took
  uint64_t sentPixels = 0;  // pixel frames the sessions took
};

class PipeFeed {
 public:
  static constexpr std::chrono::milliseconds kSharedInterval{33};
  static constexpr std::chrono::milliseconds kPixelInterval{50};
  // Ticks come at the compositor's rate with a little jitter: a frame is due this
  // much before its interval ends (frames stay at least 30 ms apart).
  static constexpr std::chrono::milliseconds kTickSlack{3};
  static constexpr std::chrono::seconds kSharedRetry{10};
  static constexpr std::chrono::seconds kStatsInterval{10};
  static constexpr size_t kMaxConsumers = 8;

  // `texture_id`: the renderer's texture id, for the log lines.
  explicit PipeFeed(const std::atomic<int64_t>& texture_id);
  // Ends every sender (joined unless this is it) and drops what waits.
  ~PipeFeed();
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  // A consumer taking the shared form or pixel frames (a later call moves it). Past
  // kMaxConsumers a new one is refused (false).
  bool AddPipeConsumer(std::shared_ptr<IpcSession> session, bool shared);
  void RemoveSession(uint64_t session_id);
  bool HasConsumers() const;

  // The render pass asks (render thread): drops consumers that are no longer
  // connected, and tells whether a pipe frame is due at `now_ns` (steady clock).
  [[nodiscard]] bool FrameDue(int64_t now_ns);
  // The pass's picture for the frame found due.
  void Deliver(const PipePicture& picture, int64_t now_ns);

  size_t consumerCount() const;
  size_t sharedConsumerCount() const;
  PipeFeedStats stats() const;

 private:
  enum class Kind { shared, pixels };
  struct Pending {
    Kind kind = Kind::pixels;
    PipePicture picture;
    uint64_t frameId = 0;
    uint64_t timeMs = 0;
  };
  // What a sender keeps for its consumer.
  struct Target {
    std::unique_ptr<SharedFrameSet> set;
    bool descriptorDelivered = false;
    int64_t lastFailureNs = 0;
    // The picture each form last carried (a form's frame makes the other's stale:
    // the consumer changes its texture with the form).
    std::optional<uint64_t> sharedSerial;
    std::optional<uint64_t> pixelSerial;
  };
  // One consumer's sender: its thread sends the frame posted last, one at a time.
  struct Lane {
    std::shared_ptr<IpcSession> session;
    std::mutex mutex;  // waiting, stopping, thread
    std::condition_variable wake;
    std::optional<Pending> waiting;
    bool stopping = false;
    std::thread thread;
    std::atomic<bool> done{false};
    // A shared consumer whose buffers could not be made takes pixel frames for now.
    std::atomic<bool> fallback{false};
    Target target;  // its thread only
  };

  void Post(const std::shared_ptr<Lane>& lane, Pending frame);
  void LaneLoop(Lane& lane);
  // Under the feed's lock: the sender is told to end and joined later.
  void Retire(std::shared_ptr<Lane> lane);
  // Joins the retired senders that ended (all of them, waiting, when `all`).
  void JoinRetired(bool all);
  void SendShared(Lane& lane, const Pending& frame);
  void SendPixels(Lane& lane, const Pending& frame);

  const std::atomic<int64_t>& textureId_;

  mutable std::mutex mutex_;  // consumers, senders, counters below
  std::map<uint64_t, std::shared_ptr<IpcSession>> consumers_;
  std::set<uint64_t> sharedConsumers_;
  std::map<uint64_t, std::shared_ptr<Lane>> lanes_;
  std::vector<std::shared_ptr<Lane>> retired_;
  int64_t lastPipeFrameNs_ = 0;
  uint64_t pipeFrameId_ = 0;
  uint64_t sharedFrames_ = 0;
  uint64_t cpuFrames_ = 0;
  int64_t lastStatsLogNs_ = 0;

  // Render thread only: the senders of the frame found due, with their forms.
  std::vector<std::pair<std::shared_ptr<Lane>, Kind>> due_;

  std::atomic<uint64_t> droppedFrames_{0};
  std::atomic<uint64_t> sentShared_{0};
  std::atomic<uint64_t> sentPixels_{0};
};

}  // namespace ipc
