// The app's connection states (their positions are the codes sent on the channel)
// and how the engine's connect answers map onto them.
#pragma once

#include <cstdint>

namespace p2p_bridge {

enum ConnectState : int32_t {
  kInvalidClient = 0,
  kConnecting = 1,
  kInitialing = 2,
  kOnline = 3,
  kConnectFailed = 4,
  kDisconnect = 5,
  kInvalidId = 6,
  kOffline = 7,
  kConnectTimeout = 8,
  kMaxSession = 9,
  kMax = 10,
  kRemoveClose = 11,
};

// The state a p2p_client_connect answer leads to.
int32_t connectStateFor(int p2pResult);

}  // namespace p2p_bridge
