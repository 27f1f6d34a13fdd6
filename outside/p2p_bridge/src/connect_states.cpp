/*
 * Turns a p2p result code into the app's connection state by searching a constant table from the
 * top.
 */
#include "connect_states.h"

#include <array>

#include "p2p/p2p_types.h"

namespace p2p_bridge {
namespace {

struct Row {
  int result;
  int32_t state;
};

// Several results share a state, so a state does not tell its cause: refused, no server and user
// break all give kConnectFailed (4).
constexpr std::array<Row, 11> kConnectAnswers{{
    {P2P_OK, kOnline},
    {P2P_ERR_INVALID_ID, kInvalidId},
    {P2P_ERR_UNKNOWN_ID, kInvalidId},
    {P2P_ERR_DEVICE_OFFLINE, kOffline},
    {P2P_ERR_TIMEOUT, kConnectTimeout},
    {P2P_ERR_MAX_SESSION, kMaxSession},
    {P2P_ERR_REFUSED, kConnectFailed},
    {P2P_ERR_NO_SERVER, kConnectFailed},
    {P2P_ERR_USER_BREAK, kConnectFailed},
    {P2P_ERR_INVALID_HANDLE, kInvalidClient},
    {P2P_ERR_CLIENT_DESTROYED, kInvalidClient},
}};

}  // namespace

int32_t connectStateFor(int p2pResult) {
  for (const Row& row : kConnectAnswers) {
    if (row.result == p2pResult) return row.state;
  }
  // A result without a row, such as P2P_ERR_PROTOCOL, counts as a failed connect.
  return kConnectFailed;
}

}  // namespace p2p_bridge
