#include "own_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

std::string failure(const std::string& step) { return step + ": " + std::strerror(errno); }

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

}  // namespace

std::string enterOwnNamespaces(int flags) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  // Root here may be the root of a user namespace entered before: it may unshare the
  // others as it is.
  const bool root = uid == 0;
  if (::unshare(root ? flags : CLONE_NEWUSER | flags) != 0) {
    return failure(root ? "unshare" : "unshare(CLONE_NEWUSER | …)");
  }
  return root ? std::string() : mapCallerToRoot(uid, gid);
}

}  // namespace testsupport
