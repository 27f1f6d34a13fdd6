#include <nlohmann/json.hpp>

#include "store_fixture.h"
#include "stores/firmware_manager.h"

namespace stores::testing {
namespace {

class FirmwareManagerTest : public StoreTest {
 protected:
  FirmwareManager firmware_;
};

TEST_F(FirmwareManagerTest, RecordsAreStoredPerDeviceAsJson) {
  const nlohmann::json map = {{"original", "1.2.3.4"}, {"new", "1.2.3.5"},     {"url", "dl.example.test"},
                              {"fileName", "fw/c1.bin"}, {"did", "VSTC-1"},    {"level", "3"},
                              {"md5", "abc"},            {"remarks", "fixes"}};
  ASSERT_TRUE(firmware_.saveFirmwareInfo(map));
  const auto info = firmware_.getFirmwareInfo("VSTC-1");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->new_, "1.2.3.5");
  EXPECT_EQ(info->fileName, "fw/c1.bin");
  EXPECT_EQ(info->toJson(), map);
  ASSERT_TRUE(firmware_.removeFirmwareInfo("VSTC-1"));
  EXPECT_FALSE(firmware_.getFirmwareInfo("VSTC-1"));

  EXPECT_FALSE(firmware_.saveFirmwareInfo({{"new", "1"}}));  // no device id
  EXPECT_FALSE(firmware_.saveFirmwareInfo({{"did", "../x"}}));
  ASSERT_TRUE(kv().set("firmware_VSTC-2", "[1,2]"));
  EXPECT_FALSE(firmware_.getFirmwareInfo("VSTC-2"));
}

TEST_F(FirmwareManagerTest, APushedElementBecomesTheDevicesRecord) {
  struct Case {
    nlohmann::json element;
    std::optional<std::string> url, fileName;
  };
  const Case cases[] = {
      {{{"channel", "system"}, {"did", "VSTC-3"}, {"version", "2.0.0.9"}, {"url", "https://dl.example.test/a/b.bin"},
        {"level", 4}, {"remarks", "r"}},
       "dl.example.test", "a/b.bin"},
      {{{"channel", "app"}, {"did", "VSTC-3"}, {"version", "9"}, {"url", "dl.example.test"}}, "dl.example.test",
       std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(firmware_.saveNewMQTTFirmwareInfo(c.element));
    const auto info = firmware_.getFirmwareInfo("VSTC-3");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->original, c.element["channel"].get<std::string>());
    EXPECT_EQ(info->new_, c.element["version"].get<std::string>());
    EXPECT_EQ(info->url, c.url);
    EXPECT_EQ(info->fileName, c.fileName);
  }
  EXPECT_EQ(firmware_.getFirmwareInfo("VSTC-3")->level, std::nullopt);
  ASSERT_TRUE(firmware_.saveNewMQTTFirmwareInfo(cases[0].element));
  EXPECT_EQ(firmware_.getFirmwareInfo("VSTC-3")->level, "4");
  EXPECT_FALSE(firmware_.saveNewMQTTFirmwareInfo({{"channel", "app"}}));
  EXPECT_FALSE(firmware_.saveNewMQTTFirmwareInfo(nlohmann::json::array()));
}

TEST_F(FirmwareManagerTest, Flags) {
  EXPECT_FALSE(firmware_.getCheckServerFirmwareInfo("VSTC-4"));
  ASSERT_TRUE(firmware_.setCheckServerFirmwareInfo("VSTC-4"));
  EXPECT_EQ(kv().getBool("server_firmware_VSTC-4"), true);
  ASSERT_TRUE(firmware_.deleteCheckServerFirmwareInfo("VSTC-4"));
  EXPECT_FALSE(firmware_.getCheckServerFirmwareInfo("VSTC-4"));
  ASSERT_TRUE(firmware_.saveAppVersionOemId("VSTC-4", false));
  EXPECT_EQ(firmware_.getAppVersionOemId("VSTC-4"), false);
}

}  // namespace
}  // namespace stores::testing
