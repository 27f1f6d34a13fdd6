// Cell captures on the compositor's ticks: they run on its render thread, never on
// the thread that asked, and a device that leaves waits for a pass running it; a first
// picture that finds a cell busy is passed again a few times, then left to the ticks.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "device_player/capture_ticks.h"
#include "scene/pass_requests.h"
#include "live_play_fixture.h"

namespace livetest {
namespace {

using namespace std::chrono_literals;

// Notes the threads of its passes; `hold` keeps a pass inside until released.
class NotingClient : public device_player::TickCaptures {
 public:
  void RunWantedCaptures() override {
    std::unique_lock<std::mutex> lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    inside_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !hold_; });
    inside_ = false;
    ++passesEnded_;
  }
  bool ShowFirstPicture(obs_source_t*) override { return true; }

  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> guard(mutex_);
    return threads_;
  }
  int passesEnded() {
    std::lock_guard<std::mutex> guard(mutex_);
    return passesEnded_;
  }
  void holdNextPass() {
    std::unique_lock<std::mutex> lock(mutex_);
    hold_ = true;
    changed_.wait(lock, [&] { return inside_; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread::id> threads_;
  bool hold_ = false;
  bool inside_ = false;
  int passesEnded_ = 0;
};

TEST_F(LivePlayTest, CapturePassesRunOnTheRenderThreadAndALeavingClientWaitsForItsPass) {
  NotingClient client;
  device_player::AddTickCaptures(&client);
  device_player::EnsureCaptureTick();
  ASSERT_TRUE(device_player::WaitForCapturePass(2s));
  const std::vector<std::thread::id> threads = client.threads();
  ASSERT_FALSE(threads.empty());
  for (const std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id());

  client.holdNextPass();
  std::atomic<bool> removed{false};
  int passesWhenRemoved = -1;
  std::thread leaver([&] {
    device_player::RemoveTickCaptures(&client);
    passesWhenRemoved = client.passesEnded();
    removed = true;
  });
  std::this_thread::sleep_for(50ms);  // the leaver reaches the registry meanwhile
  EXPECT_FALSE(removed);
  const int passesBefore = client.passesEnded();
  client.release();
  leaver.join();
  EXPECT_EQ(passesWhenRemoved, passesBefore + 1) << "the held pass ended before the client left";

  const size_t callsWhenLeft = client.threads().size();
  ASSERT_TRUE(device_player::WaitForCapturePass(2s));
  EXPECT_EQ(client.threads().size(), callsWhenLeft) << "no pass runs a client that left";
}

// Finds its cell busy at the first `busyCalls` first-picture passes of its own source.
class BusyCellClient : public device_player::TickCaptures {
 public:
  explicit BusyCellClient(int busyCalls) : busyCalls_(busyCalls) {}
  void RunWantedCaptures() override {}
  bool ShowFirstPicture(obs_source_t* source) override {
    if (source != own()) return true;  // the pictures of other cases' sources
    return ++calls_ > busyCalls_;
  }
  // Only compared, never used as a source.
  obs_source_t* own() { return reinterpret_cast<obs_source_t*>(&marker_); }
  // The number of passes once at least `least` came (or 10 s went by) and then no
  // further one for 300 ms.
  int settledCalls(int least) {
    for (int waited = 0; calls_.load() < least && waited < 1000; ++waited) std::this_thread::sleep_for(10ms);
    int seen = -1;
    while (seen != calls_.load()) {
      seen = calls_.load();
      std::this_thread::sleep_for(300ms);
    }
    return seen;
  }

 private:
  const int busyCalls_;
  std::atomic<int> calls_{0};
  int marker_ = 0;
};

TEST_F(LivePlayTest, AFirstPictureThatFindsItsCellBusyIsPassedAgainAFewTimes) {
  struct Row {
    int busyCalls;
    int minCalls, maxCalls;
  } rows[] = {
      {0, 1, 1},     // looked at once: no second pass
      {2, 3, 3},     // passed again until the cell was free, not after
      {1000, 3, 30},  // a cell that stays busy is given up (left to the ticks)
  };
  for (const Row& row : rows) {
    BusyCellClient client(row.busyCalls);
    device_player::AddTickCaptures(&client);
    player::PassRequests::FirstCameraPicture(client.own());
    const int calls = client.settledCalls(row.minCalls);
    device_player::RemoveTickCaptures(&client);
    EXPECT_GE(calls, row.minCalls) << "busy " << row.busyCalls;
    EXPECT_LE(calls, row.maxCalls) << "busy " << row.busyCalls;
  }
}

}  // namespace
}  // namespace livetest
