// What the status icons of a device row show, as plain rules over a DeviceModel: how the
// device reaches the network and at what signal level, whether its battery element is
// shown, and which battery picture stands for a level. The views draw what these give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {
class DeviceModel;
}

namespace widgets {

enum class NetworkMode { wifi, wired, sim, unknown };

// Connected, or on line.
bool isReachable(const model::DeviceModel& model);

// An NVR row (`isNvrHost`) follows the heartbeat's network type (none: unknown); any
// other row is on a SIM card, wired ("externwifi" "1") or on Wi-Fi.
NetworkMode networkModeOf(const model::DeviceModel& model, bool isNvrHost);

// 0-4 from a signal percentage (clamped to 0-100); none gives 0.
int signalLevelOf(std::optional<int64_t> percent);
// Wi-Fi: the NVR's heartbeat signal, else "wifiSign", else the joined network's "dbm0".
int wifiLevelOf(const model::DeviceModel& model, bool isNvrHost);
// SIM: values below 5 are bars (0-4), larger ones a percentage.
int simLevelOf(const model::DeviceModel& model, bool isNvrHost);

// Light pictures end in "_black.png", dark ones in "_white.png".
std::string batteryPicturePath(int64_t level, bool charging, bool darkTheme);

// What one build of a battery element shows.
struct BatteryElement {
  bool shown = false;
  // The picture's asset path; empty for the blank square (no level yet, or hidden by
  // the flash).
  std::string picture;
  // The build starts a flash sequence: not charging (said so, not merely unknown) and
  // below 20 %.
  bool startsFlash = false;
  // Left inset of the picture: the kind that keeps its element sets it in by 5.
  int inset = 0;
};
BatteryElement batteryElementOf(const model::DeviceModel& model, bool darkTheme);

}  // namespace widgets
