#include "crash/crash_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "crash/crash_text.h"

namespace runner::crash {
namespace {

constexpr int kMaxRecords = 2048;
constexpr int kNameCapacity = 256;

struct CrashFileRecord {
  char name[kNameCapacity];
  std::int64_t seconds;
  long nanoseconds;
};

// Static: the handler's stack is the small alternate one.
CrashFileRecord g_records[kMaxRecords];
alignas(8) char g_listing[16384];

// The layout getdents64 fills.
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool Older(const CrashFileRecord& a, const CrashFileRecord& b) {
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

}  // namespace

bool IsCrashFileName(const char* name) {
  if (!StartsWith(name, "Crash_")) return false;
  for (const char* p = name + 6; *p != '\0'; ++p) {
    if (*p == '.') return true;
  }
  return false;
}

void PruneOldCrashFiles(const char* folder) {
  const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  int count = 0;
  for (;;) {
    const long read = syscall(SYS_getdents64, dir, g_listing, sizeof g_listing);
    if (read <= 0) break;
    for (long offset = 0; offset < read;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(g_listing + offset);
      offset += entry->d_reclen;
      if (!IsCrashFileName(entry->d_name) || count >= kMaxRecords) continue;
      struct stat status {};
      if (fstatat(dir, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(status.st_mode)) continue;
      CrashFileRecord& record = g_records[count];
      if (!CopyText(record.name, sizeof record.name, entry->d_name)) continue;
      record.seconds = status.st_mtim.tv_sec;
      record.nanoseconds = status.st_mtim.tv_nsec;
      ++count;
    }
  }
  if (count > kKeptCrashFiles) {
    // Insertion sort, oldest first: no allocation, and the counts are small.
    for (int i = 1; i < count; ++i) {
      const CrashFileRecord moving = g_records[i];
      int j = i - 1;
      while (j >= 0 && Older(moving, g_records[j])) {
        g_records[j + 1] = g_records[j];
        --j;
      }
      g_records[j + 1] = moving;
    }
    for (int i = 0; i < count - kKeptCrashFiles; ++i) (void)unlinkat(dir, g_records[i].name, 0);
  }
  close(dir);
}

}  // namespace runner::crash
