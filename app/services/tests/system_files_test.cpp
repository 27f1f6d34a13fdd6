// The memory status from /proc/meminfo and the read-only mark of files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "services/files/windows_file_attribute_service.h"
#include "services/system/windows_memory_status.h"

namespace services {
namespace {

TEST(WindowsMemoryStatus, ReadsTotalAvailableAndLoadFromMeminfo) {
  struct Row {
    const char* what;
    const char* text;
    std::optional<WindowsMemoryStatus> expected;
  };
  // The cast comes before the shift, because 16 << 30 does not fit in a 32-bit int.
  constexpr int64_t k16GiB = int64_t(16) << 30;
  // For the first row 16777216 kB times 1024 is 17179869184 bytes, or 16 GiB; 12582912 kB is three
  // quarters of that, which leaves a load of 25 percent. The other rows give the bounds 0 and 100
  // and the inputs that yield no status.
  const Row rows[] = {
      {"16 GiB, a quarter used: bytes, not kilobytes",
       "MemTotal:       16777216 kB\nMemFree:  100 kB\nMemAvailable:   12582912 kB\n",
       WindowsMemoryStatus{k16GiB, k16GiB / 4 * 3, 25}},
      {"nothing free", "MemTotal: 1000 kB\nMemAvailable: 0 kB\n", WindowsMemoryStatus{1024000, 0, 100}},
      {"all free", "MemAvailable: 1000 kB\nMemTotal: 1000 kB\n", WindowsMemoryStatus{1024000, 1024000, 0}},
      {"no available line", "MemTotal: 8000 kB\n", std::nullopt},
      {"more available than total", "MemTotal: 10 kB\nMemAvailable: 11 kB\n", std::nullopt},
      {"a total of 0", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
      {"not numbers", "MemTotal: lots kB\nMemAvailable: some kB\n", std::nullopt},
      {"an overflowing number", "MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto status = WindowsMemoryStatus::fromProcMeminfo(row.text);
    // Fatal, because the fields below are read through both optionals, and one of them could be
    // empty.
    ASSERT_EQ(status.has_value(), row.expected.has_value()) << row.what;
    if (!status) continue;
    EXPECT_EQ(status->totalPhysicalBytes, row.expected->totalPhysicalBytes) << row.what;
    EXPECT_EQ(status->availablePhysicalBytes, row.expected->availablePhysicalBytes) << row.what;
    EXPECT_EQ(status->memoryLoadPercent, row.expected->memoryLoadPercent) << row.what;
  }
}

TEST(WindowsMemoryStatus, TheSystemsStatusIsPlausibleOnEveryCall) {
  for (int call = 0; call < 3; ++call) {
    const auto status = WindowsMemoryStatus::current();
    ASSERT_TRUE(status);
    // 64 MiB is 67108864 bytes. A total wrongly given in kB would stay at or under that number on
    // machines with up to 64 GiB.
    EXPECT_GT(status->totalPhysicalBytes, int64_t(64) << 20) << "bytes, not kilobytes or pages";
    EXPECT_LE(status->availablePhysicalBytes, status->totalPhysicalBytes);
    EXPECT_LE(status->memoryLoadPercent, 100u);
  }
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
  // sticky. If stat fails, the failure is recorded and the zeroed struct gives 0.
  return status.st_mode & 07777;
}

TEST(WindowsFileAttributes, ReadOnlyMarkReadAndCleared) {
  QTemporaryDir dir;
  const std::string readOnly = dir.filePath("录像 只读.kq").toStdString();
  const std::string writable = dir.filePath("plain.kq").toStdString();
  for (const auto& path : {readOnly, writable}) std::ofstream(path) << "data";
  // Read-only with other marks (group write, set-group-id): they stay.
  ASSERT_EQ(::chmod(readOnly.c_str(), 02464), 0);

  auto before = WindowsFileAttributeService::isReadOnly(readOnly);
  ASSERT_TRUE(before);
  // The result itself says whether the call worked; its value holds the answer.
  EXPECT_TRUE(*before.value) << "a path with non-Latin letters";
  ASSERT_TRUE(WindowsFileAttributeService::clearReadOnly(readOnly));
  // 02464 lets the owner read but not write; adding 0200 gives 02664, with group write and
  // set-group-ID untouched.
  EXPECT_EQ(modeOf(readOnly), mode_t(02664)) << "the owner's write bit added, every other bit kept";
  EXPECT_FALSE(*WindowsFileAttributeService::isReadOnly(readOnly).value);

  // Read from the file, since the mode of a new one depends on the umask.
  const mode_t plain = modeOf(writable);
  EXPECT_FALSE(*WindowsFileAttributeService::isReadOnly(writable).value);
  ASSERT_TRUE(WindowsFileAttributeService::clearReadOnly(writable)) << "nothing to clear succeeds";
  EXPECT_EQ(modeOf(writable), plain);
}

TEST(WindowsFileAttributes, AMissingPathFailsWithItsErrno) {
  const std::string missing = "/nonexistent-folder-of-the-test/file.kq";
  // Both calls must fail in the same way. Copies of the two errors go in the list, so they outlive
  // the results they are taken from.
  for (const auto& error : {WindowsFileAttributeService::isReadOnly(missing).error,
                            WindowsFileAttributeService::clearReadOnly(missing).error}) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "读取文件属性失败");
    EXPECT_EQ(error->path, missing);
    ASSERT_TRUE(error->osError);
    EXPECT_EQ(error->osError->code, ENOENT);
    EXPECT_EQ(error->osError->message, std::strerror(ENOENT));
    EXPECT_NE(error->text().find("errno = 2"), std::string::npos) << error->text();
  }
}

}  // namespace
}  // namespace services
