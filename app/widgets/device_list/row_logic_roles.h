// The roles under which the device-list controller registers itself for the row
// widgets of the device lists (battery, signal, Wi-Fi and wired icons). A row widget
// finds its logic in the locator under one of these types and the tag
// "AppDeviceState". Only the battery role has an operation of its own.
#pragma once

#include <memory>

namespace model {
class DeviceModel;
}

namespace widgets {

class ThumWiredLogic {
 public:
  static constexpr const char* kTypeName = "ThumWiredLogic";
  virtual ~ThumWiredLogic() = default;
};

class ThumWifiLogic {
 public:
  static constexpr const char* kTypeName = "ThumWifiLogic";
  virtual ~ThumWifiLogic() = default;
};

class ListSignalLogic {
 public:
  static constexpr const char* kTypeName = "ListSignalLogic";
  virtual ~ListSignalLogic() = default;
};

// The low-battery flash: the model's isBatteryIconFlash toggles once a second, ten
// times, ending with false. One sequence per device model at a time; the sequence
// ends with the model (list_battery_logic.cpp).
class ListBatteryLogic {
 public:
  static constexpr const char* kTypeName = "ListBatteryLogic";
  ListBatteryLogic();
  virtual ~ListBatteryLogic();
  ListBatteryLogic(const ListBatteryLogic&) = delete;
  ListBatteryLogic& operator=(const ListBatteryLogic&) = delete;

  void startBatteryIconFlash(model::DeviceModel& model);

 private:
  // The running sequences; defined with the operation.
  struct Flashes;
  std::unique_ptr<Flashes> flashes_;
};

}  // namespace widgets
