// FFmpeg I/O contexts over our own byte access, so that no FFmpeg protocol ever
// opens a name: reading a media file's bytes (local file or download), and writing
// a file descriptor the caller opened.
#pragma once

#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
}

namespace media {

class MediaBytes;

class AvioReader {
 public:
  explicit AvioReader(MediaBytes& bytes);
  ~AvioReader();
  AvioReader(const AvioReader&) = delete;
  AvioReader& operator=(const AvioReader&) = delete;
  // Null when FFmpeg could not allocate it.
  AVIOContext* context() const { return context_; }
  uint64_t position() const { return position_; }

 private:
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  MediaBytes& bytes_;
  uint64_t position_ = 0;
  AVIOContext* context_ = nullptr;
};

class AvioFileWriter {
 public:
  // Takes over `fd` (closed with the writer).
  explicit AvioFileWriter(int fd);
  ~AvioFileWriter();
  AvioFileWriter(const AvioFileWriter&) = delete;
  AvioFileWriter& operator=(const AvioFileWriter&) = delete;
  AVIOContext* context() const { return context_; }
  // Flushes FFmpeg's buffer and closes the file; false when a write failed.
  [[nodiscard]] bool Close();

 private:
  static int WritePacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  int fd_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  bool failed_ = false;
  AVIOContext* context_ = nullptr;
};

}  // namespace media
