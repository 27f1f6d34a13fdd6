/*
 * Maps the texts of status answers and pushed events to wake states, and states to their names,
 * through one table.
 */
#include "device/wakeup/wakeup_state.h"

#include <iterator>

namespace device {
namespace {

struct StateTexts {
  DeviceWakeupState state;
  std::string_view name;
  std::string_view status;  // text of a "getStatus" answer
  std::string_view event;   // text of a pushed event
};

// The rows must follow the order of the enum, because wakeupStateName uses the state as an index.
// Only online has different texts: "activation" in an answer, "online" in an event.
constexpr StateTexts kStates[] = {
    {DeviceWakeupState::offline, "offline", "offline", "offline"},
    {DeviceWakeupState::deepSleep, "deepSleep", "ULPC", "ULPC"},
    {DeviceWakeupState::sleep, "sleep", "sleep", "sleep"},
    {DeviceWakeupState::online, "online", "activation", "online"},
    {DeviceWakeupState::poweroff, "poweroff", "power_off", "power_off"},
    {DeviceWakeupState::microPower, "microPower", "ULPC2", "ULPC2"},
    {DeviceWakeupState::lowPowerOff, "lowPowerOff", "LBS", "LBS"},
    {DeviceWakeupState::lowAov, "lowAov", "AOV", "AOV"},
};

// The member pointer picks the column to search; the match is exact, including case.
template <typename Member>
std::optional<DeviceWakeupState> find(Member member, std::string_view text) {
  for (const auto& row : kStates)
    if (row.*member == text) return row.state;
  return std::nullopt;
}

}  // namespace

std::optional<DeviceWakeupState> wakeupStateOfStatus(std::string_view status) {
  return find(&StateTexts::status, status);
}

std::optional<DeviceWakeupState> wakeupStateOfEvent(std::string_view event) { return find(&StateTexts::event, event); }

std::string_view wakeupStateName(DeviceWakeupState state) {
  const auto index = static_cast<size_t>(state);
  // A value beyond the table, such as a cast integer, gives "?" instead of reading past the end.
  return index < std::size(kStates) ? kStates[index].name : std::string_view("?");
}

}  // namespace device
