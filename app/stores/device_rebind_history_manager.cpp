#include "stores/device_rebind_history_manager.h"

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/json_util.h"
#include "stores/key_parts.h"

namespace stores {

namespace {

constexpr const char* kBinding = "binding";
constexpr const char* kPendingDelete = "pendingDelete";

int64_t seconds(const QDateTime& time) { return time.toSecsSinceEpoch(); }

// The record of one binding or pending delete, when it is readable.
struct Entry {
  std::string userId;
  int64_t historyStartAt = 0;
};

std::optional<Entry> entryOf(const nlohmann::json& record, const char* name) {
  const auto* entry = core::json::member(record, name);
  if (!entry || !entry->is_object()) return std::nullopt;
  const auto* user = core::json::member(*entry, "userId");
  const auto* start = core::json::member(*entry, "historyStartAt");
  if (!user || !user->is_string() || !start || !start->is_number_integer()) return std::nullopt;
  return Entry{user->get<std::string>(), start->get<int64_t>()};
}

nlohmann::json load(Preferences& preferences, std::string_view deviceId) {
  const auto stored = preferences.get(keys::rebindHistory, deviceId);
  auto json = stored ? core::json::parse(*stored) : std::nullopt;
  return json && json->is_object() ? std::move(*json) : nlohmann::json::object();
}

bool save(Preferences& preferences, std::string_view deviceId, const nlohmann::json& record) {
  if (record.empty()) return preferences.remove(keys::rebindHistory, deviceId);
  return preferences.set(keys::rebindHistory, deviceId, core::json::dump(record));
}

}  // namespace

DeviceRebindHistoryManager::DeviceRebindHistoryManager(Preferences& preferences) : preferences_(&preferences) {}

bool DeviceRebindHistoryManager::prepareOwnerAdd(std::string_view deviceId, std::string_view userId) {
  if (!isValidKeyPart(userId)) return false;
  const auto record = load(*preferences_, deviceId);
  const auto pending = entryOf(record, kPendingDelete);
  const auto binding = entryOf(record, kBinding);
  if ((pending && pending->userId == userId) || (binding && binding->userId == userId)) return true;
  return save(*preferences_, deviceId, nlohmann::json::object());
}

bool DeviceRebindHistoryManager::recordOwnerAdd(const QDateTime& bindingTime, const QDateTime& addTime,
                                                std::string_view deviceId, std::string_view userId) {
  if (!isValidKeyPart(userId) || !bindingTime.isValid() || !addTime.isValid()) return false;
  const auto record = load(*preferences_, deviceId);
  const auto pending = entryOf(record, kPendingDelete);
  const auto binding = entryOf(record, kBinding);
  int64_t historyStartAt = seconds(addTime);
  if (pending && pending->userId == userId) {
    historyStartAt = pending->historyStartAt;  // a re-bind by the owner who deleted it
  } else if (binding && binding->userId == userId) {
    historyStartAt = binding->historyStartAt;  // still the same binding
  }
  const nlohmann::json updated = {{kBinding,
                                   {{"deviceId", deviceId},
                                    {"userId", userId},
                                    {"bindingTime", seconds(bindingTime)},
                                    {"historyStartAt", historyStartAt}}}};
  return save(*preferences_, deviceId, updated);
}

bool DeviceRebindHistoryManager::recordOwnerDelete(const QDateTime& bindingTime, std::string_view deviceId,
                                                   std::string_view userId) {
  if (!isValidKeyPart(userId) || !bindingTime.isValid()) return false;
  const auto record = load(*preferences_, deviceId);
  const auto binding = entryOf(record, kBinding);
  const int64_t historyStartAt =
      binding && binding->userId == userId ? binding->historyStartAt : seconds(bindingTime);
  const nlohmann::json updated = {{kPendingDelete,
                                   {{"deviceId", deviceId},
                                    {"userId", userId},
                                    {"bindingTime", seconds(bindingTime)},
                                    {"deletedAt", seconds(core::Clock::instance().now())},
                                    {"historyStartAt", historyStartAt}}}};
  return save(*preferences_, deviceId, updated);
}

std::optional<QDateTime> DeviceRebindHistoryManager::getHistoryVisibleStart(std::string_view deviceId,
                                                                            std::string_view ownerId,
                                                                            std::string_view userId) {
  if (ownerId.empty()) return std::nullopt;
  const auto record = load(*preferences_, deviceId);
  if (const auto binding = entryOf(record, kBinding); binding && binding->userId == ownerId) {
    return QDateTime::fromSecsSinceEpoch(binding->historyStartAt);
  }
  if (const auto pending = entryOf(record, kPendingDelete);
      pending && pending->userId == ownerId && ownerId == userId) {
    return QDateTime::fromSecsSinceEpoch(pending->historyStartAt);
  }
  return std::nullopt;
}

}  // namespace stores
