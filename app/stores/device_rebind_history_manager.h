// The re-binding history of devices: when an owner deletes a device and binds it again,
// the history (cloud recordings, messages) of the earlier binding stays visible to
// that owner; when another user binds it, nothing from before that binding is shown.
// One record per device under "device_rebind_history_" + device id (JSON, times in
// seconds since the epoch). The rules are in docs/local_stores.md.
#pragma once

#include <QDateTime>
#include <optional>
#include <string_view>

#include "stores/preferences.h"

namespace stores {

class DeviceRebindHistoryManager {
 public:
  explicit DeviceRebindHistoryManager(Preferences& preferences = Preferences::instance());

  // Before an owner adds the device: forgets the device's records unless they are the
  // same user's (a delete of theirs pending, or their binding).
  [[nodiscard]] bool prepareOwnerAdd(std::string_view deviceId, std::string_view userId);
  // After the add: confirms a re-bind of the user's pending delete (the history start
  // of the earlier binding carries over), keeps the user's current binding, or starts
  // a new boundary at `addTime`.
  [[nodiscard]] bool recordOwnerAdd(const QDateTime& bindingTime, const QDateTime& addTime, std::string_view deviceId,
                      std::string_view userId);
  // The owner deleted the device: records "deviceId", "userId", "bindingTime",
  // "deletedAt" (now) and "historyStartAt".
  [[nodiscard]] bool recordOwnerDelete(const QDateTime& bindingTime, std::string_view deviceId, std::string_view userId);
  // The earliest moment from which `userId` may see the device's history, given the
  // entry's owner (`doubleCheck`); none when no boundary applies.
  std::optional<QDateTime> getHistoryVisibleStart(std::string_view deviceId, std::string_view ownerId,
                                                  std::string_view userId);

 private:
  Preferences* preferences_;
};

}  // namespace stores
