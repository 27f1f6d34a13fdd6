#include "private_shared_memory.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "own_namespace.h"

namespace testsupport {

std::string enterPrivateSharedMemory() {
  if (std::string error = enterOwnNamespaces(CLONE_NEWNS); !error.empty()) return error;
  // Without this a mount below a shared root would show in the machine's namespace too.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making / private: ") + std::strerror(errno);
  }
  if (::mount("corvane-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
    return std::string("tmpfs on /dev/shm: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace testsupport
