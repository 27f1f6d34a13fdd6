// Settings of the bridge, read from the environment at registration:
// - CORVANE_P2P_INIT_STRING: where the P2P service listens when a call brings no
//   service parameter of its own ("127.0.0.1:PORT"); unset: none;
// - how long a connect, a device query and the wait for a login reply may take: the
//   client's durations "p2pConnectTimeoutMs", "p2pQueryTimeoutMs" and
//   "p2pLoginTimeoutMs" (basedeps/durations.h), unless CORVANE_P2P_CONNECT_TIMEOUT_MS,
//   CORVANE_P2P_QUERY_TIMEOUT_MS or CORVANE_P2P_LOGIN_TIMEOUT_MS names another (the
//   test binaries that load the bridge without a client configuration).
#pragma once

#include <string>

namespace p2p_bridge {

struct BridgeSettings {
  std::string initString;
  // The environment's lengths, 0 where it names none.
  int connectTimeoutOverrideMs = 0;
  int queryTimeoutOverrideMs = 0;
  int loginTimeoutOverrideMs = 0;

  // The lengths in force, read at each call: the bridge registers before the client
  // reads its configuration.
  int connectTimeoutMs() const;
  int queryTimeoutMs() const;
  int loginTimeoutMs() const;

  static BridgeSettings fromEnvironment();
};

}  // namespace p2p_bridge
