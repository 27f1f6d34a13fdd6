#include "stdout_capture.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

StdoutCapture::StdoutCapture() {
  std::fflush(stdout);
  std::string name = (std::filesystem::temp_directory_path() / "kqlog-stdout-XXXXXX").string();
  captureFd_ = ::mkstemp(name.data());
  ::unlink(name.c_str());
  savedFd_ = ::dup(STDOUT_FILENO);
  ::dup2(captureFd_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
  std::fflush(stdout);
  ::dup2(savedFd_, STDOUT_FILENO);
  ::close(savedFd_);
  ::close(captureFd_);
}

std::string StdoutCapture::text() const {
  std::fflush(stdout);
  std::string out;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(captureFd_, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return out;
}
