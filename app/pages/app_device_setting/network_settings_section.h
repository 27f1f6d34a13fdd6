// The network settings section of the device settings page: "网络设置" over a grey
// panel with the Wi-Fi tile (how the device reaches the network and its SSID; a tap
// opens the Wi-Fi settings dialog). It follows the selection and the Wi-Fi fields.
#pragma once

class QWidget;

namespace pages {

class AppDeviceSettingLogic;

QWidget* buildNetworkSettings(AppDeviceSettingLogic& logic);

}  // namespace pages
