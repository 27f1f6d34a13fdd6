// The short-lived background workers of page share (password key derivation, the only
// app-logic work off the UI thread): each call runs its work on a thread of its own,
// with the copies the work captured, and hands the value back to the calling thread's
// event loop; the caller awaits it and never blocks.
#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/pool_task.h"

namespace page_share {

namespace worker_detail {

// The relay, the link it shares with the worker and its holder are the pool task's
// (core/pool_task.h): a worker differs only in running on a thread of its own.
using core::pool_detail::PoolLink;
using core::pool_detail::PoolRelay;
using core::pool_detail::RelayHolder;

// Starts `work` on a new detached thread; when it returns, the relay (if still there)
// is told on its own thread. False when no thread could be started.
[[nodiscard]] bool startWorker(std::shared_ptr<PoolLink> link, std::function<void()> work);

// The worker's job: run `work`, keep its value (none when it threw). Built here, not as a
// lambda in the coroutine below: GCC 12 destroys the captures of lambda temporaries in
// coroutines twice.
template <typename T>
std::function<void()> jobOf(std::function<T()> work, std::shared_ptr<std::optional<T>> result) {
  return [work = std::move(work), result = std::move(result)] {
    try {
      *result = work();
    } catch (...) {
      result->reset();
    }
  };
}

}  // namespace worker_detail

// How many workers this process started (a test counts the ones a call starts).
int pageShareWorkersStarted();

// Runs `work` on a worker; none when it threw.
template <typename T>
QCoro::Task<std::optional<T>> runOnPageShareWorker(std::function<T()> work) {
  const worker_detail::RelayHolder holder;
  auto result = std::make_shared<std::optional<T>>();
  auto job = worker_detail::jobOf<T>(std::move(work), result);
  const bool started = worker_detail::startWorker(holder.link, std::move(job));
  if (!started) co_return std::nullopt;
  co_await qCoro(holder.relay, &worker_detail::PoolRelay::finished);
  co_return std::move(*result);
}

}  // namespace page_share
