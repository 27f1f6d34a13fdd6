// A growable FIFO of bytes: append at the back, consume from the front.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace p2p::detail {

class ByteQueue {
 public:
  std::size_t size() const { return _data.size() - _head; }
  bool empty() const { return size() == 0; }
  const char* front() const { return _data.data() + _head; }

  void append(const void* bytes, std::size_t n) {
    if (n == 0) return;
    const auto* p = static_cast<const char*>(bytes);
    _data.insert(_data.end(), p, p + n);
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
    _head += n;
    if (_head == _data.size()) {
      _data.clear();
      _head = 0;
    } else if (_head > 64 * 1024 && _head * 2 > _data.size()) {
      _data.erase(_data.begin(), _data.begin() + static_cast<std::ptrdiff_t>(_head));
      _head = 0;
    }
  }

  void clear() {
    _data.clear();
    _head = 0;
  }

 private:
  std::vector<char> _data;
  std::size_t _head = 0;
};

}  // namespace p2p::detail
