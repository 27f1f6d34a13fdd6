#include "bridge_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace p2p_bridge {
namespace {

void readMilliseconds(const char* name, int& value) {
  const char* text = std::getenv(name);
  if (!text || !*text) return;
  int parsed = 0;
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), parsed);
  if (error == std::errc() && *end == '\0' && parsed > 0) value = parsed;
}

}  // namespace

BridgeSettings BridgeSettings::fromEnvironment() {
  BridgeSettings settings;
  if (const char* init = std::getenv("CORVANE_P2P_INIT_STRING")) settings.initString = init;
  readMilliseconds("CORVANE_P2P_CONNECT_TIMEOUT_MS", settings.connectTimeoutMs);
  readMilliseconds("CORVANE_P2P_QUERY_TIMEOUT_MS", settings.queryTimeoutMs);
  readMilliseconds("CORVANE_P2P_LOGIN_TIMEOUT_MS", settings.loginTimeoutMs);
  return settings;
}

}  // namespace p2p_bridge
