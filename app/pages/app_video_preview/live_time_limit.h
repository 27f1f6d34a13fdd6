// The live time limit of devices on a SIM card and of battery devices that are not
// charging: 600 seconds of live play from each start or resume, counted once a second
// while the device shows a picture, with a countdown over its cells in the last ten
// seconds. The rules only; the controller's tick applies them. UI thread only.
#pragma once

#include <map>
#include <string>

namespace model {
class DeviceModel;
}

namespace pages {

inline constexpr int kLivePreviewTimeLimitSeconds = 600;
// Cells carry the countdown value from this many seconds left down to 1.
inline constexpr int kLivePreviewCountdownSeconds = 10;

// A SIM card (ICCID, virtual SIM or IMEI given), or low power without charging (an
// unknown charging state does not limit).
bool shouldLimitLivePreviewTime(const model::DeviceModel& model);

// One second of play of a limited device: gives it the full limit when it has none,
// starts its counter at its limit when it has none, lowers a counter above 0 by one,
// and answers the seconds left.
int countLivePreviewSecond(std::map<std::string, int>& limits, std::map<std::string, int>& secondsLeft,
                           const std::string& deviceId);

inline bool isLivePreviewCountdown(int secondsLeft) {
  return secondsLeft >= 1 && secondsLeft <= kLivePreviewCountdownSeconds;
}

}  // namespace pages
