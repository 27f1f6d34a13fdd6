// A growable FIFO of bytes: append at the back, consume from the front.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace p2p::detail {

class ByteQueue {
 public:
  std::size_t size() const { return data_.size() - head_; }
  bool empty() const { return size() == 0; }
  const char* front() const { return data_.data() + head_; }

  void append(const void* bytes, std::size_t n) {
    if (n == 0) return;
    const auto* p = static_cast<const char*>(bytes);
    data_.insert(data_.end(), p, p + n);
  }

  // Copies up to n bytes out and consumes them; returns how many.
  std::size_t take(void* out, std::size_t n) {
    n = std::min(n, size());
    if (n == 0) return 0;
    std::memcpy(out, front(), n);
    consume(n);
    return n;
  }

  void consume(std::size_t n) {
    head_ += n;
    if (head_ == data_.size()) {
      data_.clear();
      head_ = 0;
    } else if (head_ > 64 * 1024 && head_ * 2 > data_.size()) {
      data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  void clear() {
    data_.clear();
    head_ = 0;
  }

 private:
  std::vector<char> data_;
  std::size_t head_ = 0;
};

}  // namespace p2p::detail
