#include "basedeps/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace basedeps {

std::string CheckOwnedFolder(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return path + " cannot be read: " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
  if (info.st_uid != uid) return path + " belongs to user " + std::to_string(info.st_uid);
  if ((info.st_mode & 07777) != 0700) return path + " is open to other users";
  return {};
}

std::string CheckPrivateFolder(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    ::chmod(path.c_str(), 0700);  // whatever the umask left
  } else if (errno != EEXIST) {
    return path + " cannot be made: " + std::strerror(errno);
  }
  return CheckOwnedFolder(path, uid);
}

RuntimeFolderChoice RuntimeFolder() {
  // $XDG_RUNTIME_DIR is trusted as the fallback is: this user's own folder, mode 0700.
  // Another one (set by someone else, or opened up) is passed over for the fallback.
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && *xdg != '\0' && CheckOwnedFolder(xdg, ::getuid()).empty()) return {xdg, {}};
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  const std::string fallback = (temporary / ("corvane-" + std::to_string(::getuid()))).string();
  std::string refusal = CheckPrivateFolder(fallback, ::getuid());
  if (!refusal.empty()) return {{}, std::move(refusal)};
  return {fallback, {}};
}

}  // namespace basedeps
