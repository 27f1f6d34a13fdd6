// What the firmware dialogs offer for a device's versions, access point and battery, and
// which devices get the NVR texts.
#include <gtest/gtest.h>

#include <QDateTime>

#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"

namespace pages::firmware_upgrade {
namespace {

// The id serves as the info's id and name fields and as the model's id. Versions, access point and
// battery are left for each test to set.
std::shared_ptr<model::DeviceModel> deviceOf(const std::string& id, const std::string& type) {
  auto info = std::make_shared<model::DeviceInfo>(id, "pw", type, "C1", QDateTime(), std::nullopt, "", 0, id, false, "c");
  return std::make_shared<model::DeviceModel>(id, info);
}

TEST(FirmwareUpgradeRules, TheLookAndTheButtonFollowTheVersionsAndTheAccessPoint) {
  struct Case {
    std::optional<std::string> current;
    std::optional<std::string> offered;
    bool isAP;
    bool upgradeLook;
    bool upgradeNow;
  };
  const std::vector<Case> cases = {
      {"1.2.3.4", "1.2.3.5", false, true, true},
      {"1.2.3.4", "1.2.3.5", true, true, false},     // on the camera's access point
      {"1.2.3.4", "1.2.3.4", false, false, false},   // up to date
      {"1.2.3.4", std::nullopt, false, false, false},  // the service never answered
      {std::nullopt, "1.2.3.5", false, true, false},   // the device's own version unknown
      {std::nullopt, std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current.value_or("none") + " / " + c.offered.value_or("none") + (c.isAP ? " AP" : ""));
    // A new device for each case, so no value carries over from the row before.
    auto device = deviceOf("CAM1", "IPC");
    device->currentSystemVer.set(c.current);
    device->seviceSystemVer.set(c.offered);
    device->isAP.set(c.isAP);
    EXPECT_EQ(showsUpgradeLook(*device), c.upgradeLook);
    EXPECT_EQ(offersUpgradeNow(*device), c.upgradeNow);
  }
}

TEST(FirmwareUpgradeRules, BelowTwentyPercentTheBatteryTipComesAndOnlyAnNvrHostGetsTheNvrTexts) {
  auto device = deviceOf("CAM1", "IPC");
  // The limit is strict: 19 gives the tip, 20 does not. An unknown battery gives none either and
  // appears as -1 in a failure message.
  for (const auto& [battery, tip] : std::vector<std::pair<std::optional<int64_t>, bool>>{
           {19, true}, {0, true}, {20, false}, {std::nullopt, false}}) {
    device->batteryRate.set(battery);
    EXPECT_EQ(needsBatteryTip(*device), tip) << battery.value_or(-1);
  }
  // The type alone does not decide: NVR1_3 has type NVR as well, but its id marks it as a channel.
  EXPECT_TRUE(isNvrHost(*deviceOf("NVR1", "NVR")));
  EXPECT_FALSE(isNvrHost(*deviceOf("NVR1_3", "NVR"))) << "a channel";
  EXPECT_FALSE(isNvrHost(*deviceOf("CAM1", "IPC")));
}

}  // namespace
}  // namespace pages::firmware_upgrade
