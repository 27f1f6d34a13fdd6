#include "services/files/file_moves.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace services {

Outcome<std::filesystem::path, FileSystemError> moveFile(const std::filesystem::path& source,
                                                         const std::filesystem::path& target, WhenTaken taken) {
  using Result = Outcome<std::filesystem::path, FileSystemError>;
  const int last = taken == WhenTaken::nextFreeName ? basedeps::kMaxNumberedNames : 0;
  for (int number = 0; number <= last; ++number) {
    const std::filesystem::path candidate = basedeps::numberedName(target, number);
    if (basedeps::renameNoReplace(source.string(), candidate.string())) return Result::success(candidate);
    if (errno != EEXIST) break;
  }
  if (errno != EXDEV) return Result::failure(FileSystemError::fromErrno("cannot move the file", target.string()));
  std::error_code error;
  const auto placed = basedeps::copyToPlace(source, target, taken, error);
  if (!placed)
    return Result::failure(FileSystemError::fromErrno("cannot copy the file", target.string(), error.value()));
  if (::unlink(source.c_str()) != 0)
    return Result::failure(FileSystemError::fromErrno("cannot delete the moved file", source.string()));
  return Result::success(*placed);
}

}  // namespace services
