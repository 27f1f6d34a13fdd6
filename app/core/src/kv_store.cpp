#include "core/kv_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "kv_store_salvage.h"
#include "logging/kq_log.h"

namespace core {

namespace {

// Type codes of the "type" column. Stored on disk: never renumber.
enum class StoredType : int { Bool = 1, Int = 2, Double = 3, Text = 4, TextList = 5, IntList = 6 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value)";

// WAL with synchronous=FULL: every commit is fsync'ed to the WAL before it returns,
// so a write that returned survives a process kill and a power cut.
// secure_delete overwrites removed content so that replaced values (a legacy plain
// secret, say) do not linger in free pages.
constexpr const char* kPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "PRAGMA secure_delete=ON;";

constexpr int kBusyTimeoutMs = 2000;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string sqliteError(sqlite3* db, const std::string& what) {
  return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// A new store file gets owner-only permissions; SQLite gives its -wal and -shm
// files the mode of the database file.
bool createPrivateFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return true;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return true;
    setError(error, "cannot create " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  ::close(fd);
  return true;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// One row into a value; none for an unknown type code or an unreadable list.
std::optional<KvValue> rowValue(sqlite3_stmt* stmt) {
  switch (static_cast<StoredType>(sqlite3_column_int(stmt, 1))) {
    case StoredType::Bool:
      return KvValue(sqlite3_column_int64(stmt, 2) != 0);
    case StoredType::Int:
      return KvValue(static_cast<int64_t>(sqlite3_column_int64(stmt, 2)));
    case StoredType::Double:
      return KvValue(sqlite3_column_double(stmt, 2));
    case StoredType::Text:
      return KvValue(columnText(stmt, 2));
    case StoredType::TextList: {
      const auto json = nlohmann::json::parse(columnText(stmt, 2), nullptr, false);
      if (!json.is_array()) return std::nullopt;
      std::vector<std::string> list;
      for (const auto& item : json) {
        if (!item.is_string()) return std::nullopt;
        list.push_back(item.get<std::string>());
      }
      return KvValue(std::move(list));
    }
    case StoredType::IntList: {
      const auto json = nlohmann::json::parse(columnText(stmt, 2), nullptr, false);
      if (!json.is_array()) return std::nullopt;
      std::vector<int64_t> list;
      for (const auto& item : json) {
        if (!item.is_number_integer()) return std::nullopt;
        list.push_back(item.get<int64_t>());
      }
      return KvValue(std::move(list));
    }
  }
  return std::nullopt;
}

// Binds type and value (parameters 2 and 3). False when the value cannot be stored
// (a list whose texts are not UTF-8 cannot become JSON).
bool bindValue(sqlite3_stmt* stmt, const KvValue& value) {
  struct Binder {
    sqlite3_stmt* stmt;
    bool operator()(bool v) const {
      return bindType(StoredType::Bool) && sqlite3_bind_int64(stmt, 3, v ? 1 : 0) == SQLITE_OK;
    }
    bool operator()(int64_t v) const {
      return bindType(StoredType::Int) && sqlite3_bind_int64(stmt, 3, v) == SQLITE_OK;
    }
    bool operator()(double v) const {
      return bindType(StoredType::Double) && sqlite3_bind_double(stmt, 3, v) == SQLITE_OK;
    }
    bool operator()(const std::string& v) const { return bindType(StoredType::Text) && bindText(v); }
    bool operator()(const std::vector<std::string>& v) const {
      std::string text;
      try {
        text = nlohmann::json(v).dump();
      } catch (const nlohmann::json::exception&) {
        return false;
      }
      return bindType(StoredType::TextList) && bindText(text);
    }
    bool operator()(const std::vector<int64_t>& v) const {
      return bindType(StoredType::IntList) && bindText(nlohmann::json(v).dump());
    }
    bool bindType(StoredType type) const { return sqlite3_bind_int(stmt, 2, static_cast<int>(type)) == SQLITE_OK; }
    bool bindText(const std::string& text) const {
      return sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
  };
  return std::visit(Binder{stmt}, value);
}

bool bindKey(sqlite3_stmt* stmt, const std::string& key) {
  return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

struct KvStore::Impl {
  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  std::map<std::string, KvValue> values;
  std::string loggedWriteError;  // the failure logged last; cleared by a write that succeeds
  mutable std::mutex mutex;

  ~Impl() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    sqlite3_close_v2(db);
  }

  bool prepare(const char* sql, sqlite3_stmt** stmt, std::string* error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    setError(error, sqliteError(db, "cannot prepare statement"));
    return false;
  }

  bool load(std::string* error, bool* damaged) {
    Statement select;
    if (!prepare("SELECT key, type, value FROM kv", &select.stmt, error)) {
      *damaged = kv_salvage::isDamage(sqlite3_errcode(db));
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
      // Rows this version cannot read are left alone on disk and skipped here.
      if (auto value = rowValue(select.stmt)) values[columnText(select.stmt, 0)] = std::move(*value);
    }
    if (rc == SQLITE_DONE) return true;
    *damaged = kv_salvage::isDamage(rc);
    setError(error, sqliteError(db, "cannot read " + path));
    return false;
  }

  // The structure check of every table and index: a damaged index passes the load
  // (which reads only the table) but would fail the first write.
  bool checkStructure(std::string* error, bool* damaged) {
    Statement check;
    if (!prepare("PRAGMA quick_check(1)", &check.stmt, error)) {
      *damaged = kv_salvage::isDamage(sqlite3_errcode(db));
      return false;
    }
    const int rc = sqlite3_step(check.stmt);
    if (rc == SQLITE_ROW && columnText(check.stmt, 0) == "ok") return true;
    *damaged = rc == SQLITE_ROW || kv_salvage::isDamage(rc);
    setError(error, path + " is damaged: " + (rc == SQLITE_ROW ? columnText(check.stmt, 0) : sqlite3_errmsg(db)));
    return false;
  }

  // Copies salvaged rows into the (new, empty) table in one transaction and reads
  // them in. The number of rows kept.
  size_t restore(const std::vector<kv_salvage::RawRow>& rows) {
    Statement insert;
    if (rows.empty() || !prepare("INSERT OR IGNORE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", &insert.stmt,
                                 nullptr) ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return 0;
    }
    size_t kept = 0;
    bool stored = true;
    for (const auto& row : rows) {
      stored = bindKey(insert.stmt, row.key) && sqlite3_bind_int(insert.stmt, 2, row.type) == SQLITE_OK &&
               sqlite3_bind_value(insert.stmt, 3, row.value.get()) == SQLITE_OK && run(insert.stmt);
      if (!stored) break;
      kept += static_cast<size_t>(sqlite3_changes(db));
    }
    if (!stored || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      writeFailed("cannot store the rows read from the damaged file");
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return 0;
    }
    values.clear();
    bool damaged = false;
    load(nullptr, &damaged);
    return kept;
  }

  // Logs the SQLite error of a failed write, once for a run of failures with that
  // error, and answers false.
  bool writeFailed(const char* what) {
    std::string reason = sqliteError(db, "");
    if (reason != loggedWriteError) {
      KQLog::error(path + ": " + what + reason);
      loggedWriteError = std::move(reason);
    }
    return false;
  }
  bool writeSucceeded() {
    loggedWriteError.clear();
    return true;
  }

  // Runs one prepared statement to its end and resets it.
  bool run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  }
};

KvStore::KvStore() : impl_(std::make_unique<Impl>()) {}
KvStore::~KvStore() = default;

std::unique_ptr<KvStore> KvStore::open(const std::string& path, std::string* error) {
  bool damaged = false;
  return openFile(path, error, &damaged);
}

std::unique_ptr<KvStore> KvStore::openFile(const std::string& path, std::string* error, bool* damaged) {
  *damaged = false;
  if (!createPrivateFile(path, error)) return nullptr;
  std::unique_ptr<KvStore> store(new KvStore());
  Impl& impl = *store->impl_;
  impl.path = path;
  if (sqlite3_open_v2(path.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    setError(error, sqliteError(impl.db, "cannot open " + path));
    return nullptr;
  }
  sqlite3_extended_result_codes(impl.db, 1);
  sqlite3_busy_timeout(impl.db, kBusyTimeoutMs);
  // The first statement that reads the file tells whether it is a database at all.
  if (sqlite3_exec(impl.db, kPragmas, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(impl.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    *damaged = kv_salvage::isDamage(sqlite3_errcode(impl.db));
    setError(error, sqliteError(impl.db, path + " is not a key-value store"));
    return nullptr;
  }
  if (!impl.checkStructure(error, damaged) || !impl.load(error, damaged)) return nullptr;
  if (!impl.prepare("INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3)"
                    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                    &impl.upsert, error) ||
      !impl.prepare("DELETE FROM kv WHERE key = ?1", &impl.erase, error)) {
    return nullptr;
  }
  return store;
}

std::unique_ptr<KvStore> KvStore::openRecovering(const std::string& path, std::optional<Recovery>* recovery,
                                                  std::string* error) {
  if (recovery) recovery->reset();
  std::string reason;
  bool damaged = false;
  if (auto store = openFile(path, &reason, &damaged)) return store;
  if (!damaged) {
    setError(error, reason);
    return nullptr;
  }
  // Read what can be read before the file moves, while its log is beside it.
  const kv_salvage::Salvage salvage = kv_salvage::readRows(path);
  std::string moveError;
  const auto copy = kv_salvage::moveAside(path, Clock::instance().now(), &moveError);
  if (!copy) {
    setError(error, reason + "; " + moveError);
    return nullptr;
  }
  auto store = openFile(path, error, &damaged);
  if (!store) return nullptr;
  Recovery done{*copy, reason, 0, false};
  {
    std::lock_guard lock(store->impl_->mutex);
    done.rowsKept = store->impl_->restore(salvage.rows);
  }
  done.allRowsRead = salvage.complete && done.rowsKept == salvage.rows.size();
  KQLog::warn(path + " was damaged (" + reason + "); kept as " + done.damagedCopy + ", " +
              std::to_string(done.rowsKept) + " rows read into a new store" +
              (done.allRowsRead ? ", nothing lost" : ", the rest lost"));
  if (recovery) *recovery = std::move(done);
  return store;
}

const std::string& KvStore::path() const { return impl_->path; }

bool KvStore::contains(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.count(key) != 0;
}

std::optional<KvValue> KvStore::get(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}

namespace {
template <typename T>
std::optional<T> typed(const std::optional<KvValue>& value) {
  if (!value) return std::nullopt;
  if (const T* held = std::get_if<T>(&*value)) return *held;
  return std::nullopt;
}
}  // namespace

std::optional<bool> KvStore::getBool(const std::string& key) const { return typed<bool>(get(key)); }
std::optional<int64_t> KvStore::getInt(const std::string& key) const { return typed<int64_t>(get(key)); }
std::optional<std::string> KvStore::getString(const std::string& key) const { return typed<std::string>(get(key)); }

std::optional<double> KvStore::getDouble(const std::string& key) const {
  const auto value = get(key);
  if (auto whole = typed<int64_t>(value)) return static_cast<double>(*whole);
  return typed<double>(value);
}

std::optional<std::vector<std::string>> KvStore::getStringList(const std::string& key) const {
  return typed<std::vector<std::string>>(get(key));
}

std::optional<std::vector<int64_t>> KvStore::getIntList(const std::string& key) const {
  return typed<std::vector<int64_t>>(get(key));
}

bool KvStore::set(const std::string& key, const KvValue& value) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it != impl_->values.end() && it->second == value) return true;  // already on disk
  if (!bindKey(impl_->upsert, key) || !bindValue(impl_->upsert, value)) {
    sqlite3_reset(impl_->upsert);
    sqlite3_clear_bindings(impl_->upsert);
    return false;
  }
  if (!impl_->run(impl_->upsert)) return impl_->writeFailed("cannot write");
  impl_->values[key] = value;
  return impl_->writeSucceeded();
}

bool KvStore::remove(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->values.count(key) == 0) return true;
  if (!bindKey(impl_->erase, key) || !impl_->run(impl_->erase)) return impl_->writeFailed("cannot remove");
  impl_->values.erase(key);
  return impl_->writeSucceeded();
}

bool KvStore::clear() {
  std::lock_guard lock(impl_->mutex);
  if (sqlite3_exec(impl_->db, "DELETE FROM kv", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return impl_->writeFailed("cannot clear");
  }
  impl_->values.clear();
  return impl_->writeSucceeded();
}

bool KvStore::setMany(const std::vector<Change>& changes) {
  std::lock_guard lock(impl_->mutex);
  // The last change of each key, without those that change nothing.
  std::map<std::string, std::optional<KvValue>> effective;
  for (const auto& [key, value] : changes) effective[key] = value;
  for (auto it = effective.begin(); it != effective.end();) {
    const auto held = impl_->values.find(it->first);
    const bool same = it->second ? (held != impl_->values.end() && held->second == *it->second)
                                 : held == impl_->values.end();
    it = same ? effective.erase(it) : std::next(it);
  }
  if (effective.empty()) return true;
  if (sqlite3_exec(impl_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return impl_->writeFailed("cannot begin a transaction");
  }
  // A value that cannot be bound is refused without a disk error; a failed statement
  // is logged before the rollback replaces its error.
  const auto rollback = [this](bool diskFailed) {
    if (diskFailed) impl_->writeFailed("cannot write");
    for (sqlite3_stmt* stmt : {impl_->upsert, impl_->erase}) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
    sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  for (const auto& [key, value] : effective) {
    sqlite3_stmt* stmt = value ? impl_->upsert : impl_->erase;
    if (!bindKey(stmt, key) || (value && !bindValue(stmt, *value))) return rollback(false);
    if (!impl_->run(stmt)) return rollback(true);
  }
  if (sqlite3_exec(impl_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollback(true);
  for (auto& [key, value] : effective) {
    if (value) {
      impl_->values[key] = std::move(*value);
    } else {
      impl_->values.erase(key);
    }
  }
  return impl_->writeSucceeded();
}

std::vector<std::string> KvStore::keys(const std::string& prefix) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> result;
  for (auto it = impl_->values.lower_bound(prefix); it != impl_->values.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    result.push_back(it->first);
  }
  return result;
}

}  // namespace core
