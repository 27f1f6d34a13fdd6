// DeviceProvider's part: values kept on this computer per device (intercom mode, guard
// preset, alarm white-light mode, scan string, multi-stream mode), the pictures of
// pan-tilt presets kept in the cloud, and the LAN address of a device. Device ids from
// outside become key parts and folder names only when they pass the stores' key-part
// rule. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUdpSocket>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/interface/provider_types.h"

namespace model {

class DeviceProvider;

class DeviceSmallState {
 public:
  explicit DeviceSmallState(DeviceProvider& provider);
  ~DeviceSmallState();

  [[nodiscard]] bool setCurrentIntercomState(const std::string& deviceId, std::optional<bool> on);
  // The stored mode; else (nothing stored and not the edition that answers false) the
  // device's echo cancellation: on unless absent or "0".
  QCoro::Task<bool> getCurrentIntercomState(std::string deviceId);
  [[nodiscard]] bool configDeviceKanShou(const std::string& deviceId, std::optional<int64_t> preset);
  std::optional<int64_t> getDeviceKanShou(const std::string& deviceId);
  [[nodiscard]] bool setDeviceAlarmWhiteLightMode(const std::string& deviceId, int64_t mode);
  int64_t getDeviceAlarmWhiteLightMode(const std::string& deviceId);
  // These two remove their value.
  [[nodiscard]] bool setDeviceScanString(const std::string& deviceId);
  [[nodiscard]] bool setMutilpStreamModeType(const std::string& deviceId);

  // ---- preset pictures ----
  QCoro::Task<std::optional<JsonMap>> requestPresetImage(std::string deviceId);
  // The picture of preset `index` (0-based, a text; not a number: 0) as a JPEG
  // working copy uploaded as "Preset_<id>_<index + 1>.jpg".
  QCoro::Task<bool> requestPresetTokenUpload(std::string deviceId, std::string index, std::string sourcePath);
  // The cloud's status (0 cancelled, -1 no answer).
  QCoro::Task<std::optional<int64_t>> requestDeletePresetImage(std::string deviceId, std::string index);

  // ---- LAN address ----
  // Starts a LAN search; every answer of the device calls `action` with its address.
  // The search runs until the next getAddress2 or stopAddressSearch.
  void getAddress2(std::function<void(std::string)> action, const std::string& deviceId);
  void stopAddressSearch();

 private:
  [[maybe_unused]] DeviceProvider& provider_;
  std::unique_ptr<QUdpSocket> addressSearch_;
};

}  // namespace model
