// How a camera reaches the network: the Wi-Fi networks it sees and the one it joins
// (WifiCommand, "wifi_scan.cgi" 0x602A and "set_wifi.cgi" 0x6011), its Wi-Fi
// enhanced mode (cmd 2106 command 16) and its 4G module (cmd 2138). Feature
// sub-commands of the creation pass. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/commands/camera_command.h"
#include "device/commands/control/mobile_values.h"
#include "device/commands/feature_command.h"
#include "device/listener.h"
#include "device/records/control_lists.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice;

inline constexpr int kWifiScanReplyId = 0x602A;
inline constexpr int kSetWifiReplyId = 0x6011;

class WifiCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::wifiCommand;
  explicit WifiCommand(CameraDevice& command) : FeatureCommand(command, "WifiCommand") {}

  // A new scan unless the last one began less than `minInterval` ago or one is
  // running; the list either way. A camera that sees no network gives one entry whose
  // dbm0 is "-1".
  QCoro::Task<std::vector<WiFiInfo>> wifiScan(std::chrono::seconds minInterval);
  // Joins `wifi`; `area` ("area=<region>") goes between "enable=1&" and "userid=".
  // True when "result" is "0".
  QCoro::Task<bool> configWiFi(WiFiInfo wifi, std::string password, int userId, std::string area = {});

  std::vector<WiFiInfo> wifiList;
  int64_t _wifiScanTime = 0;  // epochMs() of the last scan's start; 0: never scanned
  bool _isWifiScanLoading = false;
};

class WifiEnhancedModeCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::wifiEnhancedModeCommand;
  explicit WifiEnhancedModeCommand(CameraDevice& command) : FeatureCommand(command, "WifiEnhancedModeCommand") {}
  // True when "result" is "0"; then wifiEnhancedMode takes "WifiEnhancedMode" (absent
  // or not a number: 0).
  QCoro::Task<bool> getWifiEnhancedMode();
  int wifiEnhancedMode = 0;
};

// The 4G operator, by the camera's operator code.

// (session, operator, signal, ICCID, VSIM, IMEI) after each mobile-information read.
using MobileInfoListener =
    Listener<P2PBasisDevice&, std::optional<MobileNetwork>, int, std::optional<std::string>,
             std::optional<std::string>, std::optional<std::string>>;

class MobileCommand : public FeatureCommand, public MobileValues {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::mobileCommand;
  // Starts the first getMobileInfo.
  explicit MobileCommand(CameraDevice& command);
  // True when "result" is "0"; then the mobile values are read and the mobile-
  // information listeners told.
  QCoro::Task<bool> getMobileInfo();
};

}  // namespace device
