#include "store_fixture.h"
#include "stores/config_manager.h"

namespace stores::testing {
namespace {

class ConfigManagerTest : public StoreTest {
 protected:
  ConfigManager config_;
};

TEST_F(ConfigManagerTest, AppConfigDefaultsAndRoundTrip) {
  const AppConfig fresh = config_.currentConfig();
  EXPECT_FALSE(fresh.isOpenedPrivacy);
  EXPECT_FALSE(fresh.isThumbail);
  ASSERT_TRUE(config_.saveConfig({true, true}));
  EXPECT_TRUE(config_.currentConfig().isOpenedPrivacy);
  EXPECT_TRUE(config_.currentConfig().isThumbail);
  ASSERT_TRUE(kv().set("app_config", "{\"isOpenedPrivacy\": \"yes\", \"isThumbail\": true"));
  EXPECT_FALSE(config_.currentConfig().isThumbail);  // unreadable: the defaults
}

TEST_F(ConfigManagerTest, PerUserValuesLiveUnderTheUserIdAndNoneRemoves) {
  ASSERT_TRUE(config_.setCloudServiceData("42", "{\"D1\":{}}"));
  ASSERT_TRUE(config_.setUserSystemSettingUi("42", 3));
  ASSERT_TRUE(config_.setCloud4GAlways("42", true));
  ASSERT_TRUE(config_.setAdSplashDisplayFlag("42", false));
  EXPECT_EQ(kv().getString("42_cloud_service_data"), "{\"D1\":{}}");
  EXPECT_EQ(kv().getInt("42_user_system_setting_ui"), 3);
  EXPECT_EQ(kv().getBool("42_Cloud4GAlways"), true);
  EXPECT_EQ(config_.getCloudServiceData("42"), "{\"D1\":{}}");
  EXPECT_EQ(config_.getCloudServiceData("43"), std::nullopt);
  EXPECT_EQ(config_.getVisid("42"), "");

  ASSERT_TRUE(config_.setCloudServiceData("42", std::nullopt));
  ASSERT_TRUE(config_.setAdGeneralControl("42"));
  EXPECT_FALSE(kv().contains("42_cloud_service_data"));

  // An empty user id would make a bare suffix the key: nothing is stored.
  EXPECT_FALSE(config_.setAdSplashDisplayFlag("", true));
  EXPECT_FALSE(config_.setCapabilityConfigData("", "{}"));
  EXPECT_FALSE(kv().contains("_ad_splash_display_flag"));
}

TEST_F(ConfigManagerTest, CountersListsAndDeviceRecords) {
  EXPECT_EQ(config_.getMqttRevApiVersionByName("ota_version_mqtt", "42"), 1);
  ASSERT_TRUE(config_.setMqttRevApiVersionByName("ota_version_mqtt", "42", 17));
  EXPECT_EQ(kv().getInt("42_ota_version_mqtt"), 17);
  const char* const counters[] = {"ota_version_mqtt", "IMC_version_mqtt"};
  ASSERT_TRUE(config_.setMqttRevApiVersions(counters, "42", 3));
  EXPECT_EQ(kv().getInt("42_ota_version_mqtt"), 3);
  EXPECT_EQ(kv().getInt("42_IMC_version_mqtt"), 3);
  ASSERT_TRUE(config_.saveMqttOriganControlstart("ad_Start", "42", 1715400000));
  EXPECT_EQ(kv().getInt("42_ad_Start"), 1715400000);

  ASSERT_TRUE(config_.setMqttDeviceList("42", "[]"));
  EXPECT_EQ(kv().getString("mqttDeviceListFlag_42"), "[]");
  ASSERT_TRUE(config_.saveP2PDeviceid("VSTC-1", "{\"did\":\"P1\"}"));
  EXPECT_EQ(config_.getP2PDeviceid("VSTC-1"), "{\"did\":\"P1\"}");
  ASSERT_TRUE(config_.saveP2PDeviceid("VSTC-1", std::nullopt));
  EXPECT_FALSE(config_.getP2PDeviceid("VSTC-1"));
  ASSERT_TRUE(config_.setYunYingDeviceConfigData("VSTC-1", "cfg"));
  EXPECT_EQ(kv().getString("VSTC-1_yun_ying_device_config"), "cfg");

  EXPECT_EQ(config_.getUserAccountCount("a@b.c"), 0);
  ASSERT_TRUE(config_.setUserAccountCount("a@b.c", 3));
  ASSERT_TRUE(config_.setUserLoginTime("a@b.c", 19853));
  EXPECT_EQ(kv().getInt("id:a@b.c"), 3);
  EXPECT_EQ(config_.getUserLoginTime("a@b.c"), 19853);

  ASSERT_TRUE(kv().set("ntp_request_time", core::KvValue(int64_t{5})));
  ASSERT_TRUE(config_.setNtpRequestTime());
  EXPECT_FALSE(kv().contains("ntp_request_time"));
}

}  // namespace
}  // namespace stores::testing
