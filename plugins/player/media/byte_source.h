// A forward-only source of bytes for the record reader: a file, a P2P channel, or
// memory (tests and fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <optional>
#include <vector>

namespace media {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; fewer only when the data ended (or the source was aborted).
  virtual size_t Read(uint8_t* out, size_t n) = 0;
  // Steps over n bytes; false when the data ended first.
  [[nodiscard]] virtual bool Skip(uint64_t n);
  // Bytes consumed from the start.
  virtual uint64_t Position() const = 0;
  // How many bytes a read takes now without waiting for more to arrive; the end of
  // the data counts as ready (files and memory: everything is).
  virtual size_t ReadyBytes() { return std::numeric_limits<size_t>::max(); }
  // How many bytes the data can still hold at most, when the source knows (a file of
  // known size, memory, a download of known length).
  virtual std::optional<uint64_t> Remaining() const { return std::nullopt; }
  // Copies up to n bytes that lie `skip` bytes past the next byte a read would take,
  // without taking anything; how many it copied (0 past the end of the data). None when
  // the source cannot look ahead (a stream); files and memory can.
  virtual std::optional<size_t> Peek(uint64_t /*skip*/, uint8_t* /*out*/, size_t /*n*/) { return std::nullopt; }
};

class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(uint8_t* out, size_t n) override;
  [[nodiscard]] bool Skip(uint64_t n) override;
  uint64_t Position() const override { return position_; }
  std::optional<uint64_t> Remaining() const override { return size_ - position_; }
  std::optional<size_t> Peek(uint64_t skip, uint8_t* out, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// The first `limit` bytes of another source: the data of a download of known size
// ends there, though the channel it comes on stays open.
class BoundedByteSource : public ByteSource {
 public:
  BoundedByteSource(ByteSource& inner, uint64_t limit) : inner_(inner), limit_(limit) {}
  size_t Read(uint8_t* out, size_t n) override;
  size_t ReadyBytes() override;
  uint64_t Position() const override { return position_; }
  std::optional<uint64_t> Remaining() const override;
  std::optional<size_t> Peek(uint64_t skip, uint8_t* out, size_t n) override;

 private:
  ByteSource& inner_;
  uint64_t limit_;
  uint64_t position_ = 0;
};

// Reads a FILE* opened by the caller (who also closes it).
class StdioByteSource : public ByteSource {
 public:
  explicit StdioByteSource(FILE* file);
  size_t Read(uint8_t* out, size_t n) override;
  [[nodiscard]] bool Skip(uint64_t n) override;
  uint64_t Position() const override { return position_; }
  std::optional<uint64_t> Remaining() const override;
  std::optional<size_t> Peek(uint64_t skip, uint8_t* out, size_t n) override;  // regular files

 private:
  FILE* file_;
  uint64_t position_ = 0;
  mutable std::optional<uint64_t> size_;  // known for regular files
  mutable uint64_t statAt_ = 0;           // the position size_ was last asked at
};

}  // namespace media
