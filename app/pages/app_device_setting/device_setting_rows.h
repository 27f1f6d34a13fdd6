// The rows of the device settings page, top to bottom, each with the rule that shows
// it: one table for cameras, NVR hosts and NVR channels.
#pragma once

#include <array>
#include <functional>

class QWidget;

namespace model {
class DeviceDesktop;
}

namespace pages {

class AppDeviceSettingLogic;
class AppDeviceSettingPage;

enum class SettingRow {
  deviceName,
  volume,
  eventNotification,
  pilotLamp,
  networkSettings,
  nvrSettings,
  videoManage,
  screenFlipping,
  lightInterference,
  otherSetting,
  callMode,
  rebootDelete,
};

struct SettingRowRule {
  SettingRow row;
  const char* objectName;
  bool (*shown)(const AppDeviceSettingLogic& logic, const model::DeviceDesktop& desktop);
  bool gapAfter;
};

const std::array<SettingRowRule, 12>& settingRows();

}  // namespace pages
