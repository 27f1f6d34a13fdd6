// The camera source's frame queue with a counting decoder in place of the real
// one: pushes never wait for a slow worker, and frames are dropped only where no
// later frame needs them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <vector>

#include "scene/frame_queue.h"

namespace {

using player::FrameQueue;
using player::QueuedFrame;

// Counts what reaches the decoder; holds the worker on its first frame until
// opened, as a compositor far behind would.
class CountingDecoder {
 public:
  FrameQueue::Handler handler() {
    return [this](const QueuedFrame& frame, bool newest) {
      std::unique_lock<std::mutex> guard(mutex_);
      holding_ = true;
      opened_.notify_all();
      opened_.wait(guard, [this] { return open_; });
      if (frame.refresh) {
        ++refreshes;
        return;
      }
      decoded.push_back(frame.sequence);
      if (!newest) ++superseded;
    };
  }
  // Until the worker is held on a frame.
  bool WaitHolding() {
    std::unique_lock<std::mutex> guard(mutex_);
    return opened_.wait_for(guard, std::chrono::seconds(5), [this] { return holding_; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  std::vector<uint64_t> decoded;
  int superseded = 0;
  int refreshes = 0;

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool holding_ = false;
};

// Pushes `keys` (sequence → key) on another thread; false when the pushes did not
// finish in time (a pusher that waited for the worker).
bool PushAll(FrameQueue& queue, const std::vector<bool>& keys, size_t from = 0) {
  auto pushing = std::async(std::launch::async, [&] {
    const uint8_t byte = 0;
    for (size_t i = from; i < keys.size(); ++i) queue.Push(keys[i], keys[i] ? 0 : 1, 0x01, &byte, 1);
  });
  return pushing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// Every decoded frame has the whole chain since its key frame decoded before it.
void ExpectUnbrokenChains(const std::vector<bool>& keys, const std::vector<uint64_t>& decoded) {
  const std::set<uint64_t> seen(decoded.begin(), decoded.end());
  for (uint64_t sequence : decoded) {
    for (uint64_t earlier = sequence; !keys[earlier]; --earlier) {
      EXPECT_TRUE(seen.count(earlier - 1)) << "frame " << sequence << " decoded without " << earlier - 1;
    }
  }
}

std::vector<bool> Stream(size_t frames, size_t key_every) {
  std::vector<bool> keys(frames);
  for (size_t i = 0; i < frames; ++i) keys[i] = i % key_every == 0;
  return keys;
}

TEST(FrameQueue, AFarBehindWorkerRestartsFromTheNewestKeyFrame) {
  struct Case {
    const char* name;
    size_t frames;
    size_t keyEvery;
    size_t capacity;
  };
  for (const Case& c : {Case{"key frames inside the queue", 100, 10, 25}, Case{"no key frame queued", 100, 50, 8},
                        Case{"one long group", 60, 1000, 8}, Case{"never behind", 30, 10, 64}}) {
    SCOPED_TRACE(c.name);
    CountingDecoder decoder;
    const std::vector<bool> keys = Stream(c.frames, c.keyEvery);
    std::vector<uint64_t> decoded;
    player::FrameQueueCounters counters;
    {
      FrameQueue queue(decoder.handler(), c.capacity);
      const uint8_t byte = 0;
      queue.Push(true, 0, 0x01, &byte, 1);
      ASSERT_TRUE(decoder.WaitHolding());
      ASSERT_TRUE(PushAll(queue, keys, 1)) << "a push waited for the worker";
      decoder.Open();
      ASSERT_TRUE(queue.WaitIdle(std::chrono::seconds(5)));
      decoded = decoder.decoded;
      counters = queue.counters();
    }
    ExpectUnbrokenChains(keys, decoded);
    EXPECT_EQ(counters.pushed, c.frames);
    EXPECT_EQ(counters.handled + counters.dropped, c.frames);
    EXPECT_EQ(counters.handled, decoded.size());
    // Decoded in push order, starting with the first frame (the worker held it).
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front(), 0u);
    EXPECT_TRUE(std::is_sorted(decoded.begin(), decoded.end()));
    // The newest key frame and everything after it are decoded whenever the
    // queue can hold them.
    size_t last_key = c.frames - 1;
    while (!keys[last_key]) --last_key;
    if (c.frames - last_key <= c.capacity) {
      for (size_t s = last_key; s < c.frames; ++s) EXPECT_TRUE(std::count(decoded.begin(), decoded.end(), s)) << s;
    }
    if (c.capacity >= c.frames) {
      EXPECT_EQ(counters.dropped, 0u);
    }
  }
}

TEST(FrameQueue, QueuedFramesBehindOthersAreMarkedAndARefreshDropsThem) {
  CountingDecoder decoder;
  FrameQueue queue(decoder.handler(), 50);
  const uint8_t byte = 0;
  queue.Push(true, 0, 0x01, &byte, 1);
  ASSERT_TRUE(decoder.WaitHolding());
  ASSERT_TRUE(PushAll(queue, Stream(5, 100), 1));
  queue.Refresh();
  ASSERT_TRUE(PushAll(queue, Stream(3, 100)));
  decoder.Open();
  ASSERT_TRUE(queue.WaitIdle(std::chrono::seconds(5)));
  // Frame 0 was taken before the refresh; 1..4 never reach the decoder; the new
  // stream (5..7) follows the refresh, and only its last frame is the newest.
  EXPECT_EQ(decoder.decoded, (std::vector<uint64_t>{0, 5, 6, 7}));
  EXPECT_EQ(decoder.refreshes, 1);
  EXPECT_EQ(decoder.superseded, 2);  // 5 and 6 (frame 0 was taken from an empty queue)
  EXPECT_EQ(queue.counters().dropped, 4u);
}

}  // namespace
