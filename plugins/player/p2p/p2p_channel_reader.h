// One channel of a P2P client handle as a byte source for the record reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "media/byte_source.h"

namespace media {

class P2pChannelReader : public ByteSource {
 public:
  // `cancelled` is asked between waits; a true answer ends the current read short.
  P2pChannelReader(int64_t handle, int channel, std::function<bool()> cancelled);
  // Waits until all n bytes came, the reader is cancelled or the session ends.
  size_t Read(uint8_t* out, size_t n) override;
  uint64_t Position() const override { return position_; }
  // Read ahead and waiting in the channel.
  size_t ReadyBytes() override;
  // The P2P error that ended the last short read; 0 when it was cancelled.
  int error() const { return error_; }
  // Switches to another channel; bytes read ahead from the old one are dropped.
  void SetChannel(int channel);
  int channel() const { return channel_; }

 private:
  // Waits for at least `want` bytes (fewer when cancelled or the session ends),
  // taking everything that is already there, up to the buffer's size.
  void Fill(size_t want);

  int64_t handle_;
  std::atomic<int> channel_;
  std::function<bool()> cancelled_;
  uint64_t position_ = 0;
  int error_ = 0;
  std::vector<uint8_t> buffer_;  // read ahead, not yet handed out
  size_t start_ = 0;
};

// Time a single wait of the read loop lasts, so that stop requests are seen.
inline constexpr int kChannelPollMs = 50;

}  // namespace media
