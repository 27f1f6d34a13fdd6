// The compressed frames of one camera source on their way to its decoder: the
// pushing thread only queues a copy and returns; a worker thread of the source
// hands each frame to the source in order. When the worker falls behind, frames
// that would never be shown are dropped instead of making the pusher wait: queued
// frames before a newer key frame, or, with no key frame to restart from, the
// incoming frames up to the next key frame. A key frame that later queued frames
// need is never dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace player {

struct QueuedFrame {
  bool refresh = false;  // not a frame: end the stream and show the placeholder
  bool replay = false;   // not a frame: hand the picture shown over again
  bool key = false;
  uint8_t type = 0;
  uint32_t flags = 0;
  uint64_t sequence = 0;  // counts pushes from 0, for diagnostics and tests
  std::vector<uint8_t> payload;
};

struct FrameQueueCounters {
  uint64_t pushed = 0;
  uint64_t handled = 0;  // frames handed to the source (decoded)
  uint64_t dropped = 0;  // frames that never reached the decoder
};

class FrameQueue {
 public:
  // Runs on the worker for every frame and refresh in push order. `newest` is
  // false when later frames already wait: the frame's picture would be replaced
  // before it could be shown.
  using Handler = std::function<void(const QueuedFrame& frame, bool newest)>;

  FrameQueue(Handler handler, size_t capacity);
  ~FrameQueue();  // stops the worker; queued frames are dropped
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  void Push(bool key, uint8_t type, uint32_t flags, const uint8_t* data, size_t size);
  // Frames still queued will never be shown: they are dropped, and the worker
  // handles a refresh next.
  void Refresh();
  // Queues a replay marker (handed over like a frame, `newest` false when frames
  // wait behind it).
  void Replay();
  FrameQueueCounters counters() const;
  // True once the queue is empty and the worker idle (or the time is up: false).
  [[nodiscard]] bool WaitIdle(std::chrono::milliseconds timeout) const;

 private:
  void EnsureWorkerLocked();
  void Run();
  void DropFramesLocked(std::deque<QueuedFrame>::iterator end);

  const Handler handler_;
  const size_t capacity_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<QueuedFrame> queue_;
  FrameQueueCounters counters_;
  uint64_t nextSequence_ = 0;
  bool waitingForKey_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace player
