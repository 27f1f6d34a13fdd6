#include "own_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

// A pidfd of the process with `pid` at the time of the call, closed with the object.
class PidFd {
 public:
  explicit PidFd(pid_t pid) : fd_(pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1) {}
  ~PidFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  PidFd(const PidFd&) = delete;
  PidFd& operator=(const PidFd&) = delete;
  // Sends `signal` (0: none, a check of life) to the process the pidfd holds, never to
  // a later holder of its number.
  bool signal(int number) const {
    return fd_ >= 0 && ::syscall(SYS_pidfd_send_signal, fd_, number, nullptr, 0) == 0;
  }

 private:
  const int fd_;
};

bool fileNames(const std::string& path, const std::string& marker) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return text.find(marker) != std::string::npos;
}

// The process the pidfd holds when it is the test's own. What /proc shows under the
// number is that process's only while it lives: it is checked alive after the reading.
bool holdsOwn(const PidFd& process, pid_t pid, const std::string& marker) {
  if (marker.empty() || !process.signal(0)) return false;
  const std::string folder = "/proc/" + std::to_string(pid);
  const bool named = fileNames(folder + "/environ", marker) || fileNames(folder + "/cmdline", marker);
  return named && process.signal(0);
}

}  // namespace

bool ownProcessAlive(pid_t pid, const std::string& marker) {
  const PidFd process(pid);
  return holdsOwn(process, pid, marker);
}

bool signalOwnProcess(pid_t pid, int signal, const std::string& marker) {
  const PidFd process(pid);
  return holdsOwn(process, pid, marker) && process.signal(signal);
}

}  // namespace testsupport
