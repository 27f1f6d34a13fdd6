/*
 * Writes a file out of sight and gives it its name as the last step. PendingFile::create opens the
 * file, the caller writes through its descriptor or path, and place flushes it, then links or
 * renames it; the destructor closes it and removes a temporary name that was not placed.
 * copyToPlace runs that whole sequence for an existing file. Failures travel through errno, so
 * lastError has to read it before another system call changes it.
 */
#include "basedeps/file_placing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace basedeps {

namespace file_placing {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// The folder's entry is on the disk too (best effort: some file systems refuse it).
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A temporary name in `folder` no other writer of this process or another one uses.
std::filesystem::path temporaryIn(const std::filesystem::path& folder, const std::string& hint) {
  // In process 4120 the first call with hint "clip.mp4" gives ".corvane-part-4120-0-clip.mp4"; the
  // atomic counter keeps threads apart.
  static std::atomic<unsigned> counter{0};
  return folder / (std::string(kPartialFilePrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)) + "-" + hint);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is retried.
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

// O_TMPFILE is refused with these where the file system or the kernel has none.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT; }

}  // namespace file_placing

using namespace file_placing;

std::filesystem::path numberedName(const std::filesystem::path& target, int number) {
  if (number <= 0) return target;
  const std::string name = target.filename().string();
  const size_t dot = name.rfind('.');
  // A dot in first place starts a hidden name, not an extension: ".profile" and 1 give ".profile
  // (1)". Otherwise the last dot counts, so "a.tar.gz" and 1 give "a.tar (1).gz".
  const bool extension = dot != std::string::npos && dot != 0;
  const std::string stem = extension ? name.substr(0, dot) : name;
  const std::string suffix = extension ? name.substr(dot) : std::string();
  return target.parent_path() / (stem + " (" + std::to_string(number) + ")" + suffix);
}

bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // link itself fails with EEXIST when `to` exists, so this step needs no separate test.
  if (::link(from.c_str(), to.c_str()) == 0) {
    (void)::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  // lstat, not stat: a dangling symbolic link at `to` also counts as taken.
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

PendingFile::PendingFile(int fd, std::string writePath, std::filesystem::path folder, bool named)
    : fd_(fd), writePath_(std::move(writePath)), folder_(std::move(folder)), named_(named) {}

std::unique_ptr<PendingFile> PendingFile::create(const std::filesystem::path& folder, const std::string& hint,
                                                 std::error_code& error) {
  error.clear();
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  // O_EXCL must not be added: with O_TMPFILE it forbids linking the file later, which place relies
  // on.
  const int unnamed = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    const std::string path = "/proc/self/fd/" + std::to_string(unnamed);
    struct stat status {};
    // Without /proc a writer could not open it by path, nor could it be linked.
    if (::stat(path.c_str(), &status) == 0) return std::unique_ptr<PendingFile>(new PendingFile(unnamed, path, where, false));
    ::close(unnamed);
  } else if (!noUnnamedFiles(errno)) {
    error = lastError();
    return nullptr;
  }
  // Reached without O_TMPFILE support or without /proc. A missing folder also gets here, through
  // ENOENT, and the open below then reports it.
  const std::filesystem::path temporary = temporaryIn(where, hint);
  const int named = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (named < 0) {
    error = lastError();
    return nullptr;
  }
  return std::unique_ptr<PendingFile>(new PendingFile(named, temporary.string(), where, true));
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  // After a rename the temporary name is gone already; a file without a name vanishes when its
  // last descriptor closes.
  if (named_ && !placed_) (void)::unlink(writePath_.c_str());
}

std::optional<std::filesystem::path> PendingFile::place(const std::filesystem::path& target, WhenTaken taken,
                                                        std::error_code& error) {
  error.clear();
  if (placed_) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  // A full disk or a failing device often shows only here.
  if (::fsync(fd_) != 0) {
    error = lastError();
    return std::nullopt;
  }
  // `fail` runs the loop once, with number 0, the target itself; nextFreeName goes on up to 9999
  // and ends with EEXIST if all those names are taken.
  const int last = taken == WhenTaken::nextFreeName ? kMaxNumberedNames : 0;
  for (int number = 0; number <= last; ++number) {
    const std::filesystem::path candidate = numberedName(target, number);
    // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file instead of linking
    // the entry itself.
    const bool linked =
        named_ ? renameNoReplace(writePath_, candidate.string())
               : ::linkat(AT_FDCWD, writePath_.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (linked) {
      placed_ = true;
      syncFolder(candidate.parent_path());
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  error = lastError();
  return std::nullopt;
}

std::optional<std::filesystem::path> copyToPlace(const std::filesystem::path& source,
                                                 const std::filesystem::path& target, WhenTaken taken,
                                                 std::error_code& error) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = lastError();
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  // The mode is applied after the data: under umask 022 the copy of a 0755 source starts as 0644
  // and gets 0755 before it is placed. Bits above 0777, such as set-user-ID, are not carried over.
  struct stat status {};
  if (::fstat(in, &status) != 0) {
    error = lastError();
    return std::nullopt;
  }
  // An early return below destroys `pending`, and the partial copy goes with it.
  auto pending = PendingFile::create(target.parent_path(), target.filename().string(), error);
  if (!pending) return std::nullopt;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = lastError();
      return std::nullopt;
    }
    if (got == 0) break;
    if (!writeAll(pending->fd(), buffer, static_cast<size_t>(got))) {
      error = lastError();
      return std::nullopt;
    }
  }
  (void)::fchmod(pending->fd(), status.st_mode & 0777);
  return pending->place(target, taken, error);
}

}  // namespace basedeps
