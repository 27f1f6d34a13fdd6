#include "device/device_cgi_manager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace device {
namespace {

class DeviceCgiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store_ = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
    ASSERT_TRUE(store_);
    cache().attach(std::make_shared<KvDevicePreferences>(*store_));
    cache().setCurrentUserSource([this] { return user_; });
  }
  void TearDown() override {
    cache().attach(nullptr);
    cache().setCurrentUserSource(nullptr);
  }
  static DeviceCgiManager& cache() { return DeviceCgiManager::getInstance(); }

  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  std::optional<int64_t> user_ = 42;
};

TEST_F(DeviceCgiManagerTest, DefaultsWhenNeverStored) {
  EXPECT_EQ(cache().getNvrChns("NVR1"), 10);
  EXPECT_FALSE(cache().getSupportBK("CAM1"));
  EXPECT_EQ(cache().getICType("CAM1"), std::nullopt);
  EXPECT_EQ(cache().getSupportBabyCare("CAM1"), std::nullopt);
  EXPECT_EQ(cache().getNvrMaxDev("NVR1"), std::nullopt);
  EXPECT_EQ(cache().getRegionByCode("userid"), std::nullopt);

  EXPECT_TRUE(store_->set("CAM1_BK", true));
  EXPECT_TRUE(store_->set("CAM1_ICType", "BK7252"));
  EXPECT_TRUE(store_->set("userid_region", "EU"));
  EXPECT_TRUE(cache().getSupportBK("CAM1"));
  EXPECT_EQ(cache().getICType("CAM1"), "BK7252");
  EXPECT_EQ(cache().getRegionByCode("userid"), "EU");
}

TEST_F(DeviceCgiManagerTest, UserScopedValuesMoveUnderTheUsersKey) {
  EXPECT_TRUE(store_->set("CAM1_supportLowpower", "1"));
  EXPECT_EQ(cache().getSupportLowpower("CAM1"), "1");
  EXPECT_FALSE(store_->contains("CAM1_supportLowpower"));
  EXPECT_EQ(store_->getString("42_CAM1_supportLowpower"), "1");

  // Both present: the user's value wins and the plain key goes.
  EXPECT_TRUE(store_->set("CAM1_supportSimCard", "0"));
  EXPECT_TRUE(store_->set("42_CAM1_supportSimCard", "1"));
  EXPECT_EQ(cache().getSupportSimCard("CAM1"), "1");
  EXPECT_FALSE(store_->contains("CAM1_supportSimCard"));

  // A value of another kind moves as it is.
  EXPECT_TRUE(store_->set("CAM2_supportLowpower", int64_t{1}));
  EXPECT_EQ(cache().updateDeviceData("CAM2_supportLowpower"), "42_CAM2_supportLowpower");
  EXPECT_EQ(store_->getInt("42_CAM2_supportLowpower"), 1);
  EXPECT_EQ(cache().getSupportLowpower("CAM2"), std::nullopt);  // not a text

  EXPECT_EQ(cache().updateDeviceData("CAM3_supportLowpower"), "CAM3_supportLowpower");
}

TEST_F(DeviceCgiManagerTest, NobodySignedInGivesNone) {
  user_.reset();
  EXPECT_TRUE(store_->set("CAM1_supportLowpower", "1"));
  EXPECT_EQ(cache().getSupportLowpower("CAM1"), std::nullopt);
  EXPECT_EQ(cache().getSupportSimCard("CAM1"), std::nullopt);
  EXPECT_TRUE(store_->contains("CAM1_supportLowpower"));
}

TEST_F(DeviceCgiManagerTest, WritersKeepAndRemoveTheirKeys) {
  EXPECT_TRUE(cache().saveServiceParam("ABCD", "127.0.0.1:5000"));
  EXPECT_EQ(cache().getServiceParamCache("ABCD"), "127.0.0.1:5000");  // shared by every ABCD... id
  EXPECT_TRUE(cache().saveServiceParam("ABCD", ""));
  EXPECT_EQ(cache().getServiceParamCache("ABCD"), std::nullopt);

  EXPECT_TRUE(cache().setNvrMaxDev("NVR1", 16));
  EXPECT_EQ(cache().getNvrMaxDev("NVR1"), 16);
  EXPECT_TRUE(cache().setNvrMaxDev("NVR1", std::nullopt));
  EXPECT_EQ(cache().getNvrMaxDev("NVR1"), std::nullopt);

  EXPECT_TRUE(cache().setNvrChns("NVR1", 4));
  EXPECT_EQ(cache().getNvrChns("NVR1"), 4);
  EXPECT_TRUE(cache().setSupportMqttBind("CAM1"));
  EXPECT_EQ(store_->getInt("CAM1_support_mqtt_add_bind2"), 1);
  EXPECT_TRUE(cache().saveP2PDeviceid("CAM1", R"({"did":"TLMK1"})"));
  EXPECT_EQ(cache().getP2PDeviceid("CAM1"), R"({"did":"TLMK1"})");
}

TEST_F(DeviceCgiManagerTest, DetachedCacheReadsDefaultsAndRefusesWrites) {
  cache().attach(nullptr);
  EXPECT_EQ(cache().getNvrChns("NVR1"), 10);
  EXPECT_FALSE(cache().setNvrChns("NVR1", 4));
  EXPECT_EQ(cache().getSupportLowpower("CAM1"), std::nullopt);
}

}  // namespace
}  // namespace device
