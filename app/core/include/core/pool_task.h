// Work off the UI thread (file work, parsing a large device reply): a named task on the
// process's TolmThreadPool whose value comes back to the awaiting thread's event loop. The task
// works on the copies it captured; the caller awaits it and never blocks.
#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace core {

namespace pool_detail {

// Lives on the awaiting thread; the task announces its end through it.
class PoolRelay final : public QObject {
  Q_OBJECT
 signals:
  void finished();
};

// What the task and the awaiting side share: the relay while someone still awaits.
struct PoolLink {
  std::mutex mutex;
  PoolRelay* relay = nullptr;
};

// Owns the relay for the awaiting side; deleted later (the awaiting coroutine resumes
// inside its signal), forgotten by the task at once.
struct RelayHolder {
  std::shared_ptr<PoolLink> link = std::make_shared<PoolLink>();
  PoolRelay* relay = new PoolRelay;
  RelayHolder() { link->relay = relay; }
  ~RelayHolder();
  RelayHolder(const RelayHolder&) = delete;
  RelayHolder& operator=(const RelayHolder&) = delete;
};

// Queues `work` on the pool; the relay (if still there) is told when it returned.
// False when the pool refused it (stopped).
[[nodiscard]] bool submit(std::string name, std::shared_ptr<PoolLink> link, std::function<void()> work);

// Built here, not as a lambda in the coroutine below: GCC 12 destroys the captures of
// lambda temporaries in coroutines twice.
template <typename T>
std::function<void()> jobOf(std::function<T()> work, std::shared_ptr<std::optional<T>> result) {
  return [work = std::move(work), result = std::move(result)] { *result = work(); };
}

// Runs `call` on the awaiting thread when someone still awaits; false otherwise.
bool postToAwaiter(const std::shared_ptr<PoolLink>& link, std::function<void()> call);

}  // namespace pool_detail

// What a pool task may ask of the thread that awaits it: calls queued there in order
// (progress), and questions whose answer the task waits for (a dialog).
class AwaiterChannel {
 public:
  explicit AwaiterChannel(std::shared_ptr<pool_detail::PoolLink> link) : link_(std::move(link)) {}

  // Dropped when nobody awaits the task any more.
  void post(std::function<void()> call) const { (void)pool_detail::postToAwaiter(link_, std::move(call)); }

  // Starts `ask` on the awaiting thread and blocks the task until it completes; none
  // when nobody awaits the task or the question failed.
  template <typename T>
  std::optional<T> ask(std::function<QCoro::Task<T>()> ask) const {
    // The question lives until its answer (a coroutine's captures are its function's);
    // a question dropped unanswered (nobody awaits any more) answers none.
    auto question = std::make_shared<std::function<QCoro::Task<T>()>>(std::move(ask));
    auto reply = std::make_shared<Reply<T>>();
    std::future<std::optional<T>> future = reply->promise.get_future();
    const bool posted = pool_detail::postToAwaiter(link_, [question, reply] {
      try {
        (*question)().then([question, reply](T value) { reply->give(std::move(value)); },
                           [question, reply](const std::exception&) { reply->give(std::nullopt); });
      } catch (...) {
        reply->give(std::nullopt);
      }
    });
    if (!posted) return std::nullopt;
    reply.reset();
    return future.get();
  }

 private:
  template <typename T>
  struct Reply {
    std::promise<std::optional<T>> promise;
    std::atomic<bool> given{false};
    void give(std::optional<T> value) {
      if (!given.exchange(true)) promise.set_value(std::move(value));
    }
    ~Reply() { give(std::nullopt); }
  };

  std::shared_ptr<pool_detail::PoolLink> link_;
};

namespace pool_detail {
template <typename T>
std::function<void()> channelJobOf(std::function<T(const AwaiterChannel&)> work, std::shared_ptr<PoolLink> link,
                                   std::shared_ptr<std::optional<T>> result) {
  return [work = std::move(work), link = std::move(link), result = std::move(result)] {
    *result = work(AwaiterChannel(link));
  };
}
}  // namespace pool_detail

// Runs `work` as the pool task `name`; none when the pool refused it or the work threw.
template <typename T>
QCoro::Task<std::optional<T>> runOnPool(std::string name, std::function<T()> work) {
  const pool_detail::RelayHolder holder;
  auto result = std::make_shared<std::optional<T>>();
  auto job = pool_detail::jobOf<T>(std::move(work), result);
  if (!pool_detail::submit(std::move(name), holder.link, std::move(job))) co_return std::nullopt;
  co_await qCoro(holder.relay, &pool_detail::PoolRelay::finished);
  co_return std::move(*result);
}

// The same for work that talks to the awaiting thread through its channel. Calls it
// posted run before the task's end is seen.
template <typename T>
QCoro::Task<std::optional<T>> runOnPoolWithChannel(std::string name, std::function<T(const AwaiterChannel&)> work) {
  const pool_detail::RelayHolder holder;
  auto result = std::make_shared<std::optional<T>>();
  auto job = pool_detail::channelJobOf<T>(std::move(work), holder.link, result);
  if (!pool_detail::submit(std::move(name), holder.link, std::move(job))) co_return std::nullopt;
  co_await qCoro(holder.relay, &pool_detail::PoolRelay::finished);
  co_return std::move(*result);
}

}  // namespace core
