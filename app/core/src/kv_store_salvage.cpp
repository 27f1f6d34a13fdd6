#include "kv_store_salvage.h"

#include <QDateTime>
#include <filesystem>
#include <set>

namespace core::kv_salvage {

namespace {

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

struct Query {
  sqlite3_stmt* stmt = nullptr;
  ~Query() { sqlite3_finalize(stmt); }
};

// Steps `query` (rowid, key, type, value) to its end or its first error, adding the
// rows not yet seen. True when it reached the end.
bool collect(sqlite3_stmt* query, Salvage& salvage, std::set<sqlite3_int64>& seen) {
  int rc;
  while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
    const sqlite3_int64 rowid = sqlite3_column_int64(query, 0);
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
    if (!key || !seen.insert(rowid).second) continue;
    RawRow row;
    row.key.assign(key, static_cast<size_t>(sqlite3_column_bytes(query, 1)));
    row.type = sqlite3_column_int(query, 2);
    row.value.reset(sqlite3_value_dup(sqlite3_column_value(query, 3)));
    if (row.value) salvage.rows.push_back(std::move(row));
  }
  return rc == SQLITE_DONE;
}

}  // namespace

bool isDamage(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Salvage readRows(const std::string& path) {
  Salvage salvage;
  Connection connection;
  if (sqlite3_open_v2(path.c_str(), &connection.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return salvage;
  // Lets a file shorter than its header says be read up to where it ends (the
  // connection is read-only: the schema is not written).
  sqlite3_exec(connection.db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
  std::set<sqlite3_int64> seen;
  {
    Query forward;
    if (sqlite3_prepare_v2(connection.db, "SELECT rowid, key, type, value FROM kv NOT INDEXED ORDER BY rowid", -1,
                           &forward.stmt, nullptr) != SQLITE_OK) {
      return salvage;  // not even the schema can be read
    }
    salvage.complete = collect(forward.stmt, salvage, seen);
  }
  if (!salvage.complete) {
    // The rows behind the damage, read from the other end.
    Query backward;
    if (sqlite3_prepare_v2(connection.db, "SELECT rowid, key, type, value FROM kv NOT INDEXED ORDER BY rowid DESC",
                           -1, &backward.stmt, nullptr) == SQLITE_OK) {
      collect(backward.stmt, salvage, seen);
    }
  }
  return salvage;
}

std::optional<std::string> moveAside(const std::string& path, const QDateTime& now, std::string* error) {
  namespace fs = std::filesystem;
  const std::string base = path + ".damaged-" + now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    if (error) *error = "cannot move " + path + " aside: " + ec.message();
    return std::nullopt;
  }
  // A log that holds changes of the damaged file stays with it; none may meet the new
  // file of that name.
  if (fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) == 0) fs::remove(path + "-wal", ec);
  if (fs::exists(path + "-wal", ec)) {
    fs::rename(path + "-wal", target + "-wal", ec);
    if (ec) fs::remove(path + "-wal", ec);
    if (fs::exists(path + "-wal", ec)) {
      if (error) *error = "cannot move " + path + "-wal aside";
      return std::nullopt;
    }
  }
  fs::remove(path + "-shm", ec);
  return target;
}

}  // namespace core::kv_salvage
