#include "p2p/avio_adapter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "p2p/media_bytes.h"
#include "p2p/record_store.h"

namespace media {

namespace avio_adapter {

constexpr int kBufferSize = 64 * 1024;

void FreeContext(AVIOContext*& context) {
  if (context == nullptr) return;
  av_freep(&context->buffer);
  avio_context_free(&context);
}

// The new position for a seek, or -1 when it lands before the start.
int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, int whence) {
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      return offset >= 0 ? offset : -1;
    case SEEK_CUR:
      return position + offset >= 0 ? position + offset : -1;
    case SEEK_END:
      return size >= 0 && size + offset >= 0 ? size + offset : -1;
    default:
      return -1;
  }
}

}  // namespace avio_adapter

AvioReader::AvioReader(MediaBytes& bytes) : bytes_(bytes) {
  auto* buffer = static_cast<uint8_t*>(av_malloc(avio_adapter::kBufferSize));
  if (buffer == nullptr) return;
  context_ = avio_alloc_context(buffer, avio_adapter::kBufferSize, 0, this, &AvioReader::ReadPacket, nullptr,
                                &AvioReader::Seek);
  if (context_ == nullptr) av_free(buffer);
}

AvioReader::~AvioReader() { avio_adapter::FreeContext(context_); }

int AvioReader::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<AvioReader*>(opaque);
  const long got = self->bytes_.ReadAt(self->position_, buffer, static_cast<size_t>(std::max(size, 0)));
  if (got < 0) return AVERROR(EIO);
  if (got == 0) return AVERROR_EOF;
  self->position_ += static_cast<uint64_t>(got);
  return static_cast<int>(got);
}

int64_t AvioReader::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<AvioReader*>(opaque);
  const std::optional<uint64_t> size = self->bytes_.Size();
  if (whence == AVSEEK_SIZE) return size ? static_cast<int64_t>(*size) : AVERROR(ENOSYS);
  const int64_t target = avio_adapter::SeekTarget(static_cast<int64_t>(self->position_),
                                                  size ? static_cast<int64_t>(*size) : -1, offset, whence);
  if (target < 0) return AVERROR(EINVAL);
  self->position_ = static_cast<uint64_t>(target);
  return target;
}

AvioFileWriter::AvioFileWriter(int fd) : fd_(fd) {
  auto* buffer = static_cast<uint8_t*>(av_malloc(avio_adapter::kBufferSize));
  if (buffer == nullptr) return;
  context_ = avio_alloc_context(buffer, avio_adapter::kBufferSize, 1, this, nullptr, &AvioFileWriter::WritePacket,
                                &AvioFileWriter::Seek);
  if (context_ == nullptr) av_free(buffer);
}

AvioFileWriter::~AvioFileWriter() {
  avio_adapter::FreeContext(context_);
  if (fd_ >= 0) close(fd_);
}

int AvioFileWriter::WritePacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<AvioFileWriter*>(opaque);
  if (size <= 0) return 0;
  if (!PwriteAll(self->fd_, buffer, static_cast<size_t>(size), self->position_)) {
    self->failed_ = true;
    return AVERROR(EIO);
  }
  self->position_ += static_cast<uint64_t>(size);
  self->size_ = std::max(self->size_, self->position_);
  return size;
}

int64_t AvioFileWriter::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<AvioFileWriter*>(opaque);
  if (whence == AVSEEK_SIZE) return static_cast<int64_t>(self->size_);
  const int64_t target = avio_adapter::SeekTarget(static_cast<int64_t>(self->position_),
                                                  static_cast<int64_t>(self->size_), offset, whence);
  if (target < 0) return AVERROR(EINVAL);
  self->position_ = static_cast<uint64_t>(target);
  return target;
}

bool AvioFileWriter::Close() {
  if (context_ != nullptr) avio_flush(context_);
  const bool written = !failed_ && (context_ == nullptr || context_->error == 0);
  const bool closed = fd_ < 0 || close(fd_) == 0;
  fd_ = -1;
  return written && closed;
}

}  // namespace media
