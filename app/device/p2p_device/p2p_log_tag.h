// The log tag of the P2P client: connection, login, commands and address checks.
#pragma once

#include <string_view>

namespace device {

inline constexpr std::string_view kP2pLogTag = "P2P";

}  // namespace device
