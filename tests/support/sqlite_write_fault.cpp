#include "sqlite_write_fault.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

struct FaultState {
  std::mutex mutex;
  std::optional<std::string> marker;  // none: no fault
  std::atomic<int> failures{0};
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
};

FaultState& state() {
  static FaultState held;
  return held;
}

bool refuse(const void* data, int size) {
  FaultState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.marker) return false;
  if (!s.marker->empty() &&
      !memmem(data, static_cast<size_t>(size), s.marker->data(), s.marker->size())) {
    return false;
  }
  ++s.failures;
  return true;
}

// The wrapped file: our methods in front, the real file right behind.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }
const sqlite3_io_methods& io(sqlite3_file* file) { return *real(file)->pMethods; }

int xClose(sqlite3_file* f) { return io(f).xClose(real(f)); }
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return io(f).xRead(real(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (refuse(b, n)) return SQLITE_FULL;
  return io(f).xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) { return io(f).xTruncate(real(f), s); }
int xSync(sqlite3_file* f, int flags) { return io(f).xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return io(f).xFileSize(real(f), s); }
int xLock(sqlite3_file* f, int l) { return io(f).xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return io(f).xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return io(f).xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return io(f).xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) { return io(f).xShmMap(real(f), i, s, e, p); }
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return io(f).xShmLock(real(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { io(f).xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return io(f).xShmUnmap(real(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return io(f).xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return io(f).xUnfetch(real(f), o, p); }

const sqlite3_io_methods kMethods = {3,       xClose,      xRead,    xWrite,     xTruncate,
                                     xSync,   xFileSize,   xLock,    xUnlock,    xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap, xFetch,  xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* realVfs = state().real;
  auto* wrapped = reinterpret_cast<FaultFile*>(file);
  wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
  wrapped->real->pMethods = nullptr;
  const int rc = realVfs->xOpen(realVfs, name, wrapped->real, flags, outFlags);
  wrapped->base.pMethods = wrapped->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

SqliteWriteFault::SqliteWriteFault() {
  FaultState& s = state();
  s.real = sqlite3_vfs_find(nullptr);
  if (!s.real) throw std::runtime_error("SQLite has no default file system");
  s.vfs = *s.real;  // every other operation as the real one
  s.vfs.pNext = nullptr;
  s.vfs.zName = "corvane-write-fault";
  s.vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + s.real->szOsFile;
  s.vfs.xOpen = xOpen;
  if (sqlite3_vfs_register(&s.vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot install the write fault");
}

SqliteWriteFault& SqliteWriteFault::install() {
  static SqliteWriteFault fault;
  return fault;
}

void SqliteWriteFault::failWritesContaining(std::string marker) {
  std::lock_guard lock(state().mutex);
  state().marker = std::move(marker);
}

void SqliteWriteFault::heal() {
  std::lock_guard lock(state().mutex);
  state().marker.reset();
  state().failures = 0;
}

int SqliteWriteFault::failures() const { return state().failures; }
