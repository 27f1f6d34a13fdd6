#include "pages/app_video_preview/serial_chain.h"

#include <exception>

#include "core/coro.h"

namespace pages {

QCoro::Task<void> SerialChain::runStep(std::shared_ptr<State> state, std::function<QCoro::Task<void>()> step) {
  Turn turn{state.get()};
  co_await turn;
  try {
    auto pending = step();
    co_await std::move(pending);
  } catch (const std::exception& error) {
    core::logOperationFailure(state->name, error.what());
  } catch (...) {
    core::logOperationFailure(state->name, "unknown exception");
  }
  if (state->waiting.empty()) {
    state->busy = false;
    co_return;
  }
  // Hand the turn to the next step at once: it stays busy, so no newcomer overtakes it.
  auto next = state->waiting.front();
  state->waiting.pop_front();
  next.resume();
}

}  // namespace pages
