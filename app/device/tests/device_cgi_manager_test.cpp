#include "device/device_cgi_manager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/kv_store.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace device {
namespace {

class DeviceCgiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store_ = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
    ASSERT_TRUE(store_);
    preferences_.attach(store_.get());
    preferences_.setUserIdSource([this] { return user_; });
  }

  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  std::optional<int64_t> user_ = 42;
  stores::Preferences preferences_;
  stores::DeviceManager devices_{preferences_};
  DeviceCgiManager cache_{devices_};
};

TEST_F(DeviceCgiManagerTest, DefaultsWhenNeverStored) {
  EXPECT_EQ(cache_.getNvrChns("NVR1"), 10);
  EXPECT_FALSE(cache_.getSupportBK("CAM1"));
  EXPECT_EQ(cache_.getICType("CAM1"), std::nullopt);
  EXPECT_EQ(cache_.getSupportBabyCare("CAM1"), std::nullopt);
  EXPECT_EQ(cache_.getNvrMaxDev("NVR1"), std::nullopt);
  EXPECT_EQ(cache_.getRegionByCode("userid"), std::nullopt);

  EXPECT_TRUE(store_->set("CAM1_BK", true));
  EXPECT_TRUE(store_->set("CAM1_ICType", "BK7252"));
  EXPECT_TRUE(store_->set("userid_region", "EU"));
  EXPECT_TRUE(cache_.getSupportBK("CAM1"));
  EXPECT_EQ(cache_.getICType("CAM1"), "BK7252");
  EXPECT_EQ(cache_.getRegionByCode("userid"), "EU");
}

TEST_F(DeviceCgiManagerTest, UserScopedValuesMoveUnderTheUsersKey) {
  EXPECT_TRUE(store_->set("CAM1_supportLowpower", "1"));
  EXPECT_EQ(cache_.getSupportLowpower("CAM1"), "1");
  EXPECT_FALSE(store_->contains("CAM1_supportLowpower"));
  EXPECT_EQ(store_->getString("42_CAM1_supportLowpower"), "1");

  // Both present: the user's value wins and the plain key goes.
  EXPECT_TRUE(store_->set("CAM1_supportSimCard", "0"));
  EXPECT_TRUE(store_->set("42_CAM1_supportSimCard", "1"));
  EXPECT_EQ(cache_.getSupportSimCard("CAM1"), "1");
  EXPECT_FALSE(store_->contains("CAM1_supportSimCard"));

  // A value of another kind moves as it is.
  EXPECT_TRUE(store_->set("CAM2_supportLowpower", int64_t{1}));
  EXPECT_EQ(cache_.updateDeviceData("CAM2_supportLowpower"), "42_CAM2_supportLowpower");
  EXPECT_EQ(store_->getInt("42_CAM2_supportLowpower"), 1);
  EXPECT_EQ(cache_.getSupportLowpower("CAM2"), std::nullopt);  // not a text

  EXPECT_EQ(cache_.updateDeviceData("CAM3_supportLowpower"), "CAM3_supportLowpower");
}

TEST_F(DeviceCgiManagerTest, NobodySignedInGivesNone) {
  user_.reset();
  EXPECT_TRUE(store_->set("CAM1_supportLowpower", "1"));
  EXPECT_EQ(cache_.getSupportLowpower("CAM1"), std::nullopt);
  EXPECT_EQ(cache_.getSupportSimCard("CAM1"), std::nullopt);
  EXPECT_EQ(cache_.updateDeviceData("CAM1_supportLowpower"), std::nullopt);
  EXPECT_TRUE(store_->contains("CAM1_supportLowpower"));
}

TEST_F(DeviceCgiManagerTest, WritersKeepAndRemoveTheirKeys) {
  EXPECT_TRUE(cache_.saveServiceParam("ABCD", "127.0.0.1:5000"));
  EXPECT_EQ(store_->getString("ABCD_service_param"), "127.0.0.1:5000");
  EXPECT_EQ(cache_.getServiceParamCache("ABCD"), "127.0.0.1:5000");  // shared by every ABCD... id
  EXPECT_TRUE(cache_.saveServiceParam("ABCD", ""));
  EXPECT_EQ(cache_.getServiceParamCache("ABCD"), std::nullopt);

  EXPECT_TRUE(cache_.setNvrMaxDev("NVR1", 16));
  EXPECT_EQ(cache_.getNvrMaxDev("NVR1"), 16);
  EXPECT_TRUE(cache_.setNvrMaxDev("NVR1", std::nullopt));
  EXPECT_EQ(cache_.getNvrMaxDev("NVR1"), std::nullopt);

  EXPECT_TRUE(cache_.setNvrChns("NVR1", 4));
  EXPECT_EQ(cache_.getNvrChns("NVR1"), 4);
  EXPECT_TRUE(cache_.setSupportMqttBind("CAM1"));
  EXPECT_EQ(store_->getInt("CAM1_support_mqtt_add_bind2"), 1);
  EXPECT_TRUE(cache_.saveP2PDeviceid("CAM1", R"({"did":"TLMK1"})"));
  EXPECT_EQ(cache_.getP2PDeviceid("CAM1"), R"({"did":"TLMK1"})");
}

// The cache is a view of the device store: one set of keys, the store's batches and
// its rule for ids that become key parts.
TEST_F(DeviceCgiManagerTest, ValuesAreTheDeviceStoresOwn) {
  ASSERT_TRUE(devices_.setICType("CAM1", "BK7252"));
  ASSERT_TRUE(devices_.setSupportLowpower("CAM1", "1"));
  EXPECT_EQ(cache_.getICType("CAM1"), "BK7252");
  EXPECT_EQ(cache_.getSupportLowpower("CAM1"), "1");
  ASSERT_TRUE(cache_.setNvrChns("NVR1", 8));
  EXPECT_EQ(devices_.getNvrChns("NVR1"), 8);

  {
    auto batch = devices_.batch();
    ASSERT_TRUE(cache_.setNvrMaxDev("NVR1", 32));
    ASSERT_TRUE(cache_.saveServiceParam("ABCD", "param"));
    EXPECT_EQ(cache_.getNvrMaxDev("NVR1"), 32);
    EXPECT_FALSE(store_->contains("NVR1_nvr_maxdev"));  // held until the batch commits
    ASSERT_TRUE(batch.commit());
  }
  EXPECT_EQ(store_->getInt("NVR1_nvr_maxdev"), 32);
  EXPECT_EQ(store_->getString("ABCD_service_param"), "param");

  for (const std::string& id : std::vector<std::string>{"", "..", "a/b", "a\nb"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(cache_.setNvrChns(id, 4));
    EXPECT_FALSE(cache_.saveP2PDeviceid(id, "{}"));
    EXPECT_FALSE(cache_.saveServiceParam(id, "param"));
    EXPECT_EQ(cache_.getNvrChns(id), 10);
  }
  EXPECT_EQ(store_->keys().size(), 5u) << "only the values above are stored";
}

TEST_F(DeviceCgiManagerTest, DetachedCacheReadsDefaultsAndRefusesWrites) {
  preferences_.attach(nullptr);
  EXPECT_EQ(cache_.getNvrChns("NVR1"), 10);
  EXPECT_FALSE(cache_.setNvrChns("NVR1", 4));
  EXPECT_EQ(cache_.getSupportLowpower("CAM1"), std::nullopt);
}

}  // namespace
}  // namespace device
