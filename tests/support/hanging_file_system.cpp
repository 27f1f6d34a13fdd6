/*
 * Mounts a FUSE file system through a device descriptor that this object holds and leaves unread,
 * so closing that descriptor is what ends the hang.
 */
#include "hanging_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace testsupport {

HangingFileSystem::HangingFileSystem() {
  if (!ownMountNamespaceError().empty()) {
    error_ = ownMountNamespaceError();
    return;
  }
  device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device_ < 0) {
    error_ = std::string("/dev/fuse: ") + std::strerror(errno);
    return;
  }
  // The kernel holds every request until the file system's first answer, which never
  // comes.
  mount_ = std::make_unique<OwnMount>("hanging", "fuse",
                                      "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0");
}

void HangingFileSystem::release() {
  // The exchange hands the descriptor to one caller, so a second or concurrent release closes
  // nothing.
  const int device = std::atomic_ref<int>(device_).exchange(-1);
  if (device >= 0) ::close(device);
}

HangingFileSystem::~HangingFileSystem() {
  // Comes first so that calls still blocked can fail before the mount is dropped.
  release();
  mount_.reset();
}

}  // namespace testsupport
