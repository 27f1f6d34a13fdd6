/*
 * Looks up each timeout by name on every call, while the init string is copied from the
 * environment only when fromEnvironment runs.
 */
#include "bridge_settings.h"

#include <cstdlib>

#include "basedeps/durations.h"

namespace p2p_bridge {
namespace {

int milliseconds(basedeps::ClientDurations::Name name) {
  return static_cast<int>(basedeps::clientDuration(name).count());
}

}  // namespace

int BridgeSettings::connectTimeoutMs() const { return milliseconds("p2pConnectTimeoutMs"); }
int BridgeSettings::queryTimeoutMs() const { return milliseconds("p2pQueryTimeoutMs"); }
int BridgeSettings::loginTimeoutMs() const { return milliseconds("p2pLoginTimeoutMs"); }

BridgeSettings BridgeSettings::fromEnvironment() {
  BridgeSettings settings;
  // getenv gives null for an unset variable, which a std::string must not be assigned; initString
  // then stays empty.
  if (const char* init = std::getenv("CORVANE_P2P_INIT_STRING")) settings.initString = init;
  return settings;
}

}  // namespace p2p_bridge
