// Whether the device list still holds a device the replay tabs work for: a command's
// wait may outlast a rebuild of the list that dropped it.
#pragma once

#include <string>

namespace widgets {
class AppDeviceLogic;
}

namespace pages::replay_command {

// The list's devices or its desktop entries hold `mainId` (a camera's or an NVR's id).
bool isListedDevice(const widgets::AppDeviceLogic& devices, const std::string& mainId);

}  // namespace pages::replay_command
