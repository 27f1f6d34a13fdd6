// The enumerations of device state that the per-device model's fields hold. Every
// member has a text form, the enumeration's name, a dot and the member's name
// ("DeviceConnectState.maxUser"), which log lines print; toJson gives the member's
// name alone. Members are in declaration order: the index of a member is its
// position (DeviceWakeState and DeviceOnLineState follow the session layer's order).
#pragma once

#include <string>
#include <string_view>

namespace model {

// One row per enumeration: its name, then its members in declaration order.
#define MODEL_DEVICE_ENUMS(X)                                                                                     \
  X(DeviceConnectState, connecting, logging, connected, timeout, disconnect, password, maxUser, offline, illegal, \
    searchingCar, none)                                                                                           \
  X(DeviceOnLineState, offline, deepSleep, sleep, online, poweroff, microPower, lowPowerOff, lowAov, none)        \
  X(DeviceWakeState, offline, deepSleep, sleep, online, powerOff, none)                                           \
  X(LowMode, none, low, smart, veryLow)                                                                           \
  X(CameraVideoDirection, none, mirror, flip, mirrorAndFlip)                                                      \
  X(NvrNetType, wired, wifi, sim)                                                                                 \
  X(BKType, bk, bk2, bk3)                                                                                         \
  X(SimCardOrganization, none)

#define MODEL_DECLARE_ENUM(Name, ...)     \
  enum class Name { __VA_ARGS__ };        \
  std::string_view enumName(Name member); \
  std::string toString(Name member);      \
  inline std::string_view toJson(Name member) { return enumName(member); }
MODEL_DEVICE_ENUMS(MODEL_DECLARE_ENUM)
#undef MODEL_DECLARE_ENUM

// The first member whose name equals the text (case matters); none when no member matches.
DeviceConnectState deviceConnectStateFromJson(std::string_view text);
DeviceOnLineState deviceOnLineStateFromJson(std::string_view text);

}  // namespace model
