#include "core/kv_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>

namespace core {
namespace {

class KvStoreTest : public ::testing::Test {
 protected:
  std::string path(const char* name = "prefs.sqlite") const { return dir_.filePath(name).toStdString(); }
  std::unique_ptr<KvStore> open() {
    std::string error;
    auto store = KvStore::open(path(), &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  QTemporaryDir dir_;
};

TEST_F(KvStoreTest, TypedValuesRoundTripAndSurviveReopen) {
  const std::vector<std::pair<std::string, KvValue>> values = {
      {"bool", KvValue(true)},
      {"int", KvValue(int64_t{-9007199254740993})},
      {"double", KvValue(2.5)},
      {"text", KvValue(std::string("grüße \"quoted\"\nline"))},
      {"nul", KvValue(std::string("a\0b", 3))},
      {"list", KvValue(std::vector<std::string>{"x", "", "[\"y\"]"})},
      {"empty list", KvValue(std::vector<std::string>{})},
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
  EXPECT_EQ(store->getDouble("int"), -9007199254740993.0);  // an int reads as double
  EXPECT_EQ(store->getStringList("list"), (std::vector<std::string>{"x", "", "[\"y\"]"}));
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
    EXPECT_TRUE(store->remove("never-there"));
  }
  auto store = open();
  EXPECT_FALSE(store->contains("a"));
  EXPECT_TRUE(store->contains("b"));
  ASSERT_TRUE(store->clear());
  EXPECT_TRUE(open()->keys().empty());
}

TEST_F(KvStoreTest, KeysListsAPrefixInOrder) {
  auto store = open();
  for (const char* key : {"7_b", "7_a", "70_x", "8_a", "7"}) ASSERT_TRUE(store->set(key, true));
  EXPECT_EQ(store->keys("7_"), (std::vector<std::string>{"7_a", "7_b"}));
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

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("other.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  error.clear();
  EXPECT_FALSE(KvStore::open(path("other.sqlite"), &error));
  EXPECT_FALSE(error.empty());

  EXPECT_TRUE(open()->set("good", KvValue(int64_t{5})));
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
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
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KvStore::open(path());
    const bool written = store && store->set("last words", "kept");
    // Ends at once, without destructors, closing or checkpointing.
    if (written) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not write";
  EXPECT_EQ(open()->getString("last words"), "kept");
}

}  // namespace
}  // namespace core
