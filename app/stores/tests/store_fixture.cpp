/*
 * Gives each test a store file, a protector and attached singletons, and detaches them again
 * afterwards. SetUp() opens the protector once and leaves the store to reopen(), which a test can
 * call again to read back what reached the file. sqliteDump() and storeFileBytes() look at that
 * file from outside the store classes.
 */
#include "store_fixture.h"

#include <QProcess>
#include <fstream>
#include <iterator>

#include "platform/user_manager.h"
#include "stores/label_store.h"

namespace stores::testing {

StoreTest::StoreTest()
    : clock_(QDateTime(QDate(2024, 5, 10), QTime(12, 0, 0))), scopedClock_(clock_) {}

void StoreTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  protector_ = core::SecretProtector::open(path("secret.key"));
  ASSERT_TRUE(protector_);
  reopen();
  for (const auto& block : labelBlocks()) LabelStore::of(block.block).forget();
}

void StoreTest::TearDown() {
  prefs().attach(nullptr);
  prefs().setUserIdSource(nullptr);
  for (const auto& block : labelBlocks()) LabelStore::of(block.block).forget();
}

std::filesystem::path StoreTest::path(const char* name) const {
  return std::filesystem::path(dir_.path().toStdString()) / name;
}

void StoreTest::reopen() {
  prefs().attach(nullptr);
  userManager_.attach(nullptr);
  // The old store is destroyed before its file is opened again, and after both holders of its raw
  // pointer are detached.
  store_.reset();
  std::string error;
  store_ = core::KvStore::open(storeFile().string(), &error);
  ASSERT_TRUE(store_) << error;
  prefs().attach(store_.get(), protector_);
  userManager_.attach(store_.get(), protector_);
}

void StoreTest::signIn(int64_t id) {
  ASSERT_TRUE(platform::UserManager::getInstance().login(id, "user" + std::to_string(id), "auth-key"));
}

void StoreTest::signOut() { ASSERT_TRUE(platform::UserManager::getInstance().logout()); }

std::string StoreTest::sqliteDump() const {
  QProcess sqlite;
  sqlite.start("sqlite3", {QString::fromStdString(storeFile().string()), "SELECT key, type, value FROM kv;"});
  // An empty result stands for a tool that did not start or was still running after 10 seconds, so
  // callers must check that rows came back.
  if (!sqlite.waitForFinished(10000)) return {};
  return sqlite.readAllStandardOutput().toStdString();
}

std::string StoreTest::storeFileBytes() const {
  std::string bytes;
  for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
    // A log that does not exist adds no bytes, because the stream fails to open.
    std::ifstream in(path(name), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  return bytes;
}

}  // namespace stores::testing
