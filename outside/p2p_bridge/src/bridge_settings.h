// Settings of the bridge, read from the environment at registration:
// - CORVANE_P2P_INIT_STRING: where the P2P service listens when a call brings no
//   service parameter of its own ("127.0.0.1:PORT"); unset: none;
// - CORVANE_P2P_CONNECT_TIMEOUT_MS, CORVANE_P2P_QUERY_TIMEOUT_MS,
//   CORVANE_P2P_LOGIN_TIMEOUT_MS: how long a connect, a device query and the wait
//   for a login reply may take.
#pragma once

#include <string>

namespace p2p_bridge {

struct BridgeSettings {
  std::string initString;
  int connectTimeoutMs = 15000;
  int queryTimeoutMs = 5000;
  int loginTimeoutMs = 15000;

  static BridgeSettings fromEnvironment();
};

}  // namespace p2p_bridge
