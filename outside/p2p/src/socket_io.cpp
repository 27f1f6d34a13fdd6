/*
 * Moves exact byte counts over non-blocking sockets and opens TCP connections, each bounded by a
 * deadline and a descriptor that can break the wait. Connecting, sending and receiving try the
 * system call first and go to waitReady only when it would block. A deadline is a fixed point in
 * time, so the repeated waits of one transfer share a single time budget.
 */
#include "socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "p2p/p2p_types.h"

namespace p2p::detail {

// A negative timeout means no limit. Zero gives a deadline that has passed by the time it is
// checked, so a wait polls once without blocking.
Deadline deadlineAfter(int timeoutMs) {
  if (timeoutMs < 0) return Deadline::max();
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// The source gives up its descriptor before this object takes it, so two objects never close the
// same one.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

EventFd::EventFd() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// Signals add up in the counter until one drain resets it: three signals before a drain cause one
// wake-up, not three.
void EventFd::signal() const {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(fd_.get(), &one, sizeof one);
}

void EventFd::drain() const {
  uint64_t value = 0;
  [[maybe_unused]] auto n = ::read(fd_.get(), &value, sizeof value);
}

bool setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int waitReady(int fd, short events, Deadline deadline, int breakFd) {
  for (;;) {
    int timeout = -1;
    if (deadline != Deadline::max()) {
      // Rounds down, so less than a millisecond left counts as none. Longer waits are cut to an
      // hour per poll, and the loop goes on until the real deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) timeout = 0;
      else timeout = static_cast<int>(std::min<long long>(left, 1000 * 60 * 60));
    }
    pollfd fds[2] = {{fd, events, 0}, {breakFd, POLLIN, 0}};
    const int n = ::poll(fds, breakFd >= 0 ? 2 : 1, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      return P2P_ERR_SOCKET;
    }
    // The break wins over a ready socket. It is not drained here, so later waits on it also break
    // until its owner drains it.
    if (breakFd >= 0 && (fds[1].revents & POLLIN)) return P2P_ERR_USER_BREAK;
    // Also true for a hang-up or error that was not asked for; the caller's next socket call
    // reports it.
    if (fds[0].revents != 0) return P2P_OK;
    if (n == 0 && timeout == 0) return P2P_ERR_TIMEOUT;
    if (n == 0 && deadline != Deadline::max() && Clock::now() >= deadline) return P2P_ERR_TIMEOUT;
  }
}

int connectTcp(const NetAddress& address, Deadline deadline, int breakFd, Fd* out) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return P2P_ERR_SOCKET;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(address.port);
  if (::inet_pton(AF_INET, address.host.c_str(), &addr.sin_addr) != 1) return P2P_ERR_INVALID_PARAMETER;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) return errno == ECONNREFUSED ? P2P_ERR_NO_SERVER : P2P_ERR_SOCKET;
    const int waited = waitReady(fd.get(), POLLOUT, deadline, breakFd);
    if (waited != P2P_OK) return waited;
    // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0) return P2P_ERR_SOCKET;
    if (error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH) return P2P_ERR_NO_SERVER;
    if (error != 0) return P2P_ERR_SOCKET;
  }
  const int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  *out = std::move(fd);
  return P2P_OK;
}

int sendAll(int fd, const void* data, std::size_t size, Deadline deadline, int breakFd) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The deadline and break are checked only here, when the socket is full.
      const int waited = waitReady(fd, POLLOUT, deadline, breakFd);
      if (waited != P2P_OK) return waited;
      continue;
    }
    return P2P_ERR_SOCKET;
  }
  return P2P_OK;
}

int recvExact(int fd, void* data, std::size_t size, Deadline deadline, int breakFd) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    // The peer closed before all the bytes came. Those already taken are in the buffer, but their
    // number is not reported.
    if (n == 0) return P2P_ERR_PROTOCOL;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int waited = waitReady(fd, POLLIN, deadline, breakFd);
      if (waited != P2P_OK) return waited;
      continue;
    }
    return P2P_ERR_SOCKET;
  }
  return P2P_OK;
}

}  // namespace p2p::detail
