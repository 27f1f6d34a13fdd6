/*
 * Enters a mount namespace during static initialization and keeps the outcome as one error string,
 * which each OwnMount checks before it makes its folder and mounts on it.
 */
#include "private_mounts.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace private_mounts {

std::string enterOwnMountNamespace() {
  if (::geteuid() != 0) return "a mount namespace of the test's own needs root";
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  // Without this a mount below a shared root would show in the machine's namespace too.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making / private: ") + std::strerror(errno);
  return {};
}

// The comma drops the returned reference; the initializer exists only to make the call before
// main.
[[maybe_unused]] const bool kOwnMountNamespaceEntered = (ownMountNamespaceError(), true);

}  // namespace private_mounts

const std::string& ownMountNamespaceError() {
  // The function-local static runs the entry once, whichever caller comes first, and later callers
  // get the same result.
  static const std::string error = private_mounts::enterOwnMountNamespace();
  return error;
}

OwnMount::OwnMount(const char* prefix, const char* type, const std::string& options) {
  error_ = ownMountNamespaceError();
  if (!error_.empty()) return;
  const char* temporary = ::getenv("TMPDIR");
  std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  // Set before the mount is tried, so the destructor removes the folder even when mounting fails.
  path_ = pattern;
  if (::mount((std::string("corvane-test-") + prefix).c_str(), path_.c_str(), type, MS_NOSUID | MS_NODEV,
              options.c_str()) != 0) {
    error_ = std::string(type) + " on " + path_.string() + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

OwnMount::~OwnMount() {
  // Detaching comes first because rmdir fails on a mount point; MNT_DETACH works even while files
  // there are still open.
  if (mounted_) (void)::umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) (void)::rmdir(path_.c_str());
}

}  // namespace testsupport
