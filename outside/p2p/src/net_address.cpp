#include "net_address.h"

#include <arpa/inet.h>

#include <charconv>

#include "p2p/p2p_types.h"

namespace p2p::detail {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<uint16_t> parsePort(std::string_view text, bool allowZero) {
  text = trim(text);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  if (value == 0 && !allowZero) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool isIpv4(const std::string& host) {
  in_addr addr{};
  return inet_pton(AF_INET, host.c_str(), &addr) == 1;
}

}  // namespace

std::optional<NetAddress> parseInitString(std::string_view text, bool allowPortZero) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  NetAddress out;
  if (text.find('=') == std::string_view::npos) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    out.host = std::string(trim(text.substr(0, colon)));
    auto port = parsePort(text.substr(colon + 1), allowPortZero);
    if (!port) return std::nullopt;
    out.port = *port;
  } else {
    bool havePort = false;
    while (!text.empty()) {
      const auto semi = text.find(';');
      const auto part = trim(text.substr(0, semi));
      text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
      const auto eq = part.find('=');
      if (eq == std::string_view::npos) continue;
      const auto key = trim(part.substr(0, eq));
      const auto value = trim(part.substr(eq + 1));
      if (key == "host") {
        out.host = std::string(value);
      } else if (key == "port") {
        auto port = parsePort(value, allowPortZero);
        if (!port) return std::nullopt;
        out.port = *port;
        havePort = true;
      }
    }
    if (!havePort) return std::nullopt;
  }
  if (!isIpv4(out.host)) return std::nullopt;
  return out;
}

bool isValidDeviceId(std::string_view id) {
  if (id.empty() || id.size() > P2P_DEVICE_ID_MAX) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace p2p::detail
