// Who owns the other end of a loopback TCP connection: the user id of the socket bound
// to the peer's port and connected to ours, as the kernel's socket tables
// (/proc/net/tcp, /proc/net/tcp6) list it. Linux only; none when no row matches.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace shell {

// The uid column of the row whose local port is `peerPort` and whose remote port is
// `localPort` in one table's text (a header line, then one row a socket).
std::optional<uint32_t> ownerInSocketTable(const QByteArray& table, uint16_t peerPort, uint16_t localPort);
// Both tables of the running system.
std::optional<uint32_t> loopbackPeerOwner(uint16_t peerPort, uint16_t localPort);

}  // namespace shell
