// The connect mode handed to the P2P plugin for one round of a connect (rules 3 to 12;
// the session settles the destroyed and access-point cases first).
//   0    the last round of a virtual-id device no other rule places
//   63   a device reached in its own access-point mode
//   95   a mode a P2P address record may carry (the offline check treats it like 123)
//   122  the maker's own P2P family ("KQTK"), and one last try for "QXTL" / "QXLL"
//   123  4G, SIM and battery devices, sleeping devices, direct connects
//   126  the default
#pragma once

#include <optional>
#include <string>

namespace device {

inline constexpr int kModeLast = 0;
inline constexpr int kModeAccessPoint = 63;
inline constexpr int kModeRecord = 95;
inline constexpr int kModeOwnFamily = 122;
inline constexpr int kModeLowPower = 123;
inline constexpr int kModeDefault = 126;

struct ConnectModeFacts {
  bool isVirtualId = false;
  std::optional<std::string> clientId;
  std::string model;
  int lowPowerFlag = 0;  // the cached low-power flag as a whole number
  bool asleep = false;   // the wake state is sleep
};

// Round 0 to 3; the first matching rule wins.
int connectModeFor(int round, const ConnectModeFacts& facts);

// Client ids that get a fifth link attempt with mode 122.
bool takesLastOwnFamilyTry(const std::optional<std::string>& clientId);

}  // namespace device
