/*
 * Runs queued callables one after another on a thread owned by each instance. Post fills the queue
 * and Run empties it, with mutex_ guarding both the queue and the stop flag. FirstCameraPicture
 * reaches the instances through a process-wide registry, taking the registry lock first and each
 * mutex_ inside it.
 */
#include "scene/pass_requests.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "scene/scene_log.h"

namespace player {

namespace pass_requests {

// Every live instance; a source's notice reaches them under this lock, so an
// instance that has left it gets no more requests.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<PassRequests*>& Registry() {
  static std::vector<PassRequests*> instances;
  return instances;
}

std::atomic<bool> g_firstPicturePasses{true};

}  // namespace pass_requests

PassRequests::PassRequests(std::function<void(obs_source_t*)> first_picture)
    : firstPicture_(std::move(first_picture)), thread_([this] { Run(); }) {
  std::lock_guard<std::mutex> hold(pass_requests::RegistryMutex());
  pass_requests::Registry().push_back(this);
}

PassRequests::~PassRequests() { Stop(); }

// Leaves the registry first, so no new notice can capture this instance, and joins before
// returning, so a queued callable never outlives it. Must not be called from a pass, as the thread
// cannot join itself.
void PassRequests::Stop() {
  {
    std::lock_guard<std::mutex> hold(pass_requests::RegistryMutex());
    std::vector<PassRequests*>& instances = pass_requests::Registry();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
  }
  // Lives until after the join, so the dropped callables are destroyed without mutex_ held.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopping_) return;
    stopping_ = true;
    dropped.swap(passes_);
  }
  wake_.notify_one();
  thread_.join();
}

void PassRequests::Post(std::function<void()> pass) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopping_) return;
    passes_.push_back(std::move(pass));
  }
  wake_.notify_one();
}

void PassRequests::SetFirstPicturePasses(bool on) { pass_requests::g_firstPicturePasses = on; }

void PassRequests::FirstCameraPicture(obs_source_t* source) {
  SCENE_LOG(debug, "first camera picture of source %p", static_cast<void*>(source));
  if (!pass_requests::g_firstPicturePasses) return;
  std::lock_guard<std::mutex> hold(pass_requests::RegistryMutex());
  for (PassRequests* instance : pass_requests::Registry()) {
    instance->Post([instance, source] { instance->firstPicture_(source); });
  }
}

void PassRequests::Run() {
  while (true) {
    std::function<void()> pass;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      wake_.wait(hold, [this] { return stopping_ || !passes_.empty(); });
      // Stopping wins over waiting passes.
      if (stopping_) return;
      pass = std::move(passes_.front());
      passes_.pop_front();
    }
    // Called with no lock held, so a pass may itself call Post.
    pass();
  }
}

}  // namespace player
