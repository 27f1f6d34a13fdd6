/*
 * Reads bytes forward from memory, a C file or the leading part of another source, counting what
 * was consumed; the answers about length and look-ahead are worked out from that count. Read
 * advances by what it delivered, Skip advances without delivering, and Peek leaves the position
 * alone. A bounded source advances the source it wraps, so that source must not be read separately
 * while the bound is in use.
 */
#include "media/byte_source.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace media {

// Fallback that reads and discards: 10000 bytes take reads of 4096, 4096 and 1808. What was read
// before a premature end stays consumed.
bool ByteSource::Skip(uint64_t n) {
  uint8_t scratch[4096];
  while (n > 0) {
    const size_t step = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
    const size_t got = Read(scratch, step);
    n -= got;
    if (got < step) return false;
  }
  return true;
}

size_t MemoryByteSource::Read(uint8_t* out, size_t n) {
  const size_t take = std::min(n, size_ - position_);
  if (take > 0) std::memcpy(out, data_ + position_, take);
  position_ += take;
  return take;
}

bool MemoryByteSource::Skip(uint64_t n) {
  // Comparing with what is left avoids the wraparound that position_ + n could have for a huge n.
  if (n > size_ - position_) {
    position_ = size_;
    return false;
  }
  position_ += static_cast<size_t>(n);
  return true;
}

std::optional<size_t> MemoryByteSource::Peek(uint64_t skip, uint8_t* out, size_t n) {
  const size_t left = size_ - position_;
  if (skip >= left) return 0;
  const size_t take = std::min<uint64_t>(n, left - skip);
  if (take > 0) std::memcpy(out, data_ + position_ + skip, take);
  return take;
}

std::optional<size_t> BoundedByteSource::Peek(uint64_t skip, uint8_t* out, size_t n) {
  const uint64_t left = limit_ - position_;
  if (skip >= left) return 0;
  return inner_.Peek(skip, out, static_cast<size_t>(std::min<uint64_t>(n, left - skip)));
}

size_t BoundedByteSource::Read(uint8_t* out, size_t n) {
  const size_t take = static_cast<size_t>(std::min<uint64_t>(n, limit_ - position_));
  const size_t got = take > 0 ? inner_.Read(out, take) : 0;
  position_ += got;
  return got;
}

std::optional<uint64_t> BoundedByteSource::Remaining() const {
  const uint64_t left = limit_ - position_;
  const auto inner = inner_.Remaining();
  return inner ? std::min(left, *inner) : left;
}

// With 100 bytes left before the limit, 60 ready inside give 60, while 100 ready give the maximum,
// since a read can then no longer wait.
size_t BoundedByteSource::ReadyBytes() {
  const uint64_t left = limit_ - position_;
  const size_t inner = inner_.ReadyBytes();
  // The end within reach is ready too.
  return left <= inner ? std::numeric_limits<size_t>::max() : inner;
}

StdioByteSource::StdioByteSource(FILE* file) : file_(file) {
  const off_t at = ftello(file_);
  // ftello fails on a pipe, and counting then starts at 0. A file handed over midway keeps its
  // real offset, which Peek needs.
  position_ = at > 0 ? static_cast<uint64_t>(at) : 0;
  struct stat status {};
  if (fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) size_ = static_cast<uint64_t>(status.st_size);
}

std::optional<uint64_t> StdioByteSource::Remaining() const {
  if (!size_) return std::nullopt;
  // Asked afresh once the reading moved on: a recording may still be growing.
  if (statAt_ != position_) {
    struct stat status {};
    if (fstat(fileno(file_), &status) == 0) size_ = static_cast<uint64_t>(status.st_size);
    statAt_ = position_;
  }
  // The min keeps the subtraction from wrapping if the file is now shorter than the position.
  return *size_ - std::min(*size_, position_);
}

std::optional<size_t> StdioByteSource::Peek(uint64_t skip, uint8_t* out, size_t n) {
  if (!size_) return std::nullopt;  // not a regular file
  // pread moves neither the descriptor nor the stdio buffer. The offset comes from position_
  // because buffering lets the descriptor run ahead of what was consumed.
  const ssize_t got = ::pread(fileno(file_), out, n, static_cast<off_t>(position_ + skip));
  if (got < 0) return std::nullopt;
  return static_cast<size_t>(got);
}

size_t StdioByteSource::Read(uint8_t* out, size_t n) {
  const size_t got = std::fread(out, 1, n, file_);
  position_ += got;
  return got;
}

bool StdioByteSource::Skip(uint64_t n) {
  // A regular file knows its size, so a skip past its end fails here rather than
  // at the next read.
  if (size_ && n > *size_ - std::min(*size_, position_)) {
    fseeko(file_, 0, SEEK_END);
    position_ = *size_;
    return false;
  }
  if (n > static_cast<uint64_t>(INT64_MAX) || fseeko(file_, static_cast<off_t>(n), SEEK_CUR) != 0) return false;
  position_ += n;
  return true;
}

}  // namespace media
