#include "own_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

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

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the process under `folder` ended and waits to be reaped.
bool zombie(const std::string& folder) {
  const std::string stat = fileText(folder + "/stat");
  const size_t end = stat.rfind(") ");  // past the command name, which may hold ") "
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z';
}

// The process the pidfd holds when it is the test's own. What /proc shows under the
// number is that process's only while it lives: it is checked alive after the reading.
// A process in the middle of an exec shows no environment and no command line for a
// moment (a zombie for good): that is read again shortly, for up to half a second.
bool holdsOwn(const PidFd& process, pid_t pid, const std::string& marker) {
  if (marker.empty()) return false;
  const std::string folder = "/proc/" + std::to_string(pid);
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (!process.signal(0)) return false;
    const std::string environment = fileText(folder + "/environ");
    const std::string command = fileText(folder + "/cmdline");
    if (!environment.empty() || !command.empty()) {
      const bool named =
          environment.find(marker) != std::string::npos || command.find(marker) != std::string::npos;
      return named && process.signal(0);
    }
    if (zombie(folder)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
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
