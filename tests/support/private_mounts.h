// A mount namespace of the test process's own, for file systems a test mounts (a small
// tmpfs to fill up, a file system that never answers). A process that links this and
// runs as root enters it before main, while it has one thread (a namespace entered
// later would be the entering thread's alone), with mounts that no longer propagate.
// Without root there is none.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Why this process has no mount namespace of its own; empty when it has one.
const std::string& ownMountNamespaceError();

// A file system mounted on a fresh folder under the process's temporary folder in that
// namespace, unmounted (lazily) and its folder removed at the end.
class OwnMount {
 public:
  OwnMount(const char* prefix, const char* type, const std::string& options);
  ~OwnMount();
  OwnMount(const OwnMount&) = delete;
  OwnMount& operator=(const OwnMount&) = delete;

  // Empty when mounted, else why there is no file system.
  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace testsupport
