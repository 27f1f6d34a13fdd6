// The Wi-Fi of the device shown on the settings page: which model a join goes to (a
// camera, or an NVR host's own uplink through its relay commands), the network list,
// the SSID length rule, the join with its wait while the device changes networks
// (25 passes 5 s apart on the clock, ending when another device is selected), the
// signal levels and how the device reaches the network. One join at a time.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/provider_types.h"
#include "model/view_model/device_field_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"
#include "translations/tr.h"

namespace pages {

enum class DeviceNetworkAccessMode { wifi, wired, sim, unknown };

class DeviceWifiLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxSsidWeight = 32;
  static constexpr int kSwitchPasses = 25;
  static constexpr std::chrono::seconds kSwitchPollInterval{5};
  static constexpr int64_t kSwitchParamsReuseSeconds = 1;
  static constexpr std::chrono::seconds kCameraSettleDelay{2};
  static constexpr const char* kManualEntrySsid = "other";
  static constexpr const char* kSsidTooLong = shell::trNoop("WiFi名称长度不能超过32个字节");

  explicit DeviceWifiLogic(AppDeviceSettingState& state);
  ~DeviceWifiLogic() override;

  bool shouldShowWifiSetting(const model::DeviceDesktop* entry) const;
  std::shared_ptr<model::DeviceModel> wifiSettingTargetDevice(const model::DeviceDesktop* entry) const;
  // The Wi-Fi target of the selected entry.
  std::shared_ptr<model::DeviceModel> currentTarget() const;
  bool _isNvrWifiSettingTarget() const;
  bool _isCurrentWifiSettingTarget(const model::DeviceModel& model) const;

  QCoro::Task<void> refreshDeviceWifiData(bool showToast = false);
  QCoro::Task<std::optional<std::vector<model::WifiMode>>> _loadNormalDeviceWifiList(
      std::shared_ptr<model::DeviceModel> target);
  QCoro::Task<std::optional<std::vector<model::WifiMode>>> _loadNvrWifiList(std::shared_ptr<model::DeviceModel> target);
  static std::optional<model::WifiMode> _nvrWifiInfoToMode(const model::Json& entry);
  static int _wifiSignalValue(const model::WifiMode& mode);
  static bool isWifiSsidValid(const QString& ssid);
  static bool isManualEntry(const model::WifiMode& mode) { return mode.ssid == kManualEntrySsid && !mode.mac; }

  QCoro::Task<bool> setDeviceWifi(model::WifiMode mode);
  QCoro::Task<bool> _waitForWifiSwitchResult(std::shared_ptr<model::DeviceModel> target, std::string ssid);
  void _resetWifiSettingState();

  DeviceNetworkAccessMode deviceNetworkAccessMode(const model::DeviceDesktop* entry) const;
  QString deviceNetworkAccessModeText(const model::DeviceDesktop* entry) const;
  static QString accessModeText(DeviceNetworkAccessMode mode);
  static bool _isSimNetworkAccessMode(const model::DeviceModel& model);

  // A list row's level (1..4) from its signal text: 75, 50 and 25 start levels 4, 3, 2.
  static int _wifiSignalLevel(const model::WifiMode& mode);
  // The NVR uplink's level (1..4) from nvrSignal / 100.
  static int uplinkSignalLevel(double fraction);
  static QString getWifiImageName(bool darkTheme, double fraction);
  // The uplink's word; empty for an NVR host on a wired network.
  QString getWIfiInSignalStr(double fraction) const;

 private:
  AppDeviceSettingState& state_;
};

}  // namespace pages
