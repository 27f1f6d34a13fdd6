// Passwords and remembered accounts never reach the store file in the clear.
#include "core/secret_protector.h"
#include "store_fixture.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"

namespace stores::testing::secrets {
namespace {

// Also the start of the raw store keys: the tests below append "_cachepassword" or "_password" to
// it to reach a row without going through the manager.
constexpr const char* kDevice = "VSTC-000002-BBBBB";

class SecretsTest : public StoreTest {};

TEST_F(SecretsTest, PasswordsAreStoredProtectedAndReadBack) {
  DeviceManager devices;
  AccountsManager accounts;
  ASSERT_TRUE(devices.saveCachePassword(kDevice, "cache-pw-5V9q"));
  ASSERT_TRUE(devices.savePassword(kDevice, "pending-pw-7Rk2"));
  ASSERT_TRUE(devices.savePlainTextPassword(kDevice, "plain-pw-3Zx8"));
  ASSERT_TRUE(accounts.saveUser(User("Someone@Example.com", "account-pw-9Lm4", true, "156")));

  const std::string dump = sqliteDump();
  ASSERT_NE(dump.find("_cachepassword"), std::string::npos) << dump;  // the tool did read the rows
  // The dump shows live rows only; the raw bytes also cover freed pages and the log, where an old
  // value could linger.
  const std::string bytes = storeFileBytes();
  for (const char* secret : {"cache-pw-5V9q", "pending-pw-7Rk2", "plain-pw-3Zx8", "account-pw-9Lm4"}) {
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  }

  // reopen() hands over the same protector_, so the values can still be read; they now come from
  // the file and not from the first managers.
  reopen();
  DeviceManager again;
  EXPECT_EQ(again.getCachePassword(kDevice), "cache-pw-5V9q");
  EXPECT_EQ(again.getPassword(kDevice), "pending-pw-7Rk2");
  EXPECT_EQ(again.getPlainTextPassword(kDevice), "plain-pw-3Zx8");
  EXPECT_EQ(AccountsManager().getUsers().front().password, "account-pw-9Lm4");
  ASSERT_TRUE(again.removePassword(kDevice));
  EXPECT_FALSE(again.getPassword(kDevice));
}

TEST_F(SecretsTest, ALegacyPlainPasswordIsReadAndProtectedAtOnce) {
  const std::string key = std::string(kDevice) + "_cachepassword";
  ASSERT_TRUE(kv().set(key, "legacy-pw-4Hd1"));
  DeviceManager devices;
  // The read itself converts the row: the caller gets the plain text, and the same key then holds
  // the protected form.
  EXPECT_EQ(devices.getCachePassword(kDevice), "legacy-pw-4Hd1");
  EXPECT_TRUE(core::SecretProtector::isProtected(*kv().getString(key)));
  // Once the store is closed (and its log folded in), no copy of the old text is left.
  prefs().attach(nullptr);
  userManager_.attach(nullptr);
  store_.reset();
  EXPECT_EQ(storeFileBytes().find("legacy-pw-4Hd1"), std::string::npos);
}

TEST_F(SecretsTest, WithoutAProtectorNothingSecretIsStored) {
  core::SecretProtector::resetInstance();
  // With a null protector each save must fail instead of falling back to plain text; the empty key
  // list shows that no partial record is left either.
  prefs().attach(store_.get(), nullptr);
  DeviceManager devices;
  EXPECT_FALSE(devices.savePlainTextPassword(kDevice, "would-be-clear"));
  EXPECT_FALSE(AccountsManager().saveUser(User("a", "would-be-clear")));
  EXPECT_TRUE(kv().keys().empty());
}

TEST_F(SecretsTest, AValueProtectedUnderAnotherKeyReadsAsNone) {
  const auto other = core::SecretProtector::open(path("other.key"));
  ASSERT_TRUE(other);
  const std::string key = std::string(kDevice) + "_password";
  // Written past DeviceManager, so the row is well formed but made with the key in other.key, not
  // with the fixture's secret.key.
  ASSERT_TRUE(kv().set(key, *other->protect("foreign")));
  DeviceManager devices;
  EXPECT_FALSE(devices.getPassword(kDevice));
}

}  // namespace
}  // namespace stores::testing::secrets
