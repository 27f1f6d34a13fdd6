#include "device_player/capture_ticks.h"

#include <obs.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/pass_requests.h"

namespace device_player {

namespace {

struct CaptureRegistry {
  // Held for a whole pass (a tick's or a first picture's): a client leaves only
  // between passes.
  std::mutex clientsMutex;
  std::vector<TickCaptures*> clients;
  std::once_flag firstPicturesStarted;
  player::PassRequests* firstPictures = nullptr;  // lives as long as the process
  std::mutex countMutex;
  std::condition_variable passEnded;
  uint64_t started = 0;
  uint64_t ended = 0;
  std::atomic<bool> registered{false};
  std::mutex registerMutex;
};

CaptureRegistry& Registry() {
  static CaptureRegistry* registry = new CaptureRegistry;  // the render thread may tick until the process ends
  return *registry;
}

void RunCapturePass(void*, uint32_t, uint32_t) {
  CaptureRegistry& registry = Registry();
  uint64_t pass = 0;
  {
    std::lock_guard<std::mutex> guard(registry.countMutex);
    pass = ++registry.started;
  }
  {
    std::lock_guard<std::mutex> guard(registry.clientsMutex);
    for (TickCaptures* client : registry.clients) client->RunWantedCaptures();
  }
  {
    std::lock_guard<std::mutex> guard(registry.countMutex);
    registry.ended = pass;
  }
  registry.passEnded.notify_all();
}

// A first picture that found a cell busy is passed again after a moment, a few times:
// a view's pull holds a cell only briefly, while the next tick may be far off (a
// loaded machine, a graphics context held elsewhere). A cell still busy after that is
// left to the next pass's capture.
constexpr int kBusyRetries = 10;
constexpr auto kBusyRetryWait = std::chrono::milliseconds(2);

void ShowFirstPictures(obs_source_t* source, int attempt) {
  CaptureRegistry& registry = Registry();
  bool busy = false;
  {
    std::lock_guard<std::mutex> guard(registry.clientsMutex);
    for (TickCaptures* client : registry.clients) busy = !client->ShowFirstPicture(source) || busy;
  }
  if (!busy || attempt >= kBusyRetries) return;
  // `source` is only compared with the cells' own, never used: it may be gone by then.
  registry.firstPictures->Post([source, attempt] {
    std::this_thread::sleep_for(kBusyRetryWait);
    ShowFirstPictures(source, attempt + 1);
  });
}

}  // namespace

void AddTickCaptures(TickCaptures* client) {
  CaptureRegistry& registry = Registry();
  std::call_once(registry.firstPicturesStarted,
                 [&registry] {
    registry.firstPictures = new player::PassRequests([](obs_source_t* source) { ShowFirstPictures(source, 0); });
  });
  std::lock_guard<std::mutex> guard(registry.clientsMutex);
  registry.clients.push_back(client);
}

void RemoveTickCaptures(TickCaptures* client) {
  CaptureRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.clientsMutex);
  std::erase(registry.clients, client);
}

void EnsureCaptureTick() {
  CaptureRegistry& registry = Registry();
  if (registry.registered.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(registry.registerMutex);
  if (registry.registered.load(std::memory_order_relaxed) || !obs_initialized()) return;
  obs_add_main_render_callback(RunCapturePass, nullptr);
  registry.registered.store(true, std::memory_order_release);
}

bool WaitForCapturePass(std::chrono::milliseconds limit) {
  CaptureRegistry& registry = Registry();
  if (!registry.registered.load(std::memory_order_acquire)) return false;
  std::unique_lock<std::mutex> lock(registry.countMutex);
  const uint64_t next = registry.started + 1;
  return registry.passEnded.wait_for(lock, limit, [&] { return registry.ended >= next; });
}

}  // namespace device_player
