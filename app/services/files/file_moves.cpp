#include "services/files/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace services {

namespace file_moves {

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes now; the close's own failure (a write the disk refused late) counts.
  bool close() {
    const int f = fd;
    fd = -1;
    return f < 0 || ::close(f) == 0;
  }
};

// Renames without replacing: renameat2's RENAME_NOREPLACE, else a hard link and the
// unlink of the old name where the file system lacks it. Sets errno on failure.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) == 0) {
    (void)::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  // No hard links either (FAT, some network file systems): test, then rename.
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool renameTo(const std::string& from, const std::string& to, ReplaceTarget replace) {
  return replace == ReplaceTarget::yes ? ::rename(from.c_str(), to.c_str()) == 0 : renameNoReplace(from, to);
}

// A name in `folder` no other copy of this process or another one uses.
std::filesystem::path temporaryIn(const std::filesystem::path& folder, const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  return folder / (std::string(kPartialFilePrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)) + "-" + target.filename().string());
}

// The folder's entry is on the disk too (best effort: some file systems refuse it).
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Writes all of `size` bytes of `buffer`; sets errno on failure.
bool writeAll(int fd, const char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, buffer, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace file_moves

using namespace file_moves;

Done<FileSystemError> copyFileOver(const std::filesystem::path& source, const std::filesystem::path& target,
                                   ReplaceTarget replace) {
  using Result = Done<FileSystemError>;
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Result::failure(FileSystemError::fromErrno("cannot open the file to copy", source.string()));
  struct stat status {};
  if (::fstat(in.fd, &status) != 0)
    return Result::failure(FileSystemError::fromErrno("cannot read the file to copy", source.string()));
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::filesystem::path temporary = temporaryIn(folder, target);
  Fd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.fd < 0) return Result::failure(FileSystemError::fromErrno("cannot create the copy", target.string()));

  const auto fail = [&](const char* what, int error) {
    out.close();
    (void)::unlink(temporary.c_str());
    return Result::failure(FileSystemError::fromErrno(what, target.string(), error));
  };
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("cannot read the file to copy", errno);
    }
    if (got == 0) break;
    if (!writeAll(out.fd, buffer, static_cast<size_t>(got))) return fail("cannot write the copy", errno);
  }
  (void)::fchmod(out.fd, status.st_mode & 0777);
  if (::fsync(out.fd) != 0) return fail("cannot write the copy", errno);
  if (!out.close()) return fail("cannot write the copy", errno);
  if (!renameTo(temporary.string(), target.string(), replace)) {
    const int error = errno;
    (void)::unlink(temporary.c_str());
    return Result::failure(FileSystemError::fromErrno("cannot put the copy in place", target.string(), error));
  }
  syncFolder(folder);
  return Result::success();
}

Done<FileSystemError> moveFile(const std::filesystem::path& source, const std::filesystem::path& target,
                               ReplaceTarget replace) {
  using Result = Done<FileSystemError>;
  if (renameTo(source.string(), target.string(), replace)) return Result::success();
  if (errno != EXDEV) return Result::failure(FileSystemError::fromErrno("cannot move the file", target.string()));
  Result copied = copyFileOver(source, target, replace);
  if (!copied) return copied;
  if (::unlink(source.c_str()) != 0)
    return Result::failure(FileSystemError::fromErrno("cannot delete the moved file", source.string()));
  return Result::success();
}

}  // namespace services
