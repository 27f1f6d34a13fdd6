#include "cloud_api/http/cache_disk_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <system_error>

namespace cloud_api::http {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS http_cache ("
    " key TEXT NOT NULL, sub_key TEXT NOT NULL, stored_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL,"
    " status INTEGER NOT NULL, content_type TEXT NOT NULL, real_uri TEXT NOT NULL, body BLOB NOT NULL,"
    " protected INTEGER NOT NULL, PRIMARY KEY (key, sub_key))";

// Statement that finalizes itself.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
  ~Statement() { sqlite3_finalize(handle); }
  explicit operator bool() const { return handle != nullptr; }
  void text(int index, const std::string& value) {
    sqlite3_bind_text(handle, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  void blob(int index, const std::string& value) {
    sqlite3_bind_blob(handle, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  std::string column(int index) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(handle, index));
    return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(handle, index))) : std::string();
  }
};

// Creates the folder (0700) and the file (0600) before SQLite opens it.
bool preparePrivateFile(const std::filesystem::path& file, std::string* error) {
  std::error_code code;
  const auto folder = file.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, code);
    if (code) {
      if (error) *error = "cannot create " + folder.string() + ": " + code.message();
      return false;
    }
    ::chmod(folder.c_str(), 0700);
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + file.string();
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

std::map<std::string, std::weak_ptr<CacheDiskStore>>& openStores() {
  static std::map<std::string, std::weak_ptr<CacheDiskStore>> stores;
  return stores;
}

}  // namespace

std::shared_ptr<CacheDiskStore> CacheDiskStore::openShared(const std::filesystem::path& file, std::string* error) {
  const std::string name = std::filesystem::absolute(file).lexically_normal().string();
  if (auto open = openStores()[name].lock()) return open;
  if (!preparePrivateFile(name, error)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    if (error) *error = std::string("cannot open the cache database: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  std::shared_ptr<CacheDiskStore> store(new CacheDiskStore(name, db));
  sqlite3_busy_timeout(db, 2000);
  if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec("PRAGMA secure_delete=ON") || !store->exec(kSchema)) {
    if (error) *error = std::string("cannot prepare the cache database: ") + sqlite3_errmsg(db);
    return nullptr;
  }
  openStores()[name] = store;
  return store;
}

CacheDiskStore::CacheDiskStore(std::filesystem::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

CacheDiskStore::~CacheDiskStore() { sqlite3_close(db_); }

bool CacheDiskStore::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::optional<CacheDiskStore::Row> CacheDiskStore::get(const std::string& key, const std::string& subKey) {
  std::lock_guard lock(mutex_);
  Statement query(db_,
                  "SELECT stored_ms, expires_ms, status, content_type, real_uri, body, protected FROM http_cache"
                  " WHERE key = ?1 AND sub_key = ?2");
  if (!query) return std::nullopt;
  query.text(1, key);
  query.text(2, subKey);
  if (sqlite3_step(query.handle) != SQLITE_ROW) return std::nullopt;
  Row row;
  row.entry.key = key;
  row.entry.subKey = subKey;
  row.entry.storedMs = sqlite3_column_int64(query.handle, 0);
  row.entry.expiresMs = sqlite3_column_int64(query.handle, 1);
  row.entry.statusCode = sqlite3_column_int(query.handle, 2);
  row.entry.contentType = query.column(3);
  row.entry.realUri = query.column(4);
  row.entry.body = query.column(5);
  row.protectedBody = sqlite3_column_int(query.handle, 6) != 0;
  return row;
}

bool CacheDiskStore::put(const CacheEntry& entry, bool protectedBody) {
  std::lock_guard lock(mutex_);
  Statement insert(db_,
                   "INSERT OR REPLACE INTO http_cache (key, sub_key, stored_ms, expires_ms, status, content_type,"
                   " real_uri, body, protected) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!insert) return false;
  insert.text(1, entry.key);
  insert.text(2, entry.subKey);
  sqlite3_bind_int64(insert.handle, 3, entry.storedMs);
  sqlite3_bind_int64(insert.handle, 4, entry.expiresMs);
  sqlite3_bind_int(insert.handle, 5, entry.statusCode);
  insert.text(6, entry.contentType);
  insert.text(7, entry.realUri);
  insert.blob(8, entry.body);
  sqlite3_bind_int(insert.handle, 9, protectedBody ? 1 : 0);
  return sqlite3_step(insert.handle) == SQLITE_DONE;
}

bool CacheDiskStore::remove(const std::string& key, const std::string& subKey) {
  std::lock_guard lock(mutex_);
  Statement erase(db_, "DELETE FROM http_cache WHERE key = ?1 AND sub_key = ?2");
  if (!erase) return false;
  erase.text(1, key);
  erase.text(2, subKey);
  return sqlite3_step(erase.handle) == SQLITE_DONE;
}

bool CacheDiskStore::clear() {
  std::lock_guard lock(mutex_);
  // The checkpoint moves the (overwritten) pages out of the WAL file as well.
  return exec("DELETE FROM http_cache") && exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace cloud_api::http
