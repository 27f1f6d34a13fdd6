// Small POSIX socket helpers with deadlines and a break descriptor: a wait ends early
// when the break descriptor (an eventfd) becomes readable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "net_address.h"

namespace p2p::detail {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

Deadline deadlineAfter(int timeoutMs);  // negative: no deadline

// Owns a file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A counter descriptor used to wake a poll: signal() makes it readable, drain() clears it.
class EventFd {
 public:
  EventFd();
  int get() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }
  void signal() const;
  void drain() const;

 private:
  Fd fd_;
};

// Waits until fd is ready for events. P2P_OK, P2P_ERR_TIMEOUT, P2P_ERR_USER_BREAK or
// P2P_ERR_SOCKET. breakFd may be -1.
int waitReady(int fd, short events, Deadline deadline, int breakFd);

// Non-blocking TCP connect. P2P_OK with *out, P2P_ERR_NO_SERVER, P2P_ERR_TIMEOUT,
// P2P_ERR_USER_BREAK or P2P_ERR_SOCKET.
int connectTcp(const NetAddress& address, Deadline deadline, int breakFd, Fd* out);

// Whole-buffer send and receive on a non-blocking socket. A peer that closes during
// a receive gives P2P_ERR_PROTOCOL.
int sendAll(int fd, const void* data, std::size_t size, Deadline deadline, int breakFd);
int recvExact(int fd, void* data, std::size_t size, Deadline deadline, int breakFd);

[[nodiscard]] bool setNonBlocking(int fd);

}  // namespace p2p::detail
