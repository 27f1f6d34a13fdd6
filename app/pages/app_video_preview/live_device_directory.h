// What the live page needs of the device-list controller: the desktop entries in list
// order and the entry of a device id (an "NVR id_channel" id finds its NVR).
// `DeviceListDirectory` serves the device-list controller's entries while that
// controller runs, and the account's device list otherwise (`DeviceManagerDirectory`,
// one wrapper per entry made on first use).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace model {
class DeviceDesktop;
}

namespace pages {

class LiveDeviceDirectory {
 public:
  static constexpr const char* kTypeName = "LiveDeviceDirectory";
  virtual ~LiveDeviceDirectory() = default;
  virtual std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() = 0;
  virtual std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& deviceId) = 0;
  // ---- video panel ----
  // The entries the list shows now (its search and filters applied).
  virtual std::vector<std::shared_ptr<model::DeviceDesktop>> filteredDevices() { return desktopDevices(); }
  // Scrolls the list to the entry at `index` after the next frame.
  virtual void scrollToSelectedDevice(int /*index*/) {}
};

class DeviceManagerDirectory final : public LiveDeviceDirectory {
 public:
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override;
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& deviceId) override;

 private:
  std::shared_ptr<model::DeviceDesktop> wrapperOf(const std::string& deviceId);
  std::map<std::string, std::shared_ptr<model::DeviceDesktop>> wrappers_;
};

// The device-list controller's entries when it is registered and holds them (looked up
// on every call: the list may start or load after the page), else the account's list.
class DeviceListDirectory final : public LiveDeviceDirectory {
 public:
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override;
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& deviceId) override;

 private:
  DeviceManagerDirectory accountList_;
};

}  // namespace pages
