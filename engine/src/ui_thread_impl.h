// The engine's UiThread: tasks through the UI dispatcher, descriptors watched by Qt
// socket notifiers whose handlers run as dispatcher turns.
#pragma once

#include <memory>

#include "engine/ui_thread.h"
#include "ui_dispatcher.h"

namespace engine::detail {

class UiThreadImpl : public UiThread {
 public:
  explicit UiThreadImpl(std::shared_ptr<UiDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}
  void Post(std::function<void()> task) override;
  std::unique_ptr<ReadableWatch> WatchReadable(int fd, std::function<void()> on_readable) override;

 private:
  std::shared_ptr<UiDispatcher> dispatcher_;
};

}  // namespace engine::detail
