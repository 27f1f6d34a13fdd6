// The P2P plugin's connection and wake states; a member's position is its code.
#pragma once

#include <cstdint>

namespace device {

enum class ClientConnectState : int32_t {
  CONNECT_STATUS_INVALID_CLIENT = 0,
  CONNECT_STATUS_CONNECTING = 1,
  CONNECT_STATUS_INITIALING = 2,
  CONNECT_STATUS_ONLINE = 3,
  CONNECT_STATUS_CONNECT_FAILED = 4,
  CONNECT_STATUS_DISCONNECT = 5,
  CONNECT_STATUS_INVALID_ID = 6,
  CONNECT_STATUS_OFFLINE = 7,
  CONNECT_STATUS_CONNECT_TIMEOUT = 8,
  CONNECT_STATUS_MAX_SESSION = 9,
  CONNECT_STATUS_MAX = 10,
  CONNECT_STATUS_REMOVE_CLOSE = 11,
};
inline constexpr int32_t kClientConnectStateCount = 12;

enum class ClientWakeupState : int32_t {
  WAKEUP_STATUS_OFFLINE = 0,
  WAKEUP_STATUS_SLEEP = 1,
  WAKEUP_STATUS_ONLINE = 2,
  WAKEUP_STATUS_DEEPSLEEP = 3,
  WAKEUP_STATUS_POWEROFF = 4,
  WAKEUP_STATUS_NONE = 5,
};
inline constexpr int32_t kClientWakeupStateCount = 6;

}  // namespace device
