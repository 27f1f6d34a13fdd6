#include "reserved_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testsupport {
namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(port);
  return at;
}

// A socket of `type` bound to 127.0.0.1:`port` with SO_REUSEADDR; -1 on failure.
int boundSocket(int type, uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  const sockaddr_in at = loopback(port);
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

uint16_t boundPort(int fd) {
  sockaddr_in at{};
  socklen_t length = sizeof at;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0 ? ntohs(at.sin_port) : 0;
}

}  // namespace

ReservedPort::ReservedPort(Protocols protocols) {
  // A number free for UDP as well: the one TCP gets, unless UDP's is taken.
  for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
    release();
    tcp_ = boundSocket(SOCK_STREAM, 0);
    if (tcp_ < 0) return;
    const uint16_t port = boundPort(tcp_);
    if (protocols == Protocols::tcpAndUdp) {
      udp_ = boundSocket(SOCK_DGRAM, port);
      // Connected to a peer that never sends: every datagram from elsewhere finds no
      // socket and is refused.
      const sockaddr_in nobody = loopback(port);
      if (udp_ < 0 || ::connect(udp_, reinterpret_cast<const sockaddr*>(&nobody), sizeof nobody) != 0) continue;
    }
    port_ = port;
  }
}

ReservedPort::~ReservedPort() { release(); }

ReservedPort::ReservedPort(ReservedPort&& other) noexcept
    : tcp_(std::exchange(other.tcp_, -1)), udp_(std::exchange(other.udp_, -1)), port_(std::exchange(other.port_, 0)) {}

ReservedPort& ReservedPort::operator=(ReservedPort&& other) noexcept {
  if (this != &other) {
    release();
    tcp_ = std::exchange(other.tcp_, -1);
    udp_ = std::exchange(other.udp_, -1);
    port_ = std::exchange(other.port_, 0);
  }
  return *this;
}

void ReservedPort::release() {
  for (int* fd : {&tcp_, &udp_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  port_ = 0;
}

}  // namespace testsupport
