// The device server's limit on handshakes in progress: connections that never send a
// hello hold at most kMaxPendingHandshakes threads; those beyond are closed at once,
// and sessions open again once the idle ones are gone.
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "device_fixture.h"

namespace {

using namespace std::chrono_literals;

int threadCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
  }
  return count;
}

// A plain TCP connection to the server that sends nothing.
int idleConnection(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// Whether the server has closed the connection.
bool closedByServer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) != 1) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

class HandshakeLimitTest : public DeviceServerTest {};

TEST_F(HandshakeLimitTest, IdleConnectionsBeyondTheLimitAreClosedAndHoldNoThreads) {
  constexpr int kLimit = static_cast<int>(p2p::DeviceServer::kMaxPendingHandshakes);
  constexpr int kExtra = 32;
  const int threadsBefore = threadCount();
  std::vector<int> idle;
  for (int i = 0; i < kLimit + kExtra; ++i) idle.push_back(idleConnection(server->port()));

  // Well within the 5 s an idle handshake may take: only refused ones are closed.
  int closed = 0;
  for (int i = 0; i < 100 && closed < kExtra; ++i) {
    std::this_thread::sleep_for(10ms);
    closed = 0;
    for (const int fd : idle) closed += closedByServer(fd);
  }
  EXPECT_EQ(closed, kExtra);
  EXPECT_LE(threadCount() - threadsBefore, kLimit);
  // While the limit is taken, a session cannot open.
  EXPECT_NE(p2p_client_connect(makeClient(), init.c_str(), 2000), P2P_OK);

  for (const int fd : idle) ::close(fd);
  int answer = P2P_ERR_PROTOCOL;
  for (int i = 0; i < 100 && answer != P2P_OK; ++i) {
    std::this_thread::sleep_for(10ms);
    answer = p2p_client_connect(makeClient(), init.c_str(), 2000);
  }
  EXPECT_EQ(answer, P2P_OK);
}

}  // namespace
