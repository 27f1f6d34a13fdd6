#include "own_x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ends_with_parent.h"

namespace testsupport {
namespace {

// Numbers far above those that servers choosing their own start from (0 up), tried from a
// place of this process's so that cases starting together rarely try the same one.
constexpr int kFirstNumber = 200;
constexpr int kNumbers = 800;
// Xvfb takes connections within a second on an idle machine, several with every core busy.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(5);

std::string socketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }
std::string lockPath(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Whether a server listens on the display's socket file.
bool listening(int number) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath(number);
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

// The process id written in the display's lock file; 0 when there is none.
pid_t lockHolder(int number) {
  const int fd = ::open(lockPath(number).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t got = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  return got > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
}

}  // namespace

OwnXDisplay::OwnXDisplay(std::string screen) {
  const int offset = static_cast<int>(::getpid() % kNumbers);
  for (int tried = 0; tried < kNumbers; ++tried) {
    const int number = kFirstNumber + (offset + tried) % kNumbers;
    if (exists(lockPath(number)) || exists(socketPath(number))) continue;
    switch (startOn(number, screen)) {
      case Start::ready:
        name_ = ":" + std::to_string(number);
        return;
      case Start::taken:
        continue;
      case Start::failed:
        return;
    }
  }
  error_ = "no free X display number from " + std::to_string(kFirstNumber);
}

OwnXDisplay::Start OwnXDisplay::startOn(int number, const std::string& screen) {
  const std::string display = ":" + std::to_string(number);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only calls that are safe after fork in a process with threads, up to the exec.
    endWithParent(parent, SIGTERM);  // also when the test dies without its destructors
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return Start::failed;
  }
  // Xvfb ends at once when another server holds the number's lock.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        error_ = "Xvfb cannot be started (is it installed?)";
        return Start::failed;
      }
      return Start::taken;
    }
    // Listening under its own lock: a server that another process started on the same
    // number at the same moment holds neither.
    if (lockHolder(number) == pid_ && listening(number)) return Start::ready;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error_ = "Xvfb " + display + " took no connection in " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kStartTimeout).count()) + " s";
  stop();
  return Start::failed;
}

OwnXDisplay::~OwnXDisplay() { stop(); }

void OwnXDisplay::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

}  // namespace testsupport
