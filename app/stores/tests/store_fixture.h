// A fresh preferences store for each test: a store file in a temporary folder, a
// protector key of its own, the facade attached to them, a fake clock, and sign-in
// through the real platform::UserManager.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "platform/scoped_user_manager.h"
#include "stores/preferences.h"

namespace stores::testing {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest();
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path path(const char* name) const;
  std::filesystem::path storeFile() const { return path("prefs.sqlite"); }
  // A new process: the store read again from its file, the facade attached anew.
  void reopen();
  // Signs the user in (UserManager keeps the record) or out.
  void signIn(int64_t id);
  void signOut();
  // The store's rows as the sqlite3 command-line tool prints them.
  std::string sqliteDump() const;
  // The bytes of the store file and its write-ahead log.
  std::string storeFileBytes() const;

  Preferences& prefs() { return Preferences::instance(); }
  core::KvStore& kv() { return *store_; }

  QTemporaryDir dir_;
  core::FakeClock clock_;
  core::ScopedClock scopedClock_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::unique_ptr<core::KvStore> store_;
  testsupport::ScopedUserManager userManager_;  // detached before the store goes
};

}  // namespace stores::testing
