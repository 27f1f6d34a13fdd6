// A loopback port held for a test whose server cannot bind port 0 itself (mosquitto's
// listeners, a lock port the product listens on, a peer that must be absent). While
// the guard lives the port is bound (with SO_REUSEADDR) but never listens, so:
//   - the system hands it to nobody else: neither a bind to port 0 nor the source port
//     of an outgoing connection gets it;
//   - a connection to it is refused until a server listens on it;
//   - a server that binds with SO_REUSEADDR (QTcpServer, mosquitto, cpp-httplib) can
//     listen on it meanwhile, and again after it stopped.
// With `Protocols::tcpAndUdp` the same number is held for UDP too, where a datagram
// sent to it is refused (an ICMP "port unreachable", as for a port nobody holds).
// Never pick a port by binding and closing a probe: it can be taken before it is used.
#pragma once

#include <cstdint>

namespace testsupport {

class ReservedPort {
 public:
  enum class Protocols { tcp, tcpAndUdp };

  explicit ReservedPort(Protocols protocols = Protocols::tcp);
  ~ReservedPort();
  ReservedPort(ReservedPort&& other) noexcept;
  ReservedPort& operator=(ReservedPort&& other) noexcept;
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  // 0 when no port could be held.
  uint16_t port() const { return port_; }

 private:
  void release();

  int tcp_ = -1;
  int udp_ = -1;
  uint16_t port_ = 0;
};

}  // namespace testsupport
