// The facade's rules: user-scoped device keys, ids that are not valid key parts, and
// batches.
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace stores::testing::preferences {
namespace {

constexpr const char* kDevice = "VSTC-000001-AAAAA";

class PreferencesTest : public StoreTest {};

TEST_F(PreferencesTest, ScopedKeysMoveOnFirstReadAndNeedASignedInUser) {
  const std::string plain = std::string(kDevice) + "_supportLowpower";
  const std::string scoped = "7_" + plain;
  struct Case {
    const char* name;
    std::optional<core::KvValue> plainValue, scopedValue;
    std::optional<std::string> expected;
    std::optional<core::KvValue> scopedAfter;
  };
  const Case cases[] = {
      {"an older plain value moves", core::KvValue(std::string("1")), std::nullopt, "1", core::KvValue(std::string("1"))},
      {"the user's value wins", core::KvValue(std::string("1")), core::KvValue(std::string("0")), "0",
       core::KvValue(std::string("0"))},
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      // The moved value keeps its stored type; a text read of it gives none.
      {"the stored type is kept", core::KvValue(int64_t{1}), std::nullopt, std::nullopt, core::KvValue(int64_t{1})},
  };
  signIn(7);
  DeviceManager devices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kv().clear());
    if (c.plainValue) {
      ASSERT_TRUE(kv().set(plain, *c.plainValue));
    }
    if (c.scopedValue) {
      ASSERT_TRUE(kv().set(scoped, *c.scopedValue));
    }
    EXPECT_EQ(devices.getSupportLowpower(kDevice), c.expected);
    EXPECT_FALSE(kv().contains(plain));
    EXPECT_EQ(kv().get(scoped), c.scopedAfter);
  }
}

TEST_F(PreferencesTest, ScopedKeysWithNobodySignedIn) {
  DeviceManager devices;
  const std::string plain = std::string(kDevice) + "_supportSimCard";
  ASSERT_TRUE(kv().set(plain, "1"));
  EXPECT_EQ(devices.getSupportSimCard(kDevice), std::nullopt);
  EXPECT_TRUE(kv().contains(plain));  // left for the user who signs in
  EXPECT_FALSE(devices.saveSupportSimCard(kDevice, "0"));
  EXPECT_FALSE(devices.getDeviceRole(kDevice));  // even a key with a default
  EXPECT_EQ(kv().keys().size(), 1u);

  signIn(8);
  ASSERT_TRUE(devices.saveSupportSimCard(kDevice, "0"));
  EXPECT_EQ(kv().getString("8_" + plain), "0");
  EXPECT_FALSE(kv().contains(plain));  // the user's own value won
  EXPECT_EQ(devices.getDeviceRole(kDevice), "0");
  signOut();
  signIn(9);
  EXPECT_EQ(devices.getSupportSimCard(kDevice), std::nullopt);  // another user's value is not shared
}

TEST_F(PreferencesTest, IdsThatAreNotValidKeyPartsAreNeitherStoredNorRead) {
  DeviceManager devices;
  for (const std::string& id : std::vector<std::string>{"", "../user", "a\nb", "x/y"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(devices.setDeviceName(id, "name"));
    EXPECT_FALSE(devices.getDeviceName(id));
    EXPECT_EQ(devices.getNvrChns(id), 10);  // the default
  }
  EXPECT_TRUE(kv().keys().empty());
}

TEST_F(PreferencesTest, ABatchWritesOnceAtTheEndAndReadsItsOwnWrites) {
  DeviceManager devices;
  {
    auto outer = devices.batch();
    ASSERT_TRUE(devices.setDeviceName(kDevice, "garden"));
    {
      DeviceManager::Batch inner(prefs());
      ASSERT_TRUE(devices.setTopDeviceFlag(kDevice, true));
      EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(devices.getDeviceName(kDevice), "garden");
    EXPECT_EQ(devices.getTopDeviceFlag(kDevice), true);
    // Nothing on disk yet: a second connection sees no rows.
    EXPECT_TRUE(core::KvStore::open(storeFile().string())->keys().empty());
    ASSERT_TRUE(devices.setTopDeviceFlag(kDevice, std::nullopt));
    EXPECT_TRUE(outer.commit());
  }
  reopen();
  EXPECT_EQ(kv().keys(), std::vector<std::string>{std::string(kDevice) + "_device_name"});
}

TEST_F(PreferencesTest, AFailedBatchStoresNothing) {
  DeviceManager devices;
  Preferences::Batch batch(prefs());
  EXPECT_TRUE(devices.setDeviceName(kDevice, "kept only if all are"));
  (void)devices.setDeviceSort("1", std::vector<std::string>{"\xff"});  // not UTF-8: cannot be stored
  EXPECT_FALSE(batch.commit());
  EXPECT_TRUE(kv().keys().empty());
  EXPECT_FALSE(devices.getDeviceName(kDevice));
}

}  // namespace
}  // namespace stores::testing::preferences
