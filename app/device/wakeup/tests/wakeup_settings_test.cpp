// Wake-up settings and the master the instance picks from the account's region.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/kv_store.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"
#include "device/wakeup/device_wakeup_server.h"

namespace device {
namespace {

// Names under .invalid are reserved and never resolve, so settings nobody filled in cannot reach a
// server by accident.
TEST(WakeupSettings, DefaultsPointAtNoRealHostAndKeysHaveNoValue) {
  const WakeupSettings defaults;
  EXPECT_TRUE(defaults.defaultMasterHost.ends_with(".invalid"));
  EXPECT_TRUE(defaults.masterHost("3").ends_with(".invalid"));
  EXPECT_EQ(defaults.wifiPort, 32320);
  EXPECT_EQ(defaults.mobilePort, 12320);
  EXPECT_TRUE(defaults.accessKey.empty());
  EXPECT_TRUE(defaults.signingKey.empty());

  std::vector<std::string> problems;
  // Two members are reported as problems: "mobilePort", whose value is text, and the unknown
  // "bogus". Neither spoils the rest: the good members are taken over and mobilePort keeps its
  // default of 12320.
  const auto set = WakeupSettings::fromJson(
      nlohmann::json{{"defaultMasterHost", "127.0.0.1"}, {"wifiPort", 4000}, {"accessKey", "AK"}, {"mobilePort", "x"},
                     {"bogus", 1}},
      &problems);
  EXPECT_EQ(set.defaultMasterHost, "127.0.0.1");
  EXPECT_EQ(set.wifiPort, 4000);
  EXPECT_EQ(set.mobilePort, 12320);
  EXPECT_EQ(set.keys().accessKey, "AK");
  EXPECT_EQ(problems.size(), 2u);
}

TEST(WakeupSettings, TheMasterFollowsTheAccountsRegionAndIsTheDefaultWithoutOne) {
  QTemporaryDir dir;
  auto store = core::KvStore::open(dir.filePath("prefs.db").toStdString());
  ASSERT_TRUE(store);
  stores::Preferences::instance().attach(store.get());
  auto& devices = stores::DeviceManager::getInstance();
  WakeupSettings settings;
  settings.defaultMasterHost = "127.0.0.1";
  settings.regionMasterHostPrefix = "127.0.0.";
  settings.regionMasterHostDomain = "";
  settings.wifiPort = settings.mobilePort = 1;  // nothing listens there
  DeviceWakeUpServer::setSettings(settings);

  // Each step changes the region first and then rebuilds the instance, so the host checked is the
  // one picked under the region just set.
  EXPECT_EQ(DeviceWakeUpServer::reloadAagin().masterHost(), "127.0.0.1");
  ASSERT_TRUE(devices.setRegionByCode("2"));
  EXPECT_EQ(DeviceWakeUpServer::reloadAagin().masterHost(), "127.0.0.2");
  ASSERT_TRUE(devices.setRegionByCode(std::nullopt));
  EXPECT_EQ(DeviceWakeUpServer::reloadAagin().masterHost(), "127.0.0.1");

  // The instance goes first, then the preferences let go of the store. They outlive this test and
  // would otherwise keep a pointer to a store that is destroyed when the test returns.
  DeviceWakeUpServer::dropInstance();
  stores::Preferences::instance().attach(nullptr);
}

}  // namespace
}  // namespace device
