// The tab pages of the device-management window's selection, in page order: the one
// table that both the top bar's titles and the window's page list read, so title k
// always names page k.
#pragma once

#include <string>
#include <vector>

namespace widgets {

class AppDeviceManageState;

enum class DeviceTab { settings, health, aiDetection, monitor, tfVideo, workingMode };

// The route of the page a tab shows.
const char* deviceTabRoute(DeviceTab tab);
// The tab's title (a translation key); the memory-card tab is "录像设置" for an NVR
// channel.
std::string deviceTabTitle(DeviceTab tab, const AppDeviceManageState& state);
// The selection's tabs: the settings page always; unless an NVR itself is selected the
// health page, the AI or the detection page and, when supported, the memory-card page;
// the working-mode page when supported and power_enabled holds.
std::vector<DeviceTab> deviceTabs(const AppDeviceManageState& state);

}  // namespace widgets
