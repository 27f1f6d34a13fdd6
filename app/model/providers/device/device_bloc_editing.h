// DeviceBloc's add and delete operations: the cloud binding of a device with its
// conflicts (already listed, held by another account, held by this one), the new
// DeviceManager entry, and the delete with the end of the device's session and its
// local records. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/providers/device/event_state.h"

namespace platform {
struct UserInfo;
}

namespace model {

class DeviceBloc;
class DeviceInfo;

// The result of a DeviceBloc operation: done with its data, or error with the failing
// code (and, for an add answered 550, the holder's name as data).
struct DeviceState {
  int64_t errorCode = 0;
  nlohmann::json data;
  EventState state = EventState::error;

  static DeviceState done(nlohmann::json data) { return {200, std::move(data), EventState::done}; }
  static DeviceState error(int64_t code, nlohmann::json data = nullptr) {
    return {code, std::move(data), EventState::error};
  }
  bool isDone() const { return state == EventState::done; }
};

class DeviceBlocEditing {
 public:
  explicit DeviceBlocEditing(DeviceBloc& bloc) : bloc_(bloc) {}

  // Binds the device to the signed-in account (POST "/device/v2/add"); without a
  // password the factory one (or the listed entry's real one, for the cloud) is used.
  QCoro::Task<DeviceState> addDevice(std::string deviceId, std::string name, std::string type, std::string model,
                                     std::string mode, std::optional<std::string> password = std::nullopt);
  // Removes the device from the account and the client. False, with nothing cleared,
  // when the cloud refused the delete of a device that was not local.
  QCoro::Task<bool> deleteDevice(std::string deviceId);
  // Drops every local record; false when there was none.
  QCoro::Task<bool> removeAllLocalDevice();

 private:
  // The entry of a bound device, its preparation and its auto wake-up registration.
  QCoro::Task<DeviceState> keepBoundDevice(std::shared_ptr<platform::UserInfo> user, std::string deviceId,
                                           std::string name, std::string type, std::string model, std::string mode,
                                           std::optional<std::string> password, bool markNotLocal);

  DeviceBloc& bloc_;
};

}  // namespace model
