#include "scene/frame_queue.h"

#include <algorithm>
#include <chrono>

namespace player {

FrameQueue::FrameQueue(Handler handler, size_t capacity)
    : handler_(std::move(handler)), capacity_(std::max<size_t>(capacity, 2)) {}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FrameQueue::EnsureWorkerLocked() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
}

void FrameQueue::DropFramesLocked(std::deque<QueuedFrame>::iterator end) {
  // Markers stay: a refresh ends the stream whatever was dropped around it.
  auto kept = std::stable_partition(queue_.begin(), end, [](const QueuedFrame& f) { return f.refresh || f.replay; });
  counters_.dropped += static_cast<uint64_t>(std::distance(kept, end));
  queue_.erase(kept, end);
}

void FrameQueue::Push(bool key, uint8_t type, uint32_t flags, const uint8_t* data, size_t size) {
  std::unique_lock<std::mutex> guard(mutex_);
  if (stop_) return;
  const uint64_t sequence = nextSequence_++;
  ++counters_.pushed;
  if (key) {
    waitingForKey_ = false;
  } else if (waitingForKey_) {
    ++counters_.dropped;  // its references were dropped
    return;
  }
  if (queue_.size() >= capacity_) {
    if (key) {
      // The new key frame starts over: nothing queued before it is needed.
      DropFramesLocked(queue_.end());
    } else {
      // Restart from the newest queued key frame when there is one behind the head.
      auto newest_key = std::find_if(queue_.rbegin(), queue_.rend(), [](const QueuedFrame& f) {
        return f.key && !f.refresh && !f.replay;
      });
      if (newest_key != queue_.rend() && newest_key.base() - 1 != queue_.begin()) {
        DropFramesLocked(newest_key.base() - 1);
      } else {
        // No later start point: this frame and the ones after it up to the next
        // key frame cannot be decoded without what the worker has not reached.
        waitingForKey_ = true;
        ++counters_.dropped;
        return;
      }
    }
  }
  QueuedFrame frame;
  frame.key = key;
  frame.type = type;
  frame.flags = flags;
  frame.sequence = sequence;
  frame.payload.assign(data, data + size);
  queue_.push_back(std::move(frame));
  EnsureWorkerLocked();
  guard.unlock();
  changed_.notify_all();
}

void FrameQueue::Refresh() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (stop_) return;
  DropFramesLocked(queue_.end());
  waitingForKey_ = false;
  QueuedFrame marker;
  marker.refresh = true;
  queue_.push_back(std::move(marker));
  EnsureWorkerLocked();
  guard.unlock();
  changed_.notify_all();
}

void FrameQueue::Replay() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (stop_) return;
  QueuedFrame marker;
  marker.replay = true;
  queue_.push_back(std::move(marker));
  EnsureWorkerLocked();
  guard.unlock();
  changed_.notify_all();
}

FrameQueueCounters FrameQueue::counters() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return counters_;
}

bool FrameQueue::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(mutex_);
  return changed_.wait_for(guard, timeout, [this] { return queue_.empty() && !busy_; });
}

void FrameQueue::Run() {
  std::unique_lock<std::mutex> guard(mutex_);
  while (true) {
    changed_.wait(guard, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    QueuedFrame frame = std::move(queue_.front());
    queue_.pop_front();
    const bool newest =
        std::none_of(queue_.begin(), queue_.end(), [](const QueuedFrame& f) { return !f.refresh && !f.replay; });
    if (!frame.refresh && !frame.replay) ++counters_.handled;
    busy_ = true;
    guard.unlock();
    handler_(frame, newest);
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace player
