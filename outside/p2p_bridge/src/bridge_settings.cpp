#include "bridge_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "basedeps/durations.h"

namespace p2p_bridge {
namespace {

void readMilliseconds(const char* name, int& value) {
  const char* text = std::getenv(name);
  if (!text || !*text) return;
  int parsed = 0;
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), parsed);
  if (error == std::errc() && *end == '\0' && parsed > 0) value = parsed;
}

int orDuration(int overrideMs, basedeps::ClientDurations::Name name) {
  return overrideMs > 0 ? overrideMs : static_cast<int>(basedeps::clientDuration(name).count());
}

}  // namespace

int BridgeSettings::connectTimeoutMs() const { return orDuration(connectTimeoutOverrideMs, "p2pConnectTimeoutMs"); }
int BridgeSettings::queryTimeoutMs() const { return orDuration(queryTimeoutOverrideMs, "p2pQueryTimeoutMs"); }
int BridgeSettings::loginTimeoutMs() const { return orDuration(loginTimeoutOverrideMs, "p2pLoginTimeoutMs"); }

BridgeSettings BridgeSettings::fromEnvironment() {
  BridgeSettings settings;
  if (const char* init = std::getenv("CORVANE_P2P_INIT_STRING")) settings.initString = init;
  readMilliseconds("CORVANE_P2P_CONNECT_TIMEOUT_MS", settings.connectTimeoutOverrideMs);
  readMilliseconds("CORVANE_P2P_QUERY_TIMEOUT_MS", settings.queryTimeoutOverrideMs);
  readMilliseconds("CORVANE_P2P_LOGIN_TIMEOUT_MS", settings.loginTimeoutOverrideMs);
  return settings;
}

}  // namespace p2p_bridge
