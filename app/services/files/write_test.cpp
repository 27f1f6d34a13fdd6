#include "services/files/write_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "core/clock.h"

namespace services {

int64_t uniqueMicrosSinceEpoch() {
  static std::atomic<int64_t> last{0};
  int64_t candidate = core::Clock::instance().nowMsSinceEpoch() * 1000;
  int64_t previous = last.load();
  for (;;) {
    const int64_t next = candidate > previous ? candidate : previous + 1;
    if (last.compare_exchange_weak(previous, next)) return next;
  }
}

Done<FileSystemError> writeTestFile(const std::filesystem::path& folder) {
  using Result = Done<FileSystemError>;
  const std::filesystem::path file = folder / (".write_test_" + std::to_string(uniqueMicrosSinceEpoch()) + ".tmp");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Result::failure(FileSystemError::fromErrno("cannot write in the folder", folder.string()));
  const bool written = ::write(fd, "test", 4) == 4 && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  (void)::unlink(file.c_str());
  if (!written || !closed)
    return Result::failure(FileSystemError::fromErrno("cannot write in the folder", folder.string(), written ? errno : error));
  return Result::success();
}

}  // namespace services
