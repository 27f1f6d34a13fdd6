// The session's own states. Other subsystems map them by position, so the order is
// part of the contract.
#pragma once

namespace device {

// Positions 0 to 9; the device model's connection state takes the first nine in order.
enum class CameraConnectState { connecting, logging, connected, timeout, disconnect, password, maxUser, offline, illegal, none };

// Members shared with the device model's wake state keep their names and order.
enum class CameraWakeupState { offline, deepSleep, sleep, online, powerOff, none };

// The last app-lifecycle state reported to the session.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

}  // namespace device
