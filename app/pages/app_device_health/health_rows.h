// What the device information page shows: its rows, in order, for the selection and the
// account's switches, and the value texts of the rows that compute one.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceHealthState;

namespace health_rows {

enum class HealthRowKind {
  header,
  batteryTitle,
  powerSupply,
  batteryPower,
  batteryInfo,
  networkTitle,
  signalStrength,
  networkName,
  infoTitle,
  deviceId,
  firmware,
  macAddress,
  activeTime,
  mcuVersion,
  ipAddress,
  fireSmokeVersion,
};

// The rows the page shows, top to bottom. `chineseUi`: the UI language code is "zh".
std::vector<HealthRowKind> healthRows(const model::DeviceModel& device, const AppDeviceHealthState& state,
                                      bool chineseUi);

// The device is connected or reported online (the rows are drawn enabled).
bool isOnline(const model::DeviceModel& device);
// The UI language code is "zh".
bool chineseUi();

// The battery level of the small-chip cameras, in steps of 5 from 10 to 99 (98 gives 100).
QString getBKBatteryPower(int64_t percent);
// "42%", the rounded level where the device rounds, "充电中 (42%)" while charging.
QString batteryLevelText(const model::DeviceModel& device);
// The serial number: the part before the first "_", empty for a device never reported.
QString serialText(const model::DeviceModel& device);
// Milliseconds since 1970 in local time, "yyyy-MM-dd HH:mm:ss"; empty when not a number.
QString activationText(const std::string& milliseconds);

struct SignalLook {
  const char* word;  // translation key
  int level;         // 1..4
};
// From the device's `wifiSign`, else its network's `dbm0`; 1 percent when neither parses.
SignalLook signalLook(const model::DeviceModel& device);

}  // namespace health_rows
}  // namespace pages
