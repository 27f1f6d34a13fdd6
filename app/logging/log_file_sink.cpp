#include "logging/log_file_sink.h"

#include <fcntl.h>
#include <unistd.h>

bool LogFileSink::openFile(bool append) {
  // Log files are private to the user, as the per-user application folder is.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path_.c_str(), flags, 0600);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, append ? "a" : "w");
  if (!f) {
    ::close(fd);
    return false;
  }
  file_.reset(f);
  return true;
}

bool LogFileSink::open(const std::filesystem::path& path) {
  close();
  path_ = path;
  if (!openFile(true)) return false;
  std::error_code ec;
  const auto length = std::filesystem::file_size(path_, ec);
  size_ = ec ? 0 : static_cast<int64_t>(length);
  return true;
}

void LogFileSink::writeLine(std::string_view text, int64_t countedLength) {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_.get());
  std::fputc('\n', file_.get());
  size_ += countedLength;
}

void LogFileSink::flush() {
  if (file_) std::fflush(file_.get());
}

void LogFileSink::restartIfOver(int64_t maxSize) {
  if (!file_ || size_ <= maxSize) return;
  file_.reset();
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  size_ = 0;
  (void)openFile(false);  // a sink that cannot reopen stays closed: isOpen() tells
}

void LogFileSink::close() {
  file_.reset();
  size_ = 0;
}
