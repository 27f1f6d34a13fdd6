// Captures what the process writes to standard output (file descriptor 1) while it
// lives, into an unnamed temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file_), STDOUT_FILENO);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture() { finish(); }

  // Everything written since the start; capturing goes on.
  std::string text() const {
    if (file_ == nullptr) return text_;
    std::fflush(stdout);
    std::string out;
    char buffer[4096];
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, offset);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
      offset += n;
    }
    return out;
  }

  // Stops capturing and returns everything written since the start.
  std::string finish() {
    if (file_ == nullptr) return text_;
    text_ = text();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  int saved_ = -1;
  std::FILE* file_ = nullptr;
  std::string text_;
};
