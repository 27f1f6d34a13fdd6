/*
 * Writes whole packets to a stream socket within time limits, passing file descriptors along with
 * the first bytes. Both write_packet forms end in write_all, which loops over partial sends and
 * waits in poll when the socket is full. Nothing here locks the socket, and one packet may take
 * several sends, so writers that share a descriptor have to take turns.
 */
#include "ipc/socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ipc {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kControlBytes = CMSG_SPACE(sizeof(int) * kMaxPacketFds);

}  // namespace

WriteOutcome write_all(int fd, std::span<const iovec> parts, std::span<const int> fds, WriteLimits limits) {
  // More descriptors than kMaxPacketFds would overrun the control buffer below.
  if (fd < 0 || fds.size() > kMaxPacketFds) return WriteOutcome::failed;
  size_t total = 0;
  for (const iovec& part : parts) total += part.iov_len;
  // A copy, because partial sends move the pointers and lengths forward.
  std::vector<iovec> rest(parts.begin(), parts.end());
  size_t first = 0;  // first part not yet written whole
  bool begun = false;
  // Until the first byte is out, limits.start counts; after that each bit of progress grants a new
  // limits.stall. A start limit of 0 still makes one attempt.
  Clock::time_point deadline = Clock::now() + limits.start;
  size_t sent = 0;
  while (sent < total) {
    alignas(cmsghdr) uint8_t control[kControlBytes];
    msghdr message{};
    message.msg_iov = rest.data() + first;
    message.msg_iovlen = rest.size() - first;
    // Descriptors go with the first send that takes bytes. A try that ended in EAGAIN delivered
    // nothing, so they are attached again; once begun, a repeat would hand the receiver
    // duplicates.
    if (!begun && !fds.empty()) {
      message.msg_control = control;
      message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
      std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    // Not blocking here keeps the deadline in force even on a blocking socket, and a closed peer
    // gives an error instead of SIGPIPE.
    const ssize_t n = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      begun = true;
      sent += static_cast<size_t>(n);
      size_t left = static_cast<size_t>(n);
      // With parts of 40 and 100 bytes and n = 60, the first part is finished and the second goes
      // on at byte 20 with 80 left.
      while (left > 0 && first < rest.size()) {
        const size_t take = std::min(left, rest[first].iov_len);
        rest[first].iov_base = static_cast<uint8_t*>(rest[first].iov_base) + take;
        rest[first].iov_len -= take;
        left -= take;
        if (rest[first].iov_len == 0) ++first;
      }
      while (first < rest.size() && rest[first].iov_len == 0) ++first;
      deadline = Clock::now() + limits.stall;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // notStarted means no byte went out, so the stream still stands at a packet boundary. After
      // a partial write the receiver would take the next packet for the rest of this one, hence
      // failed.
      if (left.count() <= 0) return begun ? WriteOutcome::failed : WriteOutcome::notStarted;
      pollfd wait{fd, POLLOUT, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(1, left.count())));
      if (ready < 0 && errno != EINTR) return WriteOutcome::failed;
      if (ready > 0 && (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return WriteOutcome::failed;
      // A timeout or an interrupted poll also returns to the send, and the deadline decides there.
      continue;
    }
    return WriteOutcome::failed;
  }
  return WriteOutcome::written;
}

WriteOutcome write_packet(int fd, const Packet& packet, std::span<const std::span<const uint8_t>> payload,
                          std::span<const int> fds, WriteLimits limits) {
  size_t length = 0;
  for (const auto& part : payload) length += part.size();
  // Checked before anything is sent and before the length is narrowed to 32 bits for the header.
  if (fd < 0 || length > kMaxPayload) return WriteOutcome::failed;
  const auto header = EncodeHeader(packet, static_cast<uint32_t>(length));
  std::vector<iovec> parts;
  parts.reserve(payload.size() + 1);
  // iovec has no const form; sendmsg only reads from these buffers. The header array stays alive
  // because write_all returns only when it is done with it.
  parts.push_back(iovec{const_cast<uint8_t*>(header.data()), header.size()});
  for (const auto& part : payload) {
    if (!part.empty()) parts.push_back(iovec{const_cast<uint8_t*>(part.data()), part.size()});
  }
  return write_all(fd, parts, fds, limits);
}

WriteOutcome write_packet(int fd, const Packet& packet, WriteLimits limits) {
  const std::span<const uint8_t> body(packet.payload);
  std::vector<int> fds;
  // Only the numbers are borrowed: the packet still owns its descriptors afterwards, and the
  // receiver gets duplicates from the kernel.
  for (const UniqueFd& owned : packet.fds) fds.push_back(owned.get());
  return write_packet(fd, packet, std::span<const std::span<const uint8_t>>(&body, 1), fds, limits);
}

}  // namespace ipc
