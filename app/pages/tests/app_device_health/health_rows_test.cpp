// Which rows the device information page shows for each kind of device and each of the
// account's switches, and the values it computes: the rounded battery level, the serial
// number, the signal words.
#include <gtest/gtest.h>

#include <QDateTime>

#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include <QUrlQuery>

#include "pages/app_device_health/app_device_health_state.h"
#include "pages/app_device_health/battery_web_dialog.h"
#include "pages/app_device_health/health_rows.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::health_rows {
namespace {

using K = HealthRowKind;

// Each call builds a new info and a new model around it, so flags and levels set for one device
// can't reach the next.
std::shared_ptr<model::DeviceModel> deviceOf(const std::string& id) {
  auto info = std::make_shared<model::DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, "c");
  return std::make_shared<model::DeviceModel>(id, info);
}

class HealthRowsTest : public ::testing::Test {
 protected:
  // Declared before state_ because members are constructed in declaration order and state_ takes
  // manage_ in its constructor.
  widgets::AppDeviceManageState manage_;
  AppDeviceHealthState state_{manage_};
};

// Each case compares the whole list, so a missing row, an extra row and a wrong order all fail.
TEST_F(HealthRowsTest, EachKindOfDeviceShowsItsBlocks) {
  const model::WifiMode home{};
  struct Case {
    const char* name;
    // An empty optional means the device has not said yet, which differs from false: with the same
    // LAN address, false gives the ipAddress row and unknown does not.
    std::optional<bool> lowPower;
    std::optional<bool> sim;
    bool wifi;
    QString lanIp;
    std::vector<K> rows;
  };
  // The battery rows need low power to be true. The network rows need a Wi-Fi mode, yet the 4G
  // camera has one and still shows none, so the SIM flag outranks it. The battery camera has a LAN
  // address but gets no ipAddress row.
  const std::vector<Case> cases{
      {"battery camera on Wi-Fi", true, false, true, "192.168.1.9",
       {K::header, K::batteryTitle, K::powerSupply, K::batteryPower, K::batteryInfo, K::networkTitle,
        K::signalStrength, K::networkName, K::infoTitle, K::deviceId, K::firmware, K::macAddress}},
      {"mains camera, address not found yet", false, std::nullopt, true, "",
       {K::header, K::networkTitle, K::signalStrength, K::networkName, K::infoTitle, K::deviceId, K::firmware,
        K::macAddress}},
      {"mains camera found on the LAN", false, std::nullopt, false, "192.168.1.9",
       {K::header, K::infoTitle, K::deviceId, K::firmware, K::macAddress, K::ipAddress}},
      {"power kind still unknown", std::nullopt, std::nullopt, false, "192.168.1.9",
       {K::header, K::infoTitle, K::deviceId, K::firmware, K::macAddress}},
      {"4G camera", false, true, true, "",
       {K::header, K::infoTitle, K::deviceId, K::firmware, K::macAddress}},
  };
  for (const Case& c : cases) {
    auto device = deviceOf("CAM1");
    device->isSupportLowPower.set(c.lowPower);
    device->isSupportSIMCard.set(c.sim);
    // A default mode is enough: the network rows depend on a mode being present, not on its
    // contents. Without this call the new device's mode stays as constructed.
    if (c.wifi) device->currentWifiMode.set(home);
    // state_ is shared by all the cases, so the address is written even when empty; otherwise the
    // one from the case before would linger.
    state_.networkInterface.set(c.lanIp);
    EXPECT_EQ(healthRows(*device, state_, true), c.rows) << c.name;
  }
}

// One device and one state go through all the steps, and nothing is reset between them, so the
// order of the steps matters.
TEST_F(HealthRowsTest, TheSwitchesHideTheirRowsAndTheActivationRowFollowsTheLanguage) {
  auto device = deviceOf("CAM1");
  device->isSupportLowPower.set(true);
  device->scmVersion.set(std::string("MCU1"));
  device->supportFireSmoke.set(true);
  device->supportSmokeAdcSensor.set(0);
  state_.activeTimeVisible.set(true);
  // The last argument is false for a UI that is not Chinese; there the activation row appears
  // without the test touching its switch.
  EXPECT_EQ(healthRows(*device, state_, false),
            (std::vector<K>{K::header, K::batteryTitle, K::powerSupply, K::batteryPower, K::batteryInfo, K::infoTitle,
                            K::deviceId, K::firmware, K::macAddress, K::activeTime, K::mcuVersion,
                            K::fireSmokeVersion}));
  const std::vector<K> chinese = healthRows(*device, state_, true);
  EXPECT_EQ(std::count(chinese.begin(), chinese.end(), K::activeTime), 0)
      << "Chinese with h9 off: no activation row even when known";
  // Six switches go off together and six rows disappear: powerSupply, batteryPower, batteryInfo,
  // deviceId, macAddress and mcuVersion. The titles stay, even batteryTitle with no row left under
  // it.
  for (core::Rx<bool>* flag :
       {&state_.sys_setting_health_power, &state_.sys_setting_health_battery, &state_.sys_setting_health_powerh5,
        &state_.sys_setting_health_id, &state_.sys_setting_health_mac, &state_.sys_setting_health_MCU})
    flag->set(false);
  state_.sys_setting_health_activation.set(true);
  EXPECT_EQ(healthRows(*device, state_, true),
            (std::vector<K>{K::header, K::batteryTitle, K::infoTitle, K::firmware, K::activeTime, K::fireSmokeVersion}));
  // A sensor value of 1 instead of 0 removes the fireSmokeVersion row although supportFireSmoke is
  // still true. Clearing activeTimeVisible removes the activation row although its switch is on.
  device->supportSmokeAdcSensor.set(1);
  state_.activeTimeVisible.set(false);
  EXPECT_EQ(healthRows(*device, state_, true), (std::vector<K>{K::header, K::batteryTitle, K::infoTitle, K::firmware}));
}

TEST(HealthRowValues, BatterySerialAndSignal) {
  // The larger values agree with rounding to the nearest five: 42 gives 40 and 98 gives 100. Low
  // and negative ones pass unchanged: 7 stays 7 rather than becoming 5, and -1 stays -1.
  for (const auto& [percent, shown] : std::vector<std::pair<int64_t, const char*>>{
           {42, "40"}, {45, "45"}, {98, "100"}, {7, "7"}, {10, "10"}, {99, "100"}, {100, "100"}, {-1, "-1"}})
    EXPECT_EQ(getBKBatteryPower(percent), shown) << percent;

  auto device = deviceOf("NVR9_3");
  device->batteryRate.set(42);
  EXPECT_EQ(batteryLevelText(*device), "42%") << "only the small-chip cameras round";
  device->isBK.set(true);
  EXPECT_EQ(batteryLevelText(*device), "40%");
  // Charging puts the word in front and the rounded level in brackets; once the rate is unknown
  // the word stands alone, without empty brackets.
  device->isCharge.set(true);
  EXPECT_EQ(batteryLevelText(*device), shell::trKey("充电中") + " (40%)");
  device->batteryRate.set(std::nullopt);
  EXPECT_EQ(batteryLevelText(*device), shell::trKey("充电中"));

  EXPECT_EQ(serialText(*device), "") << "never reported";
  // Offline is enough for the serial to appear, since what counts is that a state was reported at
  // all. The id NVR9_3 is then cut at the underscore.
  device->onLineStatus.set(model::DeviceOnLineState::offline);
  EXPECT_EQ(serialText(*device), "NVR9") << "a channel shows its NVR's part";

  // Each level starts at its lower bound: 75 is level 4 but 74 is 3, and 25 is level 2 but 24 is
  // 1. Text that is no number falls to the weakest level.
  for (const auto& [sign, word, level] : std::vector<std::tuple<const char*, const char*, int>>{
           {"75", "强", 4}, {"74", "良", 3}, {"50", "良", 3}, {"25", "中", 2}, {"24", "弱", 1}, {"x", "弱", 1}}) {
    device->wifiSign.set(std::string(sign));
    EXPECT_EQ(std::string(signalLook(*device).word), word) << sign;
    EXPECT_EQ(signalLook(*device).level, level) << sign;
  }
  // The device's own value must be cleared first, or the last one, "x", would still decide the
  // level and the network's 80 would not be used.
  device->wifiSign.set(std::nullopt);
  model::WifiMode mode;
  mode.dbm0 = "80";
  device->currentWifiMode.set(mode);
  EXPECT_EQ(signalLook(*device).level, 4) << "the network's strength when the device reports none";

  EXPECT_EQ(activationText("not a number"), "");
  // The milliseconds are made from a local date and time, so the expected text does not depend on
  // the machine's time zone. The one-digit parts check the zero padding.
  EXPECT_EQ(activationText(std::to_string(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)).toMSecsSinceEpoch())),
            "2024-03-05 07:08:09");
}

// The battery help page: the id is one query value whatever it holds, the language
// follows the UI, and the dialog keeps 16:9 inside the window less its margins.
TEST(BatteryWebPage, TheAddressCarriesTheWholeIdAndTheDialogKeepsSixteenByNine) {
  struct AddressCase {
    std::string id;
    bool chinese;
    const char* expected;
  };
  // Chinese adds no language item. The last id holds characters that would otherwise split the
  // query: its & would start a second language item and its # a fragment.
  for (const AddressCase& c : {AddressCase{"BAT123", true, "https://m.host:8443/deviceBatteryLevel_h5/index?did=BAT123"},
                               AddressCase{"BAT123", false,
                                           "https://m.host:8443/deviceBatteryLevel_h5/index?did=BAT123&language=en"},
                               AddressCase{"A&language=zh#x+y %", false,
                                           "https://m.host:8443/deviceBatteryLevel_h5/index"
                                           "?did=A%26language%3Dzh%23x%2By%20%25&language=en"}}) {
    SCOPED_TRACE(c.id);
    const QUrl url = battery_web::batteryWebAddress("m.host:8443", c.id, c.chinese);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.expected);
    const QUrlQuery query(url);
    // Reading the item back proves that the encoding loses nothing: the decoded value equals the
    // id it was built from.
    EXPECT_EQ(query.queryItemValue("did", QUrl::FullyDecoded).toStdString(), c.id);
    EXPECT_FALSE(url.hasFragment());
  }

  struct SizeCase {
    QSizeF window;
    QSizeF dialog;
  };
  // The figures fit a width limit of 920 and margins of 40 across and 96 down. For 1000x400 the
  // height left is 304, and 304 * 16 / 9 = 540.444; for 640x656 the width left is 600, and 600 * 9
  // / 16 = 337.5.
  for (const SizeCase& c : {SizeCase{{1920, 1080}, {920, 517.5}},   // the width rules
                            SizeCase{{1000, 400}, {540.444, 304}},  // the height rules
                            SizeCase{{640, 656}, {600, 337.5}},
                            SizeCase{{10, 10}, {1, 0.5625}}}) {   // never below 1 before the ratio
    const QSizeF got = battery_web::batteryWebDialogSize(c.window);
    EXPECT_NEAR(got.width(), c.dialog.width(), 0.001) << c.window.width() << "x" << c.window.height();
    EXPECT_NEAR(got.height(), c.dialog.height(), 0.001) << c.window.width() << "x" << c.window.height();
  }
}

}  // namespace
}  // namespace pages::health_rows
