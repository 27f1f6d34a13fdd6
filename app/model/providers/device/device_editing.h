// DeviceProvider's part: adding devices (cloud binding, self-binding of 4G and MQTT
// cameras, the bind-success command, the rebind history), adding NVRs over one
// temporary NVR session, deleting a device with its fixed clean-up, dropping local
// access-point records and uploading them, and the device clean-up at sign-out.
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>

#include "model/interface/provider_types.h"
#include "model/providers/device/add_device_rules.h"
#include "model/records/device_type.h"

namespace model {

class DeviceProvider;

class DeviceEditing {
 public:
  explicit DeviceEditing(DeviceProvider& provider) : provider_(provider) {}

  // ---- adding ----
  // An empty password counts as none (the factory one is then used).
  QCoro::Task<AddDeviceState> addDevice(std::string deviceId, std::string name, DeviceTypeModel kind,
                                        std::string password);
  QCoro::Task<std::optional<std::string>> getCheckErrorUserName(std::string deviceId, std::string name,
                                                                DeviceTypeModel kind);
  // The cloud's "code" of a self-binding; none without a user or id, or when the
  // answer is not 200.
  QCoro::Task<std::optional<int64_t>> mqttBindIPCDevice(std::string deviceId, AddDeviceScene scene, std::string name);
  QCoro::Task<bool> setDeviceBindSuc(std::string area, std::string userId, ModelPtr model);
  QCoro::Task<void> _prepareOwnerDeviceAdd(std::string deviceId);
  QCoro::Task<void> _recordOwnerDeviceAdd(std::string deviceId, QDateTime time);

  // ---- NVRs ----
  QCoro::Task<int64_t> addNVRDevice(std::string nvrId, std::string password);
  QCoro::Task<std::string> getNVRBBinding(std::string nvrId);
  QCoro::Task<std::string> setNVRBBinding(std::string nvrId);
  QCoro::Task<ModelPtr> findNVRDevice(std::string nvrId);

  // ---- deleting ----
  QCoro::Task<bool> deleteDevice(ModelPtr model);
  QCoro::Task<bool> deleteAllApDevice();
  QCoro::Task<void> cleanDevice();
  QCoro::Task<bool> checkApLocalDevceHas();
  void cleanAboutMessage(const std::string& deviceId);
  [[nodiscard]] bool removeDeviceScaleOffsetModel(const std::string& deviceId);
  QCoro::Task<void> _recordOwnerDeviceDelete(ModelPtr model);
  QCoro::Task<void> _removeDeviceDisabledCache(std::string deviceId);

  // ---- access-point uploads ----
  QCoro::Task<bool> uploadAPDeviceToServer();

 private:
  // The list load after a binding the cloud accepted. A load that fails (no list at
  // hand yet) is logged and answers none: the binding holds, the next load lists it.
  QCoro::Task<std::optional<ModelList>> reloadAfterBinding(std::string deviceId, bool v3);

  DeviceProvider& provider_;
};

}  // namespace model
