#include "error_names.h"

#include <utility>

#include "p2p/p2p_types.h"

namespace p2p::detail {
namespace {

#define P2P_NAME(code) std::pair<int, const char*>{code, #code}
constexpr std::pair<int, const char*> kNames[] = {
    P2P_NAME(P2P_OK),
    P2P_NAME(P2P_ERR_NOT_INITIALIZED),
    P2P_NAME(P2P_ERR_INVALID_PARAMETER),
    P2P_NAME(P2P_ERR_INVALID_HANDLE),
    P2P_NAME(P2P_ERR_CLIENT_DESTROYED),
    P2P_NAME(P2P_ERR_TIMEOUT),
    P2P_NAME(P2P_ERR_INVALID_ID),
    P2P_NAME(P2P_ERR_UNKNOWN_ID),
    P2P_NAME(P2P_ERR_DEVICE_OFFLINE),
    P2P_NAME(P2P_ERR_MAX_SESSION),
    P2P_NAME(P2P_ERR_REFUSED),
    P2P_NAME(P2P_ERR_NO_SERVER),
    P2P_NAME(P2P_ERR_USER_BREAK),
    P2P_NAME(P2P_ERR_BUSY),
    P2P_NAME(P2P_ERR_NOT_CONNECTED),
    P2P_NAME(P2P_ERR_SESSION_CLOSED_REMOTE),
    P2P_NAME(P2P_ERR_SESSION_CLOSED_CALLED),
    P2P_NAME(P2P_ERR_BUFFER_FULL),
    P2P_NAME(P2P_ERR_PROTOCOL),
    P2P_NAME(P2P_ERR_SOCKET),
};
#undef P2P_NAME

}  // namespace

const char* errorName(int code) {
  for (const auto& [value, name] : kNames)
    if (value == code) return name;
  return code > 0 ? "P2P_OK" : "P2P_ERR_UNKNOWN";
}

}  // namespace p2p::detail
