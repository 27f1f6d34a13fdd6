#include "widgets/file_panel/one_shot_completion.h"

#include <utility>

namespace widgets {

void OneShotCompletion::end(std::optional<bool> value) {
  if (outcome_) return;
  outcome_ = value;
  timeout_.cancel();
  if (auto resume = std::exchange(waiter_, {})) resume.resume();
}

QCoro::Task<std::optional<bool>> OneShotCompletion::wait(std::chrono::milliseconds limit) {
  auto keep = shared_from_this();
  if (!outcome_) {
    timeout_ = core::Clock::instance().singleShot(limit, nullptr, [weak = std::weak_ptr(keep)] {
      if (auto held = weak.lock()) held->end(std::nullopt);
    });
  }
  Awaiter awaiter{this};
  co_return co_await awaiter;
}

}  // namespace widgets
