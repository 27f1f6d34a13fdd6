/*
 * Runs asynchronous tasks one after another per user and uses that queue to edit a stored record.
 * The map holds the reply of the task queued last for a user; _enqueue puts a new reply in its
 * place and gives the old one to runQueued, which waits for it, runs the task and completes the
 * new reply. An entry disappears when its last task ends, so idle users take no room.
 */
#include "model/providers/services/ai_function_set_sync.h"

#include <QString>

#include "core/coro.h"
#include "platform/shared_reply.h"
#include "stores/preferences.h"

namespace model::services {

namespace ai_function_set_sync {

using Reply = platform::SharedReply<core::Result<>>;

QCoro::Task<void> runQueued(std::shared_ptr<Reply> predecessor, AiFunctionSetSyncManager::Task task,
                            std::shared_ptr<Reply> tail, std::function<void()> done) {
  if (predecessor) {
    auto previous = Reply::wait(predecessor);
    (void)co_await previous;  // its outcome does not stop the queue
  }
  core::Result<> result = core::Result<>::failure("task", "no result");
  try {
    auto work = task();
    result = co_await work;
  } catch (const std::exception& error) {
    result = core::Result<>::failure("task", error.what());
  }
  // Before the reply is set, so a caller resumed by it already finds a drained queue removed from
  // the map.
  done();
  tail->set(std::move(result));
}

}  // namespace ai_function_set_sync

struct AiFunctionSetSyncManager::Queues {
  std::map<std::string, std::shared_ptr<ai_function_set_sync::Reply>> _userQueues;
};

AiFunctionSetSyncManager::Store AiFunctionSetSyncManager::Store::preferences() {
  Store store;
  store.load = [](const std::string& userKey) {
    return stores::Preferences::instance().get(stores::keys::aiFunctionSetSync, userKey);
  };
  store.save = [](const std::string& userKey, const std::string& text) {
    return stores::Preferences::instance().set(stores::keys::aiFunctionSetSync, userKey, text);
  };
  return store;
}

AiFunctionSetSyncManager::AiFunctionSetSyncManager(Store store)
    : store_(std::move(store)), queues_(std::make_shared<Queues>()) {}

// Counts map entries, not tasks: a user with three queued tasks counts once.
size_t AiFunctionSetSyncManager::queuedUsers() const { return queues_->_userQueues.size(); }

QCoro::Task<core::Result<>> AiFunctionSetSyncManager::_enqueue(std::string userKey, Task task) {
  using ai_function_set_sync::Reply;
  std::shared_ptr<Reply> predecessor;
  if (const auto found = queues_->_userQueues.find(userKey); found != queues_->_userQueues.end())
    predecessor = found->second;
  auto tail = std::make_shared<Reply>();
  // Must precede the launch: a first task that never suspends finishes inside it, and `done` has
  // to find this entry to erase it.
  queues_->_userQueues[userKey] = tail;
  // Weak, because a task may outlive the manager; `done` then has nothing to tidy up.
  std::weak_ptr<Queues> queues = queues_;
  auto done = [queues, userKey, weakTail = std::weak_ptr<Reply>(tail)] {
    const auto held = queues.lock();
    if (!held) return;
    const auto found = held->_userQueues.find(userKey);
    // With A and B queued, A finds B's reply here and leaves it; B finds its own and erases the
    // entry. Without the comparison A would cut the chain and a third task could overlap B.
    if (found != held->_userQueues.end() && found->second == weakTail.lock()) held->_userQueues.erase(found);
  };
  core::launch(ai_function_set_sync::runQueued(predecessor, std::move(task), tail, std::move(done)),
               "AI function set sync task");
  auto waiting = Reply::wait(tail);
  core::Result<> result = co_await waiting;
  co_return result;
}

QCoro::Task<core::Result<>> AiFunctionSetSyncManager::removeDeviceRecord(std::string deviceId, std::string userKey) {
  deviceId = QString::fromStdString(deviceId).trimmed().toStdString();
  if (deviceId.empty()) co_return core::Result<>::success();
  // The task gets its own copy of the store callbacks and does not reach back into the manager.
  Store store = store_;
  auto task = [store, deviceId, userKey]() -> QCoro::Task<core::Result<>> {
    // Loaded inside the task, not when it is queued, so that it sees what the tasks before it
    // saved.
    _FunctionSetSyncState state = _FunctionSetSyncState::fromText(store.load(userKey));
    state.firmwareVersions.erase(deviceId);
    state.functionSetDevices.erase(deviceId);
    if (!store.save(userKey, state.toJson().dump()))
      co_return core::Result<>::failure("save", "save AI function set sync state failed");
    co_return core::Result<>::success();
  };
  auto queued = _enqueue(userKey, task);
  core::Result<> result = co_await queued;
  co_return result;
}

}  // namespace model::services
