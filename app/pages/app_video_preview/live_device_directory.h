// What the live page needs of the device-list controller: the desktop entries in list
// order and the entry of a device id (an "NVR id_channel" id finds its NVR). The
// device-list controller implements it; until the page is joined to it,
// `DeviceManagerDirectory` serves the account's device list, one wrapper per entry
// made on first use.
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

}  // namespace pages
