// Makes SQLite writes fail as a full disk would, for tests of what the stores do when
// the disk refuses a write. install() puts a thin wrapper around SQLite's default file
// system (once per process; connections opened before it are not affected). While a
// fault is set, a write whose bytes contain the marker (every write for an empty
// marker) fails with SQLITE_FULL; reads and everything else pass through.
#pragma once

#include <string>

class SqliteWriteFault {
 public:
  // The process-wide fault, installed as SQLite's default file system on first use.
  static SqliteWriteFault& install();

  void failWritesContaining(std::string marker);
  void failAllWrites() { failWritesContaining({}); }
  void heal();
  // Writes refused since the last heal().
  int failures() const;

 private:
  SqliteWriteFault();
};

// Sets a fault for its lifetime.
class ScopedSqliteWriteFault {
 public:
  explicit ScopedSqliteWriteFault(std::string marker = {}) { SqliteWriteFault::install().failWritesContaining(std::move(marker)); }
  ~ScopedSqliteWriteFault() { SqliteWriteFault::install().heal(); }
  ScopedSqliteWriteFault(const ScopedSqliteWriteFault&) = delete;
  ScopedSqliteWriteFault& operator=(const ScopedSqliteWriteFault&) = delete;
};
