// A scene renderer's side of the render pipe: the consumers of its texture, the
// pacing of pipe frames (a frame every 33 ms while every consumer takes the shared
// form, else every 50 ms), and the delivery thread that sends them, so that a
// slow consumer never holds up rendering. At most one frame of each form waits for
// the delivery thread; a newer one replaces it (counted as dropped).
//
// The shared form: each shared consumer gets a buffer set of its own
// (shared_frames.h) whose descriptor goes with the first descriptor naming it; a
// frame is copied into a buffer it does not read and named by a 40-byte "PSTX".
// When a set cannot be made, that consumer gets pixel frames, and making one is
// tried again at most every 10 s. The pixel form: "PFRM" with the rows.
// A picture that did not change since a consumer's last frame is not sent again.
//
// Locks: the feed's lock is a leaf (taken inside the renderer's lock and the
// renderer table's lock); the delivery thread takes it only to look things up.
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

  // `texture_id`: the renderer's texture id, for the log lines.
  explicit PipeFeed(const std::atomic<int64_t>& texture_id);
  // Ends the delivery thread (joined unless this is it) and drops what waits.
  ~PipeFeed();
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  // A consumer taking the shared form or pixel frames (a later call moves it).
  void AddPipeConsumer(std::shared_ptr<IpcSession> session, bool shared);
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
    bool waiting = false;
    PipePicture picture;
    std::vector<std::shared_ptr<IpcSession>> sessions;
    uint64_t frameId = 0;
    uint64_t timeMs = 0;
  };
  // What the delivery thread keeps per consumer.
  struct Target {
    std::unique_ptr<SharedFrameSet> set;
    bool descriptorDelivered = false;
    int64_t lastFailureNs = 0;
    // The picture each form last carried (a form's frame makes the other's stale:
    // the consumer changes its texture with the form).
    std::optional<uint64_t> sharedSerial;
    std::optional<uint64_t> pixelSerial;
  };

  void QueueDelivery(Kind kind, const PipePicture& picture, std::vector<std::shared_ptr<IpcSession>> sessions,
                     uint64_t frame_id, uint64_t time_ms);
  void DeliveryLoop();
  std::shared_ptr<Target> TargetOf(uint64_t session_id);
  void SendShared(IpcSession& session, const Pending& frame);
  void SendPixels(IpcSession& session, const Pending& frame, Target& target);
  void SetFallback(uint64_t session_id, bool on);

  const std::atomic<int64_t>& textureId_;

  mutable std::mutex mutex_;  // consumers, targets, fallbacks, counters below
  std::map<uint64_t, std::shared_ptr<IpcSession>> consumers_;
  std::set<uint64_t> sharedConsumers_;
  std::set<uint64_t> fallbacks_;  // shared consumers on pixel frames for now
  std::map<uint64_t, std::shared_ptr<Target>> targets_;
  int64_t lastPipeFrameNs_ = 0;
  uint64_t pipeFrameId_ = 0;
  uint64_t sharedFrames_ = 0;
  uint64_t cpuFrames_ = 0;
  int64_t lastStatsLogNs_ = 0;

  // Render thread only: the lists of the frame found due.
  std::vector<std::shared_ptr<IpcSession>> dueShared_;
  std::vector<std::shared_ptr<IpcSession>> dueCpu_;

  std::mutex deliveryMutex_;
  std::condition_variable deliveryWake_;
  Pending pendingShared_;
  Pending pendingCpu_;
  bool deliveryStopping_ = false;
  std::thread deliveryThread_;
  std::atomic<uint64_t> droppedFrames_{0};
  std::atomic<uint64_t> sentShared_{0};
  std::atomic<uint64_t> sentPixels_{0};
};

}  // namespace ipc
