// Render passes made at once, outside the compositor's ticks, for pictures that
// change what a texture shows: a camera source's first decoded picture (after it
// was bound or refreshed), the first size a view asks of a texture, a page
// change. Waiting for the next tick would hold such a picture back for up to a
// whole tick. The passes
// run on a thread of their own, so neither a camera source's worker nor a caller
// ever waits for a pass (nor for the graphics context a pass enters).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

typedef struct obs_source obs_source_t;

namespace player {

class PassRequests {
 public:
  // `first_picture` runs on the thread for every camera source (of any manager)
  // that shows its first decoded picture.
  explicit PassRequests(std::function<void(obs_source_t*)> first_picture);
  // Stops.
  ~PassRequests();
  // Stops listening, drops the passes still waiting and ends the thread; later
  // requests are dropped. Once; later calls do nothing.
  void Stop();
  PassRequests(const PassRequests&) = delete;
  PassRequests& operator=(const PassRequests&) = delete;

  // Any thread; never waits for a pass.
  void Post(std::function<void()> pass);

  // A camera source shows its first decoded picture: every live instance gets a
  // pass request. Any thread; takes only leaf locks.
  static void FirstCameraPicture(obs_source_t* source);
  // On unless turned off: the benchmark turns the passes for first pictures off
  // to measure the road without them in the same run.
  static void SetFirstPicturePasses(bool on);

 private:
  void Run();

  const std::function<void(obs_source_t*)> firstPicture_;
  std::mutex mutex_;  // a leaf: the queue and the stop flag
  std::condition_variable wake_;
  std::deque<std::function<void()>> passes_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the members it uses exist
};

}  // namespace player
