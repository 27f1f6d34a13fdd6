// Settings of the bridge:
// - CORVANE_P2P_INIT_STRING (environment, read at registration): where the P2P service
//   listens when a call brings no service parameter of its own ("127.0.0.1:PORT");
//   unset: none;
// - how long a connect, a device query and the wait for a login reply may take: the
//   client's durations "p2pConnectTimeoutMs", "p2pQueryTimeoutMs" and
//   "p2pLoginTimeoutMs" (basedeps/durations.h).
#pragma once

#include <string>

namespace p2p_bridge {

struct BridgeSettings {
  std::string initString;

  // The lengths in force, read at each call: the bridge registers before the client
  // reads its configuration.
  int connectTimeoutMs() const;
  int queryTimeoutMs() const;
  int loginTimeoutMs() const;

  static BridgeSettings fromEnvironment();
};

}  // namespace p2p_bridge
