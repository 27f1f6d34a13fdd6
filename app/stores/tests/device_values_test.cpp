// The named per-device accessors, the writes with a fixed value and the values kept
// under a second part.
#include <nlohmann/json.hpp>

#include "sqlite_write_fault.h"
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace stores::testing::device_values {
namespace {

constexpr const char* kDevice = "VSTC-000003-CCCCC";

class DeviceValuesTest : public StoreTest {
 protected:
  std::optional<core::KvValue> stored(const std::string& suffix) { return kv().get(kDevice + suffix); }
  DeviceManager devices_;
};

TEST_F(DeviceValuesTest, NamedAccessorsUseTheirKeyTypeAndDefault) {
  EXPECT_EQ(devices_.getNvrChns(kDevice), 10);
  EXPECT_EQ(devices_.getDeviceLightingLamp(kDevice), -1);
  EXPECT_EQ(devices_.getSuconnectpportAudio16k(kDevice), "0");
  EXPECT_EQ(devices_.getJointPurchaseStatus(kDevice), true);
  EXPECT_EQ(devices_.getTopDeviceFlagTime(kDevice), 0);
  EXPECT_EQ(devices_.getSupportBK(kDevice), false);
  EXPECT_EQ(devices_.getAutoWakeUpFlag(kDevice), std::nullopt);

  ASSERT_TRUE(devices_.setAutoWakeUpFlag(kDevice, true));
  ASSERT_TRUE(devices_.setTopDeviceFlagTime(kDevice, 1715342400000));
  ASSERT_TRUE(devices_.setDeviceName(kDevice, "porch"));
  ASSERT_TRUE(devices_.setSupportMutilSensorStream(kDevice, 2));
  EXPECT_EQ(stored("_auto_wake_up"), core::KvValue(true));
  EXPECT_EQ(stored("_top_device_time"), core::KvValue(int64_t{1715342400000}));
  EXPECT_EQ(stored("_device_name"), core::KvValue(std::string("porch")));
  EXPECT_EQ(devices_.getSupportMutilSensorStream(kDevice), 2);
  ASSERT_TRUE(devices_.setAutoWakeUpFlag(kDevice, std::nullopt));
  EXPECT_FALSE(stored("_auto_wake_up"));
}

TEST_F(DeviceValuesTest, WritesOfAFixedValue) {
  struct Case {
    const char* suffix;
    bool (DeviceManager::*write)(std::string_view);
    std::optional<core::KvValue> after;
  };
  const Case cases[] = {
      {"_support_three_sensor_binocular", &DeviceManager::setSupportThreeSensorBinocular, core::KvValue(true)},
      {"_support_virtual_one", &DeviceManager::setIsSupportVirtualOne, core::KvValue(int64_t{1})},
      {"_BirdFirstValue", &DeviceManager::setBirdRecognitionFirstValue, core::KvValue(int64_t{1})},
      {"_RemotePowerClose", &DeviceManager::setDeviceRemotePowerClose, core::KvValue(false)},
      {"_device_scan_string", &DeviceManager::setDeviceScanString, std::nullopt},
      {"_mutilp_model_type", &DeviceManager::setMutilpStreamModeType, std::nullopt},
      {"_BinocularMutilSingleCameraFlag", &DeviceManager::setBinocularMutilSingleCameraFlag, std::nullopt},
      {"_CurrentSingleCameraSliderDigital", &DeviceManager::setCurrentSingleCameraSliderDigital, std::nullopt},
      {"_scale_index", &DeviceManager::setScaleIndexFlag, std::nullopt},
      {"_cloudValidDays", &DeviceManager::deleteCloudValidDay, std::nullopt},
      {"_FirstAddDev", &DeviceManager::setFirstAddDevMark, std::nullopt},
      {"_cachepassword", &DeviceManager::removeCachePassword, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    ASSERT_TRUE(kv().set(kDevice + std::string(c.suffix), core::KvValue(int64_t{5})));
    EXPECT_TRUE((devices_.*c.write)(kDevice));
    EXPECT_EQ(stored(c.suffix), c.after);
  }
  ASSERT_TRUE(devices_.setDeviceAgentJson(kDevice, std::nullopt));
  EXPECT_EQ(stored("_device_agent_json_value"), core::KvValue(std::string()));
}

TEST_F(DeviceValuesTest, LocalAddTimeIsKeptInMillisecondsAndReadAsADateTime) {
  const QDateTime added = QDateTime::fromMSecsSinceEpoch(1715342400123);
  ASSERT_TRUE(devices_.setLocalDeviceAddTime(kDevice, added));
  EXPECT_EQ(stored("_local_device_add_time"), core::KvValue(int64_t{1715342400123}));
  EXPECT_EQ(devices_.getLocalDeviceAddTime(kDevice), added);
  EXPECT_FALSE(devices_.setLocalDeviceAddTime(kDevice, QDateTime()));
}

TEST_F(DeviceValuesTest, OnlyTheCurrentOwnersAddTimeIsKept) {
  ASSERT_TRUE(devices_.setDeviceDoubleCheckAddTime(kDevice, "41", "t1"));
  ASSERT_TRUE(kv().set("OTHER_device_add_time_41", "other device"));
  ASSERT_TRUE(devices_.setDeviceDoubleCheckAddTime(kDevice, "42", "t2"));
  EXPECT_FALSE(devices_.getDeviceDoubleCheckAddTime(kDevice, "41"));
  EXPECT_EQ(devices_.getDeviceDoubleCheckAddTime(kDevice, "42"), "t2");
  EXPECT_TRUE(kv().contains("OTHER_device_add_time_41"));
}

TEST_F(DeviceValuesTest, AnAddTimeTheDiskRefusesKeepsTheOneBefore) {
  SqliteWriteFault::install();
  reopen();
  ASSERT_TRUE(devices_.setDeviceDoubleCheckAddTime(kDevice, "41", "t1"));
  const std::string refused = "2024-05-10 12:00:00 refused";
  {
    // Only the write that holds the new add time fails, as a full disk would.
    ScopedSqliteWriteFault fault(refused);
    EXPECT_FALSE(devices_.setDeviceDoubleCheckAddTime(kDevice, "42", refused));
  }
  EXPECT_EQ(devices_.getDeviceDoubleCheckAddTime(kDevice, "41"), "t1");
  EXPECT_FALSE(devices_.getDeviceDoubleCheckAddTime(kDevice, "42"));
  reopen();
  EXPECT_EQ(devices_.getDeviceDoubleCheckAddTime(kDevice, "41"), "t1");
}

TEST_F(DeviceValuesTest, ValuesUnderAnIccidOrBotId) {
  EXPECT_FALSE(devices_.getCacheSimCardUnknowGeneral(kDevice, ""));
  EXPECT_FALSE(devices_.getCacheSimCardUnknowGeneral("", "8986"));
  EXPECT_FALSE(devices_.getCacheSimCardUnknowGeneral(kDevice, "8986"));
  ASSERT_TRUE(devices_.setCacheSimCardUnknowGeneral(kDevice, "8986", true));
  EXPECT_TRUE(devices_.getCacheSimCardUnknowGeneral(kDevice, "8986"));
  EXPECT_TRUE(kv().contains(kDevice + std::string("_8986_General")));

  ASSERT_TRUE(devices_.setcacheSimCardOrganization(kDevice, "8986", "operator"));
  EXPECT_EQ(kv().getString(kDevice + std::string("_8986")), "operator");
  ASSERT_TRUE(devices_.removecacheSimCardOrganization(kDevice, "8986"));
  EXPECT_FALSE(devices_.getcacheSimCardOrganization(kDevice, "8986"));

  ASSERT_TRUE(devices_.setJoyInsideAgentJsonValue(kDevice, "bot7", "{}"));
  EXPECT_EQ(kv().getString(kDevice + std::string("_bot7_device_agent_json_value")), "{}");
}

TEST_F(DeviceValuesTest, TheDeviceTypeKeyCannotNameAnotherValue) {
  ASSERT_TRUE(devices_.setDeviceLanguageValue("IPC", "en"));
  EXPECT_EQ(devices_.getDeviceLanguageValue("IPC"), "en");
  EXPECT_EQ(kv().getString("IPC"), "en");
  for (const char* type : {"user", "accounts_data", "UserSelectedCountryCode", "Power42", "../x"}) {
    EXPECT_FALSE(devices_.setDeviceLanguageValue(type, "overwritten")) << type;
  }
  EXPECT_EQ(devices_.getDeviceLanguageValue("NVR"), "");
  EXPECT_EQ(devices_.getUserSelectDetectionPlan(kDevice), "0");
}

TEST_F(DeviceValuesTest, StoredChannelListsAreJsonObjectsInChannelOrder) {
  const std::vector<nlohmann::json> channels = {{{"id", "NVR_1"}, {"name", "gate"}}, {{"id", "NVR_2"}}};
  ASSERT_TRUE(devices_.saveNvrListInfoList("NVR", channels));
  EXPECT_EQ(devices_.getNvrListInfoList("NVR"), channels);
  EXPECT_FALSE(devices_.saveNvrListInfoList("NVR", {nlohmann::json::array()}));

  // A damaged element costs only itself.
  ASSERT_TRUE(kv().set("nvrListInfoList_NVR",
                       core::KvValue(std::vector<std::string>{"{\"id\":\"NVR_1\"}", "{broken", "[1]", "{\"id\":\"NVR_3\"}"})));
  const auto read = devices_.getNvrListInfoList("NVR");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1]["id"], "NVR_3");
  EXPECT_TRUE(devices_.getNvrListInfoList("NONE").empty());
}

TEST_F(DeviceValuesTest, SharePermissionsAreAJsonObjectOrNone) {
  ASSERT_TRUE(devices_.setDeviceSharePermission("42", kDevice, nlohmann::json{{"playback", true}}));
  EXPECT_EQ(devices_.getDeviceSharePermission("42", kDevice), (nlohmann::json{{"playback", true}}));
  ASSERT_TRUE(kv().set("42_" + std::string(kDevice) + "_share_permissions", "{not json"));
  EXPECT_FALSE(devices_.getDeviceSharePermission("42", kDevice));
  ASSERT_TRUE(devices_.setDeviceSharePermission("42", kDevice, std::nullopt));
  EXPECT_FALSE(devices_.getDeviceSharePermission("42", kDevice));
}

}  // namespace
}  // namespace stores::testing::device_values
