// Hands tasks from any thread to the UI thread (the thread that created it), in
// order of posting per thread. After Shutdown() tasks are dropped, not run.
#pragma once

#include <functional>
#include <mutex>

class QObject;

namespace engine::detail {

class UiDispatcher {
 public:
  UiDispatcher();
  ~UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // Any thread.
  void Post(std::function<void()> task);
  // UI thread. Drops pending tasks; later posts are dropped too.
  void Shutdown();

 private:
  std::mutex mutex_;
  QObject* context_ = nullptr;
};

}  // namespace engine::detail
