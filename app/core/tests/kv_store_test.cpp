/*
 * Exercises a typed key-value store kept in an SQLite file, from plain reads and writes to killed
 * processes and damaged files. The tests often open the same path again, since a second store
 * shows what reached the disk and not just what the first one holds in memory. Raw sqlite3 calls
 * and byte writes prepare files that the store's own interface would not produce. The recovery
 * tests follow one path: fill a store, close it, damage the file, recover, then write and open it
 * again.
 */
#include "core/kv_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <random>
#include <fstream>

#include "logging/kq_log.h"
#include "sqlite_write_fault.h"
#include "stdout_capture.h"

namespace core {
namespace {

class KvStoreTest : public ::testing::Test {
 protected:
  std::string path(const char* name = "prefs.sqlite") const { return dir_.filePath(name).toStdString(); }
  // Opens the default file of the fixture's directory. A call while another store is open gives a
  // second, independent store on the same file. A failure is recorded but null is still returned,
  // so a caller that dereferences the result at once relies on success.
  std::unique_ptr<KvStore> open() {
    std::string error;
    auto store = KvStore::open(path(), &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  QTemporaryDir dir_;
};

TEST_F(KvStoreTest, TypedValuesRoundTripAndSurviveReopen) {
  // The integer is one step beyond 2^53 in size, so a store that passed integers through a double
  // would return -9007199254740992. The text with an embedded NUL has an explicit length of 3 and
  // would come back as "a" if handled as a C string. The two empty lists must keep their different
  // element types.
  const std::vector<std::pair<std::string, KvValue>> values = {
      {"bool", KvValue(true)},
      {"int", KvValue(int64_t{-9007199254740993})},
      {"double", KvValue(2.5)},
      {"text", KvValue(std::string("grüße \"quoted\"\nline"))},
      {"nul", KvValue(std::string("a\0b", 3))},
      {"list", KvValue(std::vector<std::string>{"x", "", "[\"y\"]"})},
      {"empty list", KvValue(std::vector<std::string>{})},
      {"numbers", KvValue(std::vector<int64_t>{3, -1, int64_t{1} << 40})},
      {"no numbers", KvValue(std::vector<int64_t>{})},
  };
  {
    auto store = open();
    for (const auto& [key, value] : values) ASSERT_TRUE(store->set(key, value)) << key;
    for (const auto& [key, value] : values) EXPECT_EQ(store->get(key), value) << key;
  }
  auto store = open();
  for (const auto& [key, value] : values) EXPECT_EQ(store->get(key), value) << key;
  EXPECT_EQ(store->getBool("bool"), true);
  EXPECT_EQ(store->getInt("int"), int64_t{-9007199254740993});
  // No double can hold this integer exactly. The stored value and the literal both round to
  // -9007199254740992, so the comparison holds.
  EXPECT_EQ(store->getDouble("int"), -9007199254740993.0);  // an int reads as double
  EXPECT_EQ(store->getStringList("list"), (std::vector<std::string>{"x", "", "[\"y\"]"}));
  EXPECT_EQ(store->getIntList("numbers"), (std::vector<int64_t>{3, -1, int64_t{1} << 40}));
  EXPECT_FALSE(store->getIntList("empty list"));  // a text list is not a number list
}

TEST_F(KvStoreTest, AValueOfAnotherTypeReadsAsNone) {
  auto store = open();
  ASSERT_TRUE(store->set("k", "1"));  // a literal is text, never bool
  EXPECT_EQ(store->getString("k"), "1");
  EXPECT_FALSE(store->getBool("k"));
  EXPECT_FALSE(store->getInt("k"));
  EXPECT_FALSE(store->getDouble("k"));
  EXPECT_FALSE(store->getStringList("k"));
  ASSERT_TRUE(store->set("k", KvValue(1.5)));
  EXPECT_FALSE(store->getInt("k"));
  EXPECT_FALSE(store->getString("missing"));
}

TEST_F(KvStoreTest, NullRemovesAndClearEmpties) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("a", KvValue(int64_t{1})));
    ASSERT_TRUE(store->set("b", KvValue(int64_t{2})));
    ASSERT_TRUE(store->set("a", std::nullopt));
    EXPECT_FALSE(store->contains("a"));
    // Removing an absent key is a success, since the key is gone afterwards either way.
    EXPECT_TRUE(store->remove("never-there"));
  }
  auto store = open();
  EXPECT_FALSE(store->contains("a"));
  EXPECT_TRUE(store->contains("b"));
  ASSERT_TRUE(store->clear());
  // The first store is still open here, so this second one shows that the clear reached the file.
  EXPECT_TRUE(open()->keys().empty());
}

TEST_F(KvStoreTest, KeysListsAPrefixInOrder) {
  auto store = open();
  for (const char* key : {"7_b", "7_a", "70_x", "8_a", "7"}) ASSERT_TRUE(store->set(key, true));
  // The underscore must be matched literally. As an SQL LIKE pattern it would stand for any
  // character, and "7_" would also find "70_x".
  EXPECT_EQ(store->keys("7_"), (std::vector<std::string>{"7_a", "7_b"}));
  // The order is by bytes: '0' is 0x30 and '_' is 0x5F, so "70_x" comes before "7_a".
  EXPECT_EQ(store->keys("7"), (std::vector<std::string>{"7", "70_x", "7_a", "7_b"}));
  EXPECT_EQ(store->keys().size(), 5u);
  EXPECT_TRUE(store->keys("9").empty());
}

TEST_F(KvStoreTest, AFailedWriteLeavesTheValueUnchanged) {
  auto store = open();
  ASSERT_TRUE(store->set("list", KvValue(std::vector<std::string>{"ok"})));
  // Texts of a list must be UTF-8 to be stored as JSON.
  EXPECT_FALSE(store->set("list", KvValue(std::vector<std::string>{"\xff\xfe"})));
  EXPECT_EQ(store->getStringList("list"), std::vector<std::string>{"ok"});
  EXPECT_EQ(open()->getStringList("list"), std::vector<std::string>{"ok"});
}

TEST_F(KvStoreTest, SetManyWritesAllChangesOrNone) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("gone", KvValue(int64_t{1})));
    // The changes apply in the order given, so for the repeated key "b" the later value wins.
    ASSERT_TRUE(store->setMany({{"a", KvValue(true)},
                                {"gone", std::nullopt},
                                {"b", KvValue(std::string("first"))},
                                {"b", KvValue(std::string("second"))}}));
    EXPECT_EQ(store->getString("b"), "second");
    // One change that cannot be stored undoes the others, in memory and on disk.
    EXPECT_FALSE(store->setMany({{"a", KvValue(false)},
                                 {"c", KvValue(int64_t{3})},
                                 {"list", KvValue(std::vector<std::string>{"\xff"})}}));
    EXPECT_EQ(store->getBool("a"), true);
    EXPECT_FALSE(store->contains("c"));
    // An empty batch counts as a success, so callers need not test for one first.
    EXPECT_TRUE(store->setMany({}));
  }
  auto store = open();
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store->getString("b"), "second");
}

TEST_F(KvStoreTest, RefusesFilesThatAreNotStoresAndSkipsRowsItCannotRead) {
  std::ofstream(path("garbage.sqlite")) << "this is not a database, just some text that is long enough.....";
  std::string error;
  EXPECT_FALSE(KvStore::open(path("garbage.sqlite"), &error));
  EXPECT_FALSE(error.empty());

  // This is a valid database whose kv table has the wrong columns, so the refusal must come from
  // checking the table and not from SQLite failing to read the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("other.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  error.clear();
  EXPECT_FALSE(KvStore::open(path("other.sqlite"), &error));
  EXPECT_FALSE(error.empty());

  // The temporary store closes at the end of this statement, before the raw connection below adds
  // its rows to the same file.
  EXPECT_TRUE(open()->set("good", KvValue(int64_t{5})));
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  // Both rows fit the table but not the typed reader: one has a type number the store does not
  // accept, the other holds a JSON list that ends too early. They must be skipped without making
  // open() fail or hiding the good row.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO kv VALUES ('future', 99, 'x');"
                         "INSERT INTO kv VALUES ('broken list', 5, '[1, 2');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto store = open();
  EXPECT_EQ(store->keys(), std::vector<std::string>{"good"});
}

TEST_F(KvStoreTest, AWriteThatReturnedSurvivesAKillOfTheProcess) {
  // The write happens in a child process, because a kill is the way to end the store without
  // running any of its closing code.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KvStore::open(path());
    const bool written = store && store->set("last words", "kept");
    // Ends at once, without destructors, closing or checkpointing.
    if (written) raise(SIGKILL);
    // _exit skips the destructors. A normal return would run the fixture's copy of QTemporaryDir
    // in the child and delete the directory that the parent is about to read.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Only death by SIGKILL proves that set() had returned true. Exit status 1 means the child never
  // completed its write, and the check below would then say nothing about durability.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not write";
  EXPECT_EQ(open()->getString("last words"), "kept");
}

// ---- damaged files ----

constexpr int kRows = 300;

// Adding 1000 keeps the keys the same length, from key-1000 to key-1299 for kRows rows.
std::string rowKey(int n) { return "key-" + std::to_string(1000 + n); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opening with both in and out keeps the existing content. With out alone the stream would
// truncate the file, and the damage would be total instead of local.
void writeBytesAt(const std::string& path, int64_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the page where the index found in the schema starts, or 0 if the file cannot be opened
// or has no index. Both cleanup calls accept null, so they run whichever step failed.
int64_t indexRootPage(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  int64_t page = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &stmt, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    page = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return page;
}

// One way to damage a closed store file, with what recovery is expected to report and keep
// afterwards.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> apply;
  bool allRowsRead;   // the table itself is whole
  bool someRowsKept;  // but part of it can be read
};

TEST_F(KvStoreTest, ADamagedFileIsMovedAsideAndWhatCanBeReadIsKept) {
  const Damage damages[] = {
      {"cut in half",
       [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); },
       false, true},
      {"header overwritten", [](const std::string& path) { writeBytesAt(path, 0, std::string(100, 'x')); }, false,
       false},
      // The load reads only the table, so only the structure check finds this.
      {"index page overwritten",
       [](const std::string& path) {
         // SQLite counts pages from 1, and page 1 holds the file header and the schema. A result
         // of 0 means no index was found. The ASSERT leaves only this lambda, not the test.
         const int64_t page = indexRootPage(path);
         ASSERT_GT(page, 1);
         // Page n begins at (n - 1) * 4096, so page 3 would start at byte 8192. This relies on the
         // store using pages of 4096 bytes; with another size the write would hit something other
         // than the index.
         writeBytesAt(path, (page - 1) * 4096, std::string(4096, '\x5a'));
       },
       true, true},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string file = path((std::string(damage.name) + ".sqlite").c_str());
    {
      auto store = KvStore::open(file);
      ASSERT_TRUE(store);
      std::vector<KvStore::Change> rows;
      // 300 values of 200 bytes make about 60,000 bytes, which spread over many pages. That is why
      // a file cut in half can still give back some of its rows.
      for (int n = 0; n < kRows; ++n) rows.emplace_back(rowKey(n), KvValue(std::string(200, char('a' + n % 26))));
      ASSERT_TRUE(store->setMany(rows));
    }  // closed: the log is checkpointed into the file
    damage.apply(file);
    // Read before any store touches the damaged file, so the copy set aside can be compared byte
    // for byte.
    const std::string damagedBytes = fileBytes(file);

    std::string error;
    // A plain open() must refuse the file and leave it in place, since the recovering call below
    // works on the same path.
    EXPECT_FALSE(KvStore::open(file, &error));
    EXPECT_FALSE(error.empty());

    std::optional<KvStore::Recovery> recovery;
    auto store = KvStore::openRecovering(file, &recovery, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->reason.empty());
    EXPECT_EQ(std::filesystem::path(recovery->damagedCopy).parent_path(), std::filesystem::path(file).parent_path());
    EXPECT_TRUE(recovery->damagedCopy.starts_with(file + ".damaged-")) << recovery->damagedCopy;
    EXPECT_EQ(fileBytes(recovery->damagedCopy), damagedBytes);  // kept as it was
    EXPECT_EQ(recovery->allRowsRead, damage.allRowsRead);
    // The count in the report must match what the new store really holds, as a caller may show it
    // to the user.
    EXPECT_EQ(store->keys().size(), recovery->rowsKept);
    if (damage.allRowsRead) {
      EXPECT_EQ(recovery->rowsKept, size_t(kRows));
    }
    if (damage.someRowsKept) {
      EXPECT_GT(recovery->rowsKept, 0u);
    } else {
      EXPECT_EQ(recovery->rowsKept, 0u);
    }
    // A row that was kept must be whole. A value cut short by the damage would have fewer than 200
    // bytes.
    for (const auto& key : store->keys()) EXPECT_EQ(store->getString(key)->size(), 200u) << key;

    // The new store is sound: it takes writes and opens plainly.
    ASSERT_TRUE(store->set(rowKey(0), "new"));
    // Closes the recovered store first, so that the next open() has to take everything from the
    // file.
    store.reset();
    auto again = KvStore::open(file, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->getString(rowKey(0)), "new");
  }
}

// Damage of any shape: bytes overwritten at random places of a closed store, with a
// fixed random seed. Whatever open() makes of it, openRecovering starts with a sound
// store that takes writes.
TEST_F(KvStoreTest, RandomDamageAlwaysEndsInASoundStore) {
  // std::mt19937 gives the same sequence for the same seed on every platform, so the sizes,
  // contents and choices of the hits do not change from run to run.
  std::mt19937 rng(20261217);
  int mended = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::string file = path(("random-" + std::to_string(round) + ".sqlite").c_str());
    {
      auto store = KvStore::open(file);
      ASSERT_TRUE(store);
      std::vector<KvStore::Change> rows;
      for (int n = 0; n < 120; ++n) rows.emplace_back(rowKey(n), KvValue(std::string(100, char('a' + n % 26))));
      ASSERT_TRUE(store->setMany(rows));
    }
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    // Makes one to four hits of 1 to 64 random bytes. The offset is always below the old size, but
    // a hit near the end may run past it and lengthen the file.
    for (int hits = 1 + static_cast<int>(rng() % 4); hits > 0; --hits) {
      std::string bytes(1 + rng() % 64, '\0');
      for (char& byte : bytes) byte = static_cast<char>(rng());
      writeBytesAt(file, static_cast<int64_t>(rng() % static_cast<uint64_t>(size)), bytes);
    }
    std::optional<KvStore::Recovery> recovery;
    std::string error;
    auto store = KvStore::openRecovering(file, &recovery, &error);
    ASSERT_TRUE(store) << error;
    // Damage may fall on bytes that do not matter, in which case the file opens normally and
    // recovery stays empty. Both outcomes are accepted.
    if (recovery) ++mended;
    ASSERT_TRUE(store->set("after", "written")) << (recovery ? recovery->reason : "not damaged");
    store.reset();
    auto again = KvStore::open(file, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->getString("after"), "written");
  }
  // Without this check the test could pass with no round ever reaching the recovery path.
  EXPECT_GT(mended, 0);
}

TEST_F(KvStoreTest, RecoveringLeavesSoundFilesAndOtherFailuresAlone) {
  EXPECT_TRUE(open()->set("kept", "yes"));
  std::optional<KvStore::Recovery> recovery;
  auto store = KvStore::openRecovering(path(), &recovery);
  ASSERT_TRUE(store);
  EXPECT_FALSE(recovery);
  EXPECT_EQ(store->getString("kept"), "yes");

  // A table of another shape is not damage: refused, and the file stays.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("other.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string error;
  EXPECT_FALSE(KvStore::openRecovering(path("other.sqlite"), &recovery, &error));
  EXPECT_FALSE(recovery);
  EXPECT_FALSE(error.empty());
  // No file may have been moved aside by either call, neither for the sound store nor for the
  // refused one.
  EXPECT_EQ(QDir(dir_.path()).entryList({"*.damaged-*"}).size(), 0);
}

TEST_F(KvStoreTest, AFailedWriteLogsItsSqliteErrorOnceForARunOfFailures) {
  SqliteWriteFault::install();
  auto store = open();
  ASSERT_TRUE(store->set("a", "1"));
  KQLog::setVlog(true);
  StdoutCapture console;
  {
    // The fault lasts until the end of this block. Three different kinds of write fail in a row,
    // and together they may log the SQLite error only once.
    ScopedSqliteWriteFault full;
    EXPECT_FALSE(store->set("a", "2"));
    EXPECT_FALSE(store->setMany({{"a", KvValue(std::string("3"))}, {"b", std::nullopt}}));
    EXPECT_FALSE(store->remove("a"));
  }
  // The failed writes must not have changed the value held in memory either.
  EXPECT_EQ(store->getString("a"), "1");
  ASSERT_TRUE(store->set("a", "4"));  // a success ends the run
  {
    ScopedSqliteWriteFault full;
    EXPECT_FALSE(store->set("a", "5"));
  }
  KQLog::setVlog(false);
  const std::string text = console.finish();
  size_t lines = 0;
  for (size_t at = text.find("database or disk is full"); at != std::string::npos;
       at = text.find("database or disk is full", at + 1)) {
    ++lines;
  }
  // Four writes failed but in two runs, split by the successful write of "4": three failures give
  // the first line and the last one gives the second.
  EXPECT_EQ(lines, 2u) << text;
  EXPECT_NE(text.find(path()), std::string::npos) << text;
  EXPECT_EQ(open()->getString("a"), "4");
}

}  // namespace
}  // namespace core
