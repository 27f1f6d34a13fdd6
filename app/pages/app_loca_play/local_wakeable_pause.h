// Pauses of the cache's polls on core::Clock that the tab's close ends at once: a poll
// then resumes while its owners still live, sees it was stopped, and ends.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <vector>

#include "widgets/file_panel/one_shot_completion.h"

namespace pages {

class LocalWakeablePauses {
 public:
  // Completes after `delay`, or at once when wakeAll runs meanwhile.
  QCoro::Task<void> pause(std::chrono::milliseconds delay) {
    auto waiting = std::make_shared<widgets::OneShotCompletion>();
    std::erase_if(waiting_, [](const std::weak_ptr<widgets::OneShotCompletion>& held) { return held.expired(); });
    waiting_.push_back(waiting);
    auto ending = waiting->wait(delay);
    (void)co_await std::move(ending);
  }
  void wakeAll() {
    auto woken = std::exchange(waiting_, {});
    for (const auto& held : woken)
      if (auto waiting = held.lock()) waiting->finish(false);
  }

 private:
  std::vector<std::weak_ptr<widgets::OneShotCompletion>> waiting_;
};

}  // namespace pages
