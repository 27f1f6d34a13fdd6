// Little-endian writer and bounds-checked reader over one message buffer.
// Alignment is measured from the start of the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::detail {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void PutByte(uint8_t b) { out_.push_back(b); }
  void PutBytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  template <typename T>
  void Put(T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    PutBytes(raw, sizeof(T));
  }
  void PutSize(size_t size) {
    if (size < 254) {
      PutByte(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
      PutByte(254);
      Put<uint16_t>(static_cast<uint16_t>(size));
    } else {
      PutByte(255);
      Put<uint32_t>(static_cast<uint32_t>(size));
    }
  }
  void Align(size_t alignment) {
    while (out_.size() % alignment != 0) out_.push_back(0);
  }

 private:
  std::vector<uint8_t>& out_;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }

  bool GetByte(uint8_t& b) {
    if (remaining() < 1) return false;
    b = data_[pos_++];
    return true;
  }
  bool GetBytes(void* out, size_t n) {
    if (remaining() < n) return false;
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  template <typename T>
  bool Get(T& value) {
    return GetBytes(&value, sizeof(T));
  }
  bool GetSize(size_t& size) {
    uint8_t b = 0;
    if (!GetByte(b)) return false;
    if (b < 254) {
      size = b;
      return true;
    }
    if (b == 254) {
      uint16_t s = 0;
      if (!Get(s)) return false;
      size = s;
      return true;
    }
    uint32_t s = 0;
    if (!Get(s)) return false;
    size = s;
    return true;
  }
  [[nodiscard]] bool Align(size_t alignment) {
    size_t mod = pos_ % alignment;
    if (mod == 0) return true;
    size_t pad = alignment - mod;
    if (remaining() < pad) return false;
    pos_ += pad;
    return true;
  }
  // Reads `count` elements of T, checking the length before allocating.
  template <typename T>
  bool GetArray(std::vector<T>& out, size_t count) {
    if (count > remaining() / sizeof(T)) return false;
    out.resize(count);
    return GetBytes(out.data(), count * sizeof(T));
  }
  bool GetString(std::string& out, size_t length) {
    if (length > remaining()) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace engine::detail
