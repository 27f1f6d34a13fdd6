/*
 * Enters a new network namespace, brings its loopback up, and keeps the outcome in one string that
 * privateNetworkError() hands out.
 */
#include "private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "own_namespace.h"

namespace testsupport {
namespace {

// Starts non-empty, so a process that never calls enterPrivateNetwork() reports an error instead
// of success.
std::string& lastError() {
  static std::string error = "not entered";
  return error;
}

std::string failure(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

std::string loopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure("socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string error;
  // A new namespace starts with lo down. Its flags are read first so that setting IFF_UP keeps the
  // others.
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
  lastError() = enterOwnNamespaces(CLONE_NEWNET);
  if (lastError().empty()) lastError() = loopbackUp();
}

const std::string& privateNetworkError() { return lastError(); }

}  // namespace testsupport
