// A small file system of a test's own, to fill up: a tmpfs of a given size mounted on a
// fresh folder in the process's own mount namespace (private_mounts.h), seen only by
// this process and its children. Without root there is none, and the object says why
// (the test skips).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "private_mounts.h"

namespace testsupport {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(size_t bytes) : mount_("small", "tmpfs", "size=" + std::to_string(bytes) + ",mode=0755") {}

  // Empty when mounted, else why there is no file system.
  const std::string& error() const { return mount_.error(); }
  const std::filesystem::path& path() const { return mount_.path(); }

 private:
  OwnMount mount_;
};

}  // namespace testsupport
