// Parsing of init strings and device ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace p2p::detail {

struct NetAddress {
  std::string host;  // numeric IPv4
  uint16_t port = 0;
};

// "127.0.0.1:PORT" or "host=127.0.0.1;port=PORT". allowPortZero for listen addresses.
std::optional<NetAddress> parseInitString(std::string_view text, bool allowPortZero = false);

// 1..P2P_DEVICE_ID_MAX characters from letters, digits, "_", "-", ".".
bool isValidDeviceId(std::string_view id);

}  // namespace p2p::detail
