/*
 * Serves exact-size reads from a P2P channel through a buffer. Read hands out buffered bytes and
 * calls Fill when they are too few; Fill polls the client until there are enough, the reader is
 * cancelled or an error comes. start_ marks the first byte not yet handed out.
 */
#include "p2p/p2p_channel_reader.h"

#include <algorithm>
#include <climits>

#include "p2p/p2p_client.h"

namespace media {

namespace {

constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

P2pChannelReader::P2pChannelReader(int64_t handle, int channel, std::function<bool()> cancelled)
    : handle_(handle), channel_(channel), cancelled_(std::move(cancelled)) {}

void P2pChannelReader::SetChannel(int channel) {
  channel_ = channel;
  buffer_.clear();
  start_ = 0;
}

void P2pChannelReader::Fill(size_t want) {
  // Bytes already handed out are dropped first, because the loop compares the whole buffer size
  // with want.
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(start_));
    start_ = 0;
  }
  error_ = 0;
  while (buffer_.size() < want) {
    if (cancelled_ && cancelled_()) return;
    uint32_t available = 0;
    p2p_client_check_buffer(handle_, channel_, nullptr, &available);
    const size_t missing = want - buffer_.size();
    // At least what is missing, more when it already waits: for 24 missing bytes, 1000 waiting
    // gives 1000, and none waiting gives 24.
    const size_t take = std::max<size_t>(missing, std::min<size_t>(available, kReadAhead));
    const size_t had = buffer_.size();
    buffer_.resize(had + take);
    int size = static_cast<int>(std::min<size_t>(take, INT_MAX));
    const int rc = p2p_client_read(handle_, channel_, buffer_.data() + had, &size, kChannelPollMs);
    buffer_.resize(had + static_cast<size_t>(std::max(size, 0)));
    // A timeout is no error: bytes that came with it are kept and cancelled_ is asked again.
    if (rc == P2P_OK || rc == P2P_ERR_TIMEOUT) continue;
    error_ = rc;
    return;
  }
}

size_t P2pChannelReader::ReadyBytes() {
  uint32_t waiting = 0;
  p2p_client_check_buffer(handle_, channel_, nullptr, &waiting);
  return buffer_.size() - start_ + waiting;
}

size_t P2pChannelReader::Read(uint8_t* out, size_t n) {
  if (buffer_.size() - start_ < n) Fill(n);
  const size_t got = std::min(n, buffer_.size() - start_);
  std::copy(buffer_.begin() + static_cast<long>(start_), buffer_.begin() + static_cast<long>(start_ + got), out);
  start_ += got;
  position_ += got;
  return got;
}

}  // namespace media
