#include "private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

std::string& lastError() {
  static std::string error = "not entered";
  return error;
}

std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

bool writeFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Root of the new user namespace is the caller outside it.
std::string mapCallerToRoot(uid_t uid, gid_t gid) {
  if (!writeFile("/proc/self/setgroups", "deny")) return failure("/proc/self/setgroups");
  if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return failure("/proc/self/uid_map");
  if (!writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return failure("/proc/self/gid_map");
  return {};
}

std::string loopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure("socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string error;
  if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
    error = failure("SIOCGIFFLAGS lo");
  } else {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) error = failure("SIOCSIFFLAGS lo");
  }
  ::close(fd);
  return error;
}

}  // namespace

void enterPrivateNetwork() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const bool root = uid == 0;
  if (::unshare(root ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    lastError() = failure(root ? "unshare(CLONE_NEWNET)" : "unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    return;
  }
  if (!root) {
    if (std::string error = mapCallerToRoot(uid, gid); !error.empty()) {
      lastError() = error;
      return;
    }
  }
  lastError() = loopbackUp();
}

const std::string& privateNetworkError() { return lastError(); }

}  // namespace testsupport
