/*
 * Cuts a socket's byte stream into packets and hands each to a callback once its last byte is in.
 * ReadAvailable and Feed are two sources for the same steps: Want says how much the current part
 * lacks, Space gives the place for it, and Took moves on from head to payload to delivery. That
 * state stays in the reader between calls, so a packet may be spread over many of them, and a
 * refused head ends reading for good.
 */
#include "ipc/packet_reader.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ipc {

namespace {

// One read's bytes; a reader that has more waiting reads again.
constexpr size_t kPacketReadChunk = 64 * 1024;
// Reads of one ReadAvailable: a busy peer leaves room for the others of a shared thread.
constexpr int kReadsPerTurn = 16;
constexpr size_t kReceiveControlBytes = CMSG_SPACE(sizeof(int) * kMaxPacketFds);

void TakeDescriptors(msghdr& message, std::vector<UniqueFd>& fds) {
  for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr; control = CMSG_NXTHDR(&message, control)) {
    if (control->cmsg_level != SOL_SOCKET || control->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len counts the control header too: with a 16-byte header, 24 bytes mean (24 - 16) / 4 =
    // 2 descriptors.
    const size_t count = (control->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int received = -1;
      std::memcpy(&received, CMSG_DATA(control) + i * sizeof(int), sizeof(int));
      // Owned at once, so a descriptor past the limit is closed here instead of leaking.
      UniqueFd owned(received);
      if (fds.size() < kMaxPacketFds) fds.push_back(std::move(owned));
    }
  }
}

}  // namespace

size_t PacketReader::Want() const {
  return inPayload_ ? packet_.length - packet_.payload.size() : kHeaderSize - headBytes_;
}

uint8_t* PacketReader::Space(size_t count) {
  if (!inPayload_) return head_ + headBytes_;
  std::vector<uint8_t>& payload = packet_.payload;
  const size_t held = payload.size();
  // Grown by what comes, never past the length the head gave.
  if (payload.capacity() < held + count) {
    // Doubling keeps copies few: with 128 KiB held and 64 KiB to come, 256 KiB is reserved, or the
    // packet's length if that is less.
    payload.reserve(std::min<size_t>(packet_.length, std::max(held * 2, held + count)));
  }
  payload.resize(held + count);
  return payload.data() + held;
}

// A payload's bytes are in it already (Space grew it by `count`).
bool PacketReader::Took(size_t count, std::vector<UniqueFd>& fds, const Deliver& deliver) {
  for (UniqueFd& fd : fds) {
    if (packet_.fds.size() < kMaxPacketFds) packet_.fds.push_back(std::move(fd));
  }
  fds.clear();
  if (!inPayload_) {
    headBytes_ += count;
    if (headBytes_ < kHeaderSize) return true;
    headBytes_ = 0;
    // Checked before payload space is reserved, so a refused length costs no memory.
    if (!DecodeHeader(head_, &packet_) || packet_.length > caps_.forType(packet_.type)) {
      spoiled_ = true;
      packet_ = Packet{};
      return false;
    }
    packet_.payload.clear();
    inPayload_ = true;
  }
  // With length 0 the packet is complete straight after its head.
  if (packet_.payload.size() < packet_.length) return true;
  inPayload_ = false;
  Packet whole = std::move(packet_);
  packet_ = Packet{};
  deliver(whole);
  return true;
}

bool PacketReader::Feed(std::span<const uint8_t> bytes, std::vector<UniqueFd>& fds, const Deliver& deliver) {
  if (spoiled_) return false;
  do {
    const size_t count = std::min(bytes.size(), Want());
    if (count > 0) std::memcpy(Space(count), bytes.data(), count);
    bytes = bytes.subspan(count);
    if (!Took(count, fds, deliver)) return false;
  } while (!bytes.empty());
  return true;
}

PacketReader::Status PacketReader::ReadAvailable(int fd, const Deliver& deliver, int* error) {
  if (spoiled_) {
    *error = EPROTO;
    return Status::failed;
  }
  std::vector<UniqueFd> fds;
  for (int read = 0; read < kReadsPerTurn; ++read) {
    const size_t want = std::min(Want(), kPacketReadChunk);
    const size_t held = inPayload_ ? packet_.payload.size() : 0;
    iovec io{Space(want), want};
    alignas(cmsghdr) uint8_t control[kReceiveControlBytes];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
    // Space grew the payload by all that was wanted: with 100 bytes held, 50 wanted and 20 read,
    // it is cut from 150 to 120, and on an error back to 100.
    if (inPayload_) packet_.payload.resize(held + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::more;
      *error = errno;
      return Status::failed;
    }
    TakeDescriptors(message, fds);
    // At least one byte was asked for, since a finished part is left at once, so 0 means the end
    // of the stream.
    if (n == 0) {
      *error = 0;
      return Status::ended;
    }
    if (!Took(got, fds, deliver)) {
      *error = EPROTO;
      return Status::failed;
    }
  }
  return Status::more;
}

}  // namespace ipc
