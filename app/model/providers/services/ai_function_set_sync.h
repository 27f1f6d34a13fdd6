// The per-user records of which firmware and function sets were synchronised for each
// AI device, persisted as JSON under uid + "_ai_device_function_set_sync_v1". Every
// load-modify-save runs in the user's task queue: tasks of one user run one after
// another in the order queued (a failed task does not stop the queue), tasks of
// different users do not wait for each other. UI thread only.
#pragma once

#include <QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/result.h"

namespace model::services {

struct _FunctionSetSyncState {
  std::optional<int64_t> rateLimitedUntil;  // milliseconds since the epoch
  std::map<std::string, std::string> firmwareVersions;
  std::map<std::string, nlohmann::ordered_json> functionSetDevices;

  // An empty state for anything that is not a readable JSON object; entries of the
  // wrong kind are dropped.
  static _FunctionSetSyncState fromText(const std::optional<std::string>& text);
  nlohmann::ordered_json toJson() const;
};

class AiFunctionSetSyncManager {
 public:
  // The stored text of a user and its store (false: not stored).
  struct Store {
    std::function<std::optional<std::string>(const std::string& userKey)> load;
    std::function<bool(const std::string& userKey, const std::string& text)> save;
    static Store preferences();
  };
  using Task = std::function<QCoro::Task<core::Result<>>()>;

  explicit AiFunctionSetSyncManager(Store store = Store::preferences());

  // Removes the device from both maps of the user's state; an empty (trimmed) id
  // completes at once.
  QCoro::Task<core::Result<>> removeDeviceRecord(std::string deviceId, std::string userKey);
  // Runs `task` after the user's queued tasks; completes with the task's own result.
  QCoro::Task<core::Result<>> _enqueue(std::string userKey, Task task);
  // Users with a task queued or running.
  size_t queuedUsers() const;

 private:
  struct Queues;
  Store store_;
  std::shared_ptr<Queues> queues_;
};

}  // namespace model::services
