// The status rules of the device rows as tables: network mode, Wi-Fi and SIM levels,
// battery pictures and when the battery element shows, flashes or stays blank.
#include <gtest/gtest.h>

#include "views_test_support.h"
#include "widgets/device_list/views/device_status_rules.h"

namespace widgets::device_status_rules_test {
namespace {

using views_test::makeModel;
using views_test::setOnline;

TEST(DeviceStatusRulesTest, WifiLevelFromTheSignalText) {
  struct Case {
    std::optional<std::string> wifiSign;
    std::optional<std::string> dbm0;  // of the joined network
    int level;
  };
  const Case cases[] = {
      {"75", {}, 4}, {"74", {}, 3}, {"50", {}, 3},  {"49", {}, 2},  {"25", {}, 2},  {"24", {}, 1},
      {"1", {}, 1},  {"0", {}, 0},  {"abc", {}, 0}, {"150", {}, 4}, {"-20", {}, 0}, {"7x", {}, 0},
      {{}, "80", 4}, {{}, "30", 2}, {{}, {}, 0},    {"", "80", 0},  // a present but empty text does not fall back
  };
  for (const Case& c : cases) {
    auto model = makeModel("cam");
    model->wifiSign.set(c.wifiSign);
    if (c.dbm0) {
      model::WifiMode joined;
      joined.dbm0 = c.dbm0;
      model->currentWifiMode.set(joined);
    }
    EXPECT_EQ(wifiLevelOf(*model, false), c.level)
        << c.wifiSign.value_or("<none>") << " / " << c.dbm0.value_or("<none>");
  }
  auto nvr = makeModel("nvr");
  nvr->wifiSign.set("90");
  nvr->nvrSignal.set(30);
  EXPECT_EQ(wifiLevelOf(*nvr, true), 2) << "an NVR row reads its heartbeat signal";
  nvr->nvrSignal.set(std::nullopt);
  EXPECT_EQ(wifiLevelOf(*nvr, true), 0);
}

TEST(DeviceStatusRulesTest, SimLevelIsBarsBelowFiveElseAPercentage) {
  struct Case {
    std::optional<int64_t> strength;
    std::optional<int64_t> nvrSignal;
    bool nvrHost;
    int level;
  };
  const Case cases[] = {
      {3, {}, false, 3},   {4, {}, false, 4},  {0, {}, false, 0}, {-2, {}, false, 0}, {80, {}, false, 4},
      {100, {}, false, 4}, {20, {}, false, 1}, {5, {}, false, 1}, {{}, {}, false, 0}, {{}, 60, true, 3},
      {{}, 60, false, 0},  {2, 60, true, 2},  // the card's own value wins on an NVR row
  };
  for (const Case& c : cases) {
    auto model = makeModel("cam");
    model->simCardSignalStrength.set(c.strength);
    model->nvrSignal.set(c.nvrSignal);
    EXPECT_EQ(simLevelOf(*model, c.nvrHost), c.level)
        << c.strength.value_or(-99) << " nvr " << c.nvrSignal.value_or(-99) << (c.nvrHost ? " host" : "");
  }
}

TEST(DeviceStatusRulesTest, NetworkModeOfDevicesAndNvrRows) {
  auto wiredWithSim = makeModel("a");
  wiredWithSim->externwifi.set("1");
  wiredWithSim->isSupportSIMCard.set(true);
  wiredWithSim->simCardSignalStrength.set(3);
  EXPECT_EQ(networkModeOf(*wiredWithSim, false), NetworkMode::wired) << "externwifi 1 wins over SIM values";

  auto simByFlag = makeModel("b");
  simByFlag->isSupportSIMCard.set(true);
  EXPECT_EQ(networkModeOf(*simByFlag, false), NetworkMode::sim);
  auto simByOperator = makeModel("c");
  simByOperator->simCardOperator.set("46000");
  EXPECT_EQ(networkModeOf(*simByOperator, false), NetworkMode::sim);
  auto noOperator = makeModel("d");
  noOperator->simCardOperator.set("0");
  EXPECT_EQ(networkModeOf(*noOperator, false), NetworkMode::wifi) << "operator \"0\" is no SIM card";
  auto simByStrength = makeModel("e");
  simByStrength->simCardSignalStrength.set(0);
  EXPECT_EQ(networkModeOf(*simByStrength, false), NetworkMode::sim) << "a present strength, even 0";

  auto nvr = makeModel("nvr");
  nvr->externwifi.set("1");
  EXPECT_EQ(networkModeOf(*nvr, true), NetworkMode::unknown) << "an NVR row without a network type";
  for (const auto& [type, mode] :
       {std::pair{model::NvrNetType::wired, NetworkMode::wired}, std::pair{model::NvrNetType::wifi, NetworkMode::wifi},
        std::pair{model::NvrNetType::sim, NetworkMode::sim}}) {
    nvr->nvrNetType.set(type);
    EXPECT_EQ(networkModeOf(*nvr, true), mode);
  }
}

TEST(DeviceStatusRulesTest, BatteryPictureTable) {
  struct Case {
    int64_t level;
    bool charging;
    const char* light;
  };
  const Case cases[] = {
      {100, false, "icons/varnel_bt_100_black.png"},     {95, false, "icons/varnel_bt_90_black.png"},
      {30, false, "icons/varnel_bt_30_black.png"},       {29, false, "icons/varnel_bt_20_black_bak.png"},
      {21, false, "icons/varnel_bt_20_black_bak.png"},   {20, false, "icons/varnel_bt_20_black.png"},
      {11, false, "icons/varnel_bt_20_black.png"},       {10, false, "icons/varnel_bt_10_black.png"},
      {0, false, "icons/varnel_bt_10_black.png"},        {101, false, "icons/varnel_bt_10_black.png"},
      {-5, false, "icons/varnel_bt_10_black.png"},       {100, true, "icons/varnel_bt_charge_100_black.png"},
      {29, true, "icons/varnel_bt_charge_20_black.png"}, {20, true, "icons/varnel_bt_charge_20_black.png"},
      {19, true, "icons/varnel_bt_charge_10_black.png"}, {101, true, "icons/varnel_bt_charge_10_black.png"},
  };
  for (const Case& c : cases) {
    const std::string light = c.light;
    std::string dark = light;
    dark.replace(dark.find("black"), 5, "white");
    EXPECT_EQ(batteryPicturePath(c.level, c.charging, false), light) << c.level << (c.charging ? " charging" : "");
    EXPECT_EQ(batteryPicturePath(c.level, c.charging, true), dark) << c.level << (c.charging ? " charging" : "");
    EXPECT_FALSE(QPixmap(QStringLiteral(":/") + QString::fromStdString(light)).isNull()) << light << " is packaged";
    EXPECT_FALSE(QPixmap(QStringLiteral(":/") + QString::fromStdString(dark)).isNull()) << dark << " is packaged";
  }
}

TEST(DeviceStatusRulesTest, BatteryElementShowsFlashesOrStaysBlank) {
  struct Case {
    const char* what;
    std::optional<std::string> type;
    bool reachable;
    std::optional<bool> supports;
    std::optional<int64_t> rate;
    std::optional<bool> charge;
    bool flashing;
    bool shown;
    const char* picture;  // "" for the blank square
    bool startsFlash;
  };
  const Case cases[] = {
      {"on-line battery camera", {}, true, true, 60, false, false, true, "icons/varnel_bt_60_black.png", false},
      {"unreachable battery camera", {}, false, true, 60, false, false, false, "", false},
      {"no level yet", {}, true, true, {}, {}, false, false, "", false},
      {"no battery support", {}, true, false, 60, false, false, false, "", false},
      {"low and not charging flashes", {}, true, true, 15, false, false, true, "icons/varnel_bt_20_black.png", true},
      {"hidden by the flash", {}, true, true, 15, false, true, true, "", true},
      {"low but charging", {}, true, true, 15, true, false, true, "icons/varnel_bt_charge_10_black.png", false},
      {"low, charging unknown", {}, true, true, 15, {}, false, true, "icons/varnel_bt_20_black.png", false},
      {"kept kind while unreachable", "KX47", false, true, 60, false, false, true, "icons/varnel_bt_60_black.png",
       false},
      {"kept kind without a level", "KX47", false, true, {}, {}, false, true, "", false},
      {"kept kind without support", "KX47", true, {}, 60, false, false, false, "", false},
      {"unreachable but low still asks for the flash", {}, false, true, 5, false, false, false, "", true},
  };
  for (const Case& c : cases) {
    auto model = makeModel("cam");
    model->deviceType.set(c.type);
    if (c.reachable) setOnline(*model);
    model->isSupportBattery.set(c.supports);
    model->batteryRate.set(c.rate);
    model->isCharge.set(c.charge);
    model->isBatteryIconFlash.set(c.flashing);
    const BatteryElement element = batteryElementOf(*model, false);
    EXPECT_EQ(element.shown, c.shown) << c.what;
    EXPECT_EQ(element.picture, c.picture) << c.what;
    EXPECT_EQ(element.startsFlash, c.startsFlash) << c.what;
  }
}

}  // namespace
}  // namespace widgets::device_status_rules_test
