// A battery camera's wake state as the wake-up servers report it. The order of the
// members matters: when the two servers disagree, a report of the other server wins
// only with an equal or later member.
#pragma once

#include <optional>
#include <string_view>

namespace device {

enum class DeviceWakeupState { offline, deepSleep, sleep, online, poweroff, microPower, lowPowerOff, lowAov };

// The state a node's "getStatus" answer names ("activation", "ULPC", ...); none for
// an unknown text.
std::optional<DeviceWakeupState> wakeupStateOfStatus(std::string_view status);
// The state a node's pushed event names ("online", "ULPC", ...); none for other events.
std::optional<DeviceWakeupState> wakeupStateOfEvent(std::string_view event);
// The member's name, for logs and tests.
std::string_view wakeupStateName(DeviceWakeupState state);

}  // namespace device
