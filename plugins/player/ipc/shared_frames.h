// The shared form's pictures: a set of picture buffers in one sealed shared-memory
// file (memfd) per consumer, whose descriptor goes to the consumer once, over the
// socket. Each frame is copied into a buffer the consumer is not reading; the
// consumer's texture reads it in place. Nothing of the picture crosses the socket:
// a frame is a 40-byte descriptor naming the buffer.
//
// Layout: one page of control words, then the buffers (width × height × 4 bytes
// each, rows packed). Each buffer has a state word (0 free; the writing bit while
// the producer fills it; otherwise the number of readers) and the id of the frame
// it holds. The producer claims only a free buffer that is not the newest frame;
// a reader counts itself in only while the buffer is not being written and still
// holds the frame it was told about. The file is sealed against shrinking and
// growing, so neither side can make the other's mapping fault; a consumer that
// misuses the control words only spoils its own pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ipc/unique_fd.h"

namespace ipc {

inline constexpr uint32_t kSharedFrameBuffers = 3;
inline constexpr size_t kSharedControlBytes = 4096;
// The bytes of a set of width × height pictures; 0 when too large.
size_t SharedFrameSetBytes(uint32_t width, uint32_t height);

// The producer's side.
class SharedFrameSet {
 public:
  // Null when the memory cannot be had (logged by the caller).
  static std::unique_ptr<SharedFrameSet> Create(uint32_t width, uint32_t height, uint32_t handle);
  ~SharedFrameSet();
  SharedFrameSet(const SharedFrameSet&) = delete;
  SharedFrameSet& operator=(const SharedFrameSet&) = delete;

  uint32_t handle() const { return handle_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  int fd() const { return fd_.get(); }

  // A buffer to write the next frame into; none while every other buffer is read.
  std::optional<uint32_t> Claim();
  uint8_t* Pixels(uint32_t index) const;
  // The claimed buffer now holds `frame_id` and may be read.
  void Publish(uint32_t index, uint64_t frame_id);
  // Gives a claimed buffer back unchanged.
  void Abandon(uint32_t index);

 private:
  SharedFrameSet(UniqueFd fd, uint8_t* base, size_t bytes, uint32_t width, uint32_t height, uint32_t handle);

  UniqueFd fd_;
  uint8_t* base_;
  size_t bytes_;
  uint32_t width_;
  uint32_t height_;
  uint32_t handle_;
  std::optional<uint32_t> newest_;
};

// The consumer's side: the set mapped from the descriptor it received.
class SharedFrameView : public std::enable_shared_from_this<SharedFrameView> {
 public:
  // Null (with the reason) unless the file is a sealed memory file large enough for
  // a set of width × height pictures.
  static std::shared_ptr<SharedFrameView> Open(UniqueFd fd, uint32_t width, uint32_t height, std::string* why);
  ~SharedFrameView();
  SharedFrameView(const SharedFrameView&) = delete;
  SharedFrameView& operator=(const SharedFrameView&) = delete;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // The buffer's first pixel, held for reading until the pointer goes; null while
  // the buffer is written or when it no longer holds `frame_id`.
  std::shared_ptr<const uint8_t> Pin(uint32_t index, uint64_t frame_id);

 private:
  SharedFrameView(uint8_t* base, size_t bytes, uint32_t width, uint32_t height);
  void Unpin(uint32_t index);

  uint8_t* base_;
  size_t bytes_;
  uint32_t width_;
  uint32_t height_;
};

}  // namespace ipc
