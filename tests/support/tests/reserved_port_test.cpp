// ReservedPort: a held port refuses connections and datagrams, is handed to nobody
// else, and a server binding with SO_REUSEADDR listens on it while it is held.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "reserved_port.h"

namespace {

using testsupport::ReservedPort;

// Takes the port in host byte order. Port 0 passes through unchanged and makes bind choose a free
// port, which portOf then reads back.
sockaddr_in loopback(uint16_t port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(port);
  return at;
}

// Owns its descriptor and closes it on destruction. A copy would close the same descriptor twice,
// so the tests keep these in place or behind unique_ptr.
struct Socket {
  explicit Socket(int type) : fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
  ~Socket() { ::close(fd); }
  int fd;
};

// True once the kernel completes the handshake, which needs a listening socket but no accept call.
// The probing socket closes on return.
bool connects(uint16_t port) {
  Socket s(SOCK_STREAM);
  const sockaddr_in at = loopback(port);
  return ::connect(s.fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
}

// Gives the local port after a bind or connect, in host byte order, or 0 if the lookup fails.
uint16_t portOf(int fd) {
  sockaddr_in at{};
  socklen_t length = sizeof at;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0 ? ntohs(at.sin_port) : 0;
}

TEST(ReservedPort, RefusesConnectionsAndIsHandedToNobodyElse) {
  const ReservedPort held;
  ASSERT_NE(held.port(), 0);
  EXPECT_FALSE(connects(held.port()));
  // Neither servers binding port 0 nor the source ports of outgoing connections get it.
  Socket listener(SOCK_STREAM);
  const sockaddr_in any = loopback(0);
  ASSERT_EQ(::bind(listener.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(::listen(listener.fd, 4096), 0);
  const sockaddr_in to = loopback(portOf(listener.fd));
  // Keeps both sockets of each round open, up to 800 in all, so their ports stay occupied and
  // later rounds must draw others.
  std::vector<std::unique_ptr<Socket>> taken;
  std::set<uint16_t> ports;
  for (int i = 0; i < 400; ++i) {
    auto server = std::make_unique<Socket>(SOCK_STREAM);
    // With this option an explicit bind can share the held port, as the next test shows, so the
    // loop checks that a bind to port 0 is still not given it.
    const int one = 1;
    ::setsockopt(server->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ASSERT_EQ(::bind(server->fd, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    ports.insert(portOf(server->fd));
    taken.push_back(std::move(server));
    auto client = std::make_unique<Socket>(SOCK_STREAM);
    ASSERT_EQ(::connect(client->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ports.insert(portOf(client->fd));
    taken.push_back(std::move(client));
    // Accepting empties the listener's queue each round. Closing this end leaves the client's
    // descriptor, and so its source port, in use.
    const int accepted = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);
  }
  EXPECT_EQ(ports.count(held.port()), 0u);
}

TEST(ReservedPort, AServerThatReusesAddressesListensOnItWhileItIsHeld) {
  const ReservedPort held;
  for (int round = 0; round < 2; ++round) {  // and again after the first stopped
    Socket server(SOCK_STREAM);
    const int one = 1;
    ASSERT_EQ(::setsockopt(server.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one), 0);
    const sockaddr_in at = loopback(held.port());
    ASSERT_EQ(::bind(server.fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0) << round;
    ASSERT_EQ(::listen(server.fd, 4), 0);
    EXPECT_TRUE(connects(held.port())) << round;
  }
  EXPECT_FALSE(connects(held.port())) << "refused again once the server stopped";
}

TEST(ReservedPort, DatagramsToAHeldUdpPortAreRefused) {
  const ReservedPort held(ReservedPort::Protocols::tcpAndUdp);
  ASSERT_NE(held.port(), 0);
  Socket sender(SOCK_DGRAM);
  const sockaddr_in at = loopback(held.port());
  // Connecting a datagram socket sends nothing, but it ties the socket to that peer, so a refusal
  // is reported on it as an error.
  ASSERT_EQ(::connect(sender.fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::send(sender.fd, "x", 1, 0), 1);
  pollfd ready{sender.fd, POLLIN, 0};
  // A pending socket error also wakes poll, although only POLLIN is requested; recv then returns
  // that error.
  ASSERT_EQ(::poll(&ready, 1, 2000), 1);
  char byte = 0;
  EXPECT_EQ(::recv(sender.fd, &byte, 1, 0), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  EXPECT_FALSE(connects(held.port()));
}

TEST(ReservedPort, AMovedGuardKeepsThePortAndTheOldOneHoldsNone) {
  ReservedPort first;
  const uint16_t port = first.port();
  ReservedPort second = std::move(first);
  EXPECT_EQ(second.port(), port);
  EXPECT_EQ(first.port(), 0);  // NOLINT(bugprone-use-after-move): a moved guard holds nothing
  // The temporary reserves its port while `second` still holds the first one.
  second = ReservedPort();
  EXPECT_NE(second.port(), 0);
}

}  // namespace
