#include "services/files/windows_file_attribute_service.h"

#include <sys/stat.h>

namespace services {

Outcome<bool, FileSystemError> WindowsFileAttributeService::isReadOnly(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return Outcome<bool, FileSystemError>::failure(FileSystemError::fromErrno(kReadFailed, path));
  return Outcome<bool, FileSystemError>::success((status.st_mode & S_IWUSR) == 0);
}

Done<FileSystemError> WindowsFileAttributeService::clearReadOnly(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return Done<FileSystemError>::failure(FileSystemError::fromErrno(kReadFailed, path));
  if ((status.st_mode & S_IWUSR) != 0) return Done<FileSystemError>::success();
  const mode_t mode = (status.st_mode & 07777) | S_IWUSR;
  if (::chmod(path.c_str(), mode) != 0) return Done<FileSystemError>::failure(FileSystemError::fromErrno(kClearFailed, path));
  return Done<FileSystemError>::success();
}

}  // namespace services
