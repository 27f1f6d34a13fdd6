// The Wi-Fi part's rules that need no device: the SSID weight, the NVR list entries,
// the signal levels, the access mode, which entries offer the Wi-Fi settings, and the
// NVR access point's channel texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/device_wifi_logic.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::device_wifi_test {
namespace {

QString repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(DeviceWifiRules, TheSsidWeighsCodePointsWithTheCommonIdeographsAtThree) {
  const QString ideograph = QString::fromUtf8("家");    // U+5BB6
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, a surrogate pair
  const QString outside = QString::fromUtf8("\xE9\xBE\xA6");    // U+9FA6, just past the range
  struct Case {
    QString ssid;
    bool valid;
  } cases[] = {
      {QString(), true},
      {repeated("a", 32), true},
      {repeated("a", 33), false},
      {repeated(ideograph, 10) + "ab", true},
      {repeated(ideograph, 10) + "abc", false},
      {repeated(ideograph, 11), false},
      {repeated(QString::fromUtf8("é"), 32), true},
      {repeated(emoji, 32), true},
      {repeated(emoji, 33), false},
      {repeated(outside, 32), true},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceWifiLogic::isWifiSsidValid(c.ssid), c.valid) << c.ssid.toStdString();
}

TEST(DeviceWifiRules, NvrListEntriesBecomeNetworks) {
  const auto mode = DeviceWifiLogic::_nvrWifiInfoToMode(
      nlohmann::json::parse(R"({"ssid":"shop","haskey":"1","siglv":3.7,"mac":"aa:bb"})"));
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->ssid, std::optional<std::string>("shop"));
  EXPECT_EQ(mode->security, std::optional<std::string>("1"));
  EXPECT_EQ(mode->dbm0, std::optional<std::string>("3"));
  EXPECT_EQ(mode->mac, std::optional<std::string>("aa:bb"));
  EXPECT_FALSE(mode->pwd);

  const auto open = DeviceWifiLogic::_nvrWifiInfoToMode(nlohmann::json::parse(R"({"ssid":"cafe","haskey":2})"));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->security, std::optional<std::string>("0"));
  EXPECT_EQ(open->dbm0, std::optional<std::string>("0"));
  EXPECT_FALSE(open->mac);
  for (const char* nothing : {R"({"ssid":""})", R"({"siglv":5})", R"("shop")", "[]", "null"})
    EXPECT_FALSE(DeviceWifiLogic::_nvrWifiInfoToMode(nlohmann::json::parse(nothing))) << nothing;
}

TEST(DeviceWifiRules, SignalLevels) {
  const std::pair<std::optional<std::string>, int> rows[] = {
      {"100", 4}, {"75", 4}, {"74", 3}, {"50", 3}, {"49", 2}, {"25", 2}, {"24", 1}, {"abc", 1}, {std::nullopt, 1}};
  for (const auto& [signal, level] : rows) {
    model::WifiMode mode;
    mode.dbm0 = signal;
    EXPECT_EQ(DeviceWifiLogic::_wifiSignalLevel(mode), level) << signal.value_or("absent");
  }
  EXPECT_EQ(DeviceWifiLogic::uplinkSignalLevel(0.75), 4);
  EXPECT_EQ(DeviceWifiLogic::uplinkSignalLevel(0.74), 3);
  EXPECT_EQ(DeviceWifiLogic::uplinkSignalLevel(0.25), 2);
  EXPECT_EQ(DeviceWifiLogic::uplinkSignalLevel(0.1), 1);
  EXPECT_EQ(DeviceWifiLogic::getWifiImageName(true, 0.8), "4_white.png");
  EXPECT_EQ(DeviceWifiLogic::getWifiImageName(false, 0.3), "2_black.png");
}

class DeviceWifiSelectionTest : public ::testing::Test {
 protected:
  std::shared_ptr<model::DeviceDesktop> select(const std::shared_ptr<model::DeviceModel>& model, bool nvr = false,
                                               int64_t channel = -1) {
    auto entry = std::make_shared<model::DeviceDesktop>(model);
    entry->isNvr = nvr;
    entry->deviceManageSelectedNvrChannel.set(channel);
    manage_.deviceModel.set(entry);
    return entry;
  }
  static std::shared_ptr<model::DeviceModel> device(const std::string& id) {
    return std::make_shared<model::DeviceModel>(id, nullptr);
  }

  widgets::AppDeviceManageState manage_;
  AppDeviceSettingState state_{manage_};
  DeviceWifiLogic wifi_{state_};
};

TEST_F(DeviceWifiSelectionTest, AccessModeAndWhoOffersTheWifiSettings) {
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(nullptr), DeviceNetworkAccessMode::unknown);
  EXPECT_FALSE(wifi_.shouldShowWifiSetting(nullptr));

  auto wired = device("W");
  wired->externwifi.set("1");
  wired->isSupportSIMCard.set(true);
  wired->isSupportWifi.set(true);
  auto entry = select(wired);
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(entry.get()), DeviceNetworkAccessMode::wired);
  EXPECT_FALSE(wifi_.shouldShowWifiSetting(entry.get())) << "a camera with a SIM slot joins no Wi-Fi";

  auto plain = device("P");
  plain->isSupportWifi.set(true);
  plain->simCardOperator.set("0");
  entry = select(plain);
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(entry.get()), DeviceNetworkAccessMode::wifi);
  EXPECT_TRUE(wifi_.shouldShowWifiSetting(entry.get()));
  plain->simCardSignalStrength.set(3);
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(entry.get()), DeviceNetworkAccessMode::sim);
  EXPECT_FALSE(wifi_.shouldShowWifiSetting(entry.get()));

  auto recorder = device("N");
  recorder->isNvrSupportWifi.set(true);
  recorder->connectState.set(model::DeviceConnectState::connected);
  entry = select(recorder, true);
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(entry.get()), DeviceNetworkAccessMode::unknown);
  EXPECT_EQ(DeviceWifiLogic::accessModeText(DeviceNetworkAccessMode::unknown), "--");
  EXPECT_FALSE(wifi_.shouldShowWifiSetting(entry.get())) << "the uplink is not known yet";
  recorder->nvrNetType.set(model::NvrNetType::wifi);
  EXPECT_TRUE(wifi_.shouldShowWifiSetting(entry.get()));
  EXPECT_TRUE(wifi_._isNvrWifiSettingTarget());
  EXPECT_EQ(wifi_.wifiSettingTargetDevice(entry.get()), recorder);
  recorder->nvrNetType.set(model::NvrNetType::wired);
  EXPECT_EQ(wifi_.deviceNetworkAccessMode(entry.get()), DeviceNetworkAccessMode::wired);
  EXPECT_TRUE(wifi_.getWIfiInSignalStr(0.9).isEmpty());
  entry->deviceManageSelectedNvrChannel.set(0);
  EXPECT_FALSE(wifi_.shouldShowWifiSetting(entry.get()));
  EXPECT_FALSE(wifi_._isNvrWifiSettingTarget());
}

}  // namespace
}  // namespace pages::device_wifi_test

namespace pages::device_wifi_test {
namespace {

// The NVR access point's channel texts and their way back, per region.
TEST(NvrRelayWifiRules, ChannelTextsAndTheirValuesPerRegion) {
  widgets::AppDeviceManageState manage;
  AppDeviceSettingState state{manage};
  const QString other = shell::trKey("其他");
  const QString automatic = shell::trKey("自动");
  EXPECT_EQ(state.wifi24GChannelText(0, 0), other);
  EXPECT_EQ(state.wifi24GChannelText(5, 0), other) << "an unknown region counts as MKK";
  EXPECT_EQ(state.wifi24GChannelText(1, 0), "0") << "FCC's 0 is no row of its picker";
  EXPECT_EQ(state.wifi24GChannelText(2, 6), "6");
  EXPECT_EQ(state.wifi5GChannelText(true, 149), automatic);
  EXPECT_EQ(state.wifi5GChannelText(false, 149), "149");
  EXPECT_EQ(state.parse24GChannelText(other), std::optional<int>(0));
  EXPECT_EQ(state.parse24GChannelText("11"), std::optional<int>(11));
  EXPECT_EQ(state.parse24GChannelText(automatic), std::nullopt);
  EXPECT_EQ(state.parse5GChannelText(automatic), std::optional<int>(0));
  EXPECT_EQ(state.parse5GChannelText(""), std::nullopt);
  EXPECT_TRUE(state.is5GAutoChannelText(automatic));
  EXPECT_FALSE(state.is5GAutoChannelText("165"));

  const std::pair<std::string, int> areas[] = {{"MKK", 0}, {"FCC", 1}, {"EU", 2}, {"", 0}, {"XX", 0}};
  for (const auto& [area, index] : areas) {
    state.nvrRelayArea.set(area);
    EXPECT_EQ(state.currentAreaIndex(), index) << area;
  }
  EXPECT_EQ(AppDeviceSettingState::default24GChannel(7), 0);
  EXPECT_EQ(AppDeviceSettingState::default5GChannel(0), 64);
  EXPECT_EQ(AppDeviceSettingState::default24GChannel(2), 13);

  // The pickers' rows: MKK starts with "其他", every 5 GHz list with "自动".
  EXPECT_EQ(state.wifiChnList[0].size(), 14u);
  EXPECT_EQ(state.wifiChnList[0].front(), other);
  EXPECT_EQ(state.wifiChnList[1].size(), 11u);
  EXPECT_EQ(state.wifiChnList[2].size(), 13u);
  EXPECT_EQ(state.wifi5GChnList[0].size(), 20u);
  EXPECT_EQ(state.wifi5GChnList[1].size(), 25u);
  EXPECT_EQ(state.wifi5GChnList[2].size(), 14u);
  EXPECT_EQ(state.wifi5GChnList[2].back(), "165");
}

}  // namespace
}  // namespace pages::device_wifi_test
