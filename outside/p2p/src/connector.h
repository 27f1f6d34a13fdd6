// Client side of the handshake: opens the eight channel connections of a session,
// or asks the service about a device.
#pragma once

#include <memory>
#include <string>

#include "net_address.h"
#include "session.h"

namespace p2p::detail {

// P2P_OK with *session (its I/O thread not started yet), or the connect answer of
// docs/p2p_wire.md.
int openSession(const NetAddress& address, const std::string& deviceId, int connectMode, int p2pType,
                Deadline deadline, int breakFd,
                std::shared_ptr<Session>* session);

struct DeviceQueryAnswer {
  int wakeState = 0;
  int64_t lastContact = 0;
};
int queryDevice(const NetAddress& address, const std::string& deviceId, Deadline deadline,
                DeviceQueryAnswer* answer);

}  // namespace p2p::detail
