// A file system that never answers, as a network share whose server went away does: a
// FUSE mount on a fresh folder whose device no one reads, in the process's own mount
// namespace (private_mounts.h). Every access below the folder blocks until `release`
// (or the object's end) breaks the connection; then such calls fail with ENOTCONN.
// Without root or FUSE there is none, and the object says why (the test skips).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "private_mounts.h"

namespace testsupport {

class HangingFileSystem {
 public:
  HangingFileSystem();
  ~HangingFileSystem();
  HangingFileSystem(const HangingFileSystem&) = delete;
  HangingFileSystem& operator=(const HangingFileSystem&) = delete;

  const std::string& error() const { return mount_ ? mount_->error() : error_; }
  const std::filesystem::path& path() const { return mount_ ? mount_->path() : none_; }
  // Breaks the connection: blocked and later calls fail at once.
  void release();

 private:
  int device_ = -1;
  std::string error_;
  std::filesystem::path none_;
  std::unique_ptr<OwnMount> mount_;
};

}  // namespace testsupport
