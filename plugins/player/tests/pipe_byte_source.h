// Bytes a writer thread puts into a pipe, read as a stream of unknown length, as the
// record reader meets a time-line download or a cloud recording whose size no header
// tells: a read waits for the writer, the end comes when the writer closes its side,
// and only the bytes already in the pipe are ready. For the tests and the bench.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <span>
#include <thread>

#include "media/byte_source.h"

namespace playertest {

class PipeByteSource : public media::ByteSource {
 public:
  // `data` stays the caller's, alive while the source is.
  explicit PipeByteSource(std::span<const uint8_t> data) : data_(data) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writer with EPIPE
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read_ = ends[0];
    write_ = ends[1];
    writer_ = std::thread([this] {
      size_t at = 0;
      while (at < data_.size()) {
        const ssize_t put = ::write(write_, data_.data() + at, data_.size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        at += static_cast<size_t>(put);
      }
      ::close(write_);
    });
  }
  ~PipeByteSource() override {
    if (read_ >= 0) ::close(read_);
    if (writer_.joinable()) writer_.join();
  }
  PipeByteSource(const PipeByteSource&) = delete;
  PipeByteSource& operator=(const PipeByteSource&) = delete;

  size_t Read(uint8_t* out, size_t n) override {
    size_t got = 0;
    while (got < n && read_ >= 0) {
      const ssize_t piece = ::read(read_, out + got, n - got);
      if (piece < 0 && errno == EINTR) continue;
      if (piece <= 0) break;
      got += static_cast<size_t>(piece);
    }
    position_ += got;
    return got;
  }
  uint64_t Position() const override { return position_; }
  size_t ReadyBytes() override {
    int waiting = 0;
    return read_ >= 0 && ::ioctl(read_, FIONREAD, &waiting) == 0 ? static_cast<size_t>(waiting) : 0;
  }

 private:
  std::span<const uint8_t> data_;
  int read_ = -1;
  int write_ = -1;
  std::thread writer_;
  uint64_t position_ = 0;
};

}  // namespace playertest
