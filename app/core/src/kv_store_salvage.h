// Reading what can still be read out of a damaged key-value store file, and moving
// the damaged file aside. Internal to KvStore.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDateTime;

namespace core::kv_salvage {

// True for the SQLite result codes (extended or primary) that mean the file is
// damaged: "database disk image is malformed" and "file is not a database".
bool isDamage(int resultCode);

struct ValueFree {
  void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};

// One row of the kv table as it was stored: its value keeps its SQLite type.
struct RawRow {
  std::string key;
  int type = 0;
  std::unique_ptr<sqlite3_value, ValueFree> value;
};

struct Salvage {
  std::vector<RawRow> rows;
  bool complete = false;  // the table was read to its end without an error
};

// The rows of the file's kv table that can be read: in rowid order up to the first
// damaged page, then from the far end back to the next one. The file is opened
// read-only and not changed.
Salvage readRows(const std::string& path);

// Renames the file (and its write-ahead log) to "<path>.damaged-<yyyyMMdd-HHmmss>"
// beside it, with "-2", "-3", ... when that name is taken, and removes its
// shared-memory index. The new name, or none with `error` set.
std::optional<std::string> moveAside(const std::string& path, const QDateTime& now, std::string* error);

}  // namespace core::kv_salvage
