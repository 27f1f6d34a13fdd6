// The operations sweep against cloudsim: conditional requests with the cached tag,
// the per-device options applied to the models, shared user-config requests, the
// settings-page fall-back, the advertisement switches, and the value-added services.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "await_task.h"
#include "core/service_locator.h"
#include "model/providers/services/operations_config.h"
#include "model/providers/services/value_added_services.h"
#include "model/providers/services/voucher_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "provider_world.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model::testing {
namespace operations_test {

using nlohmann::json;
using services::OperationsConfig;
using services::ValueAddedServices;

constexpr const char* kOwnDevice = "RVXA-000101-KQWTE";
constexpr const char* kSharedDevice = "NVRB-000202-LMNPQ";
constexpr const char* kDevicePath = "/cfg/custom-config/api/config/get/device/custom";
constexpr const char* kCustomPath = "/cfg/custom-config/api/config/get/user/custom";
constexpr const char* kSystemPath = "/cfg/custom-config/api/config/get/user/system";
constexpr const char* kAdsPath = "/cfg/custom-config/api/config/get/user/ads";
constexpr const char* kVasPath = "/cfg/custom-config/api/config/get/device/vas";
constexpr const char* kVoucherPath = "/cfg/voucherClient/currentVoucher/selectVoucherByDeviceIdsV2";

class OperationsConfigTest : public AccountCloudTest {
 protected:
  void SetUp() override {
    AccountCloudTest::SetUp();
    signInOwner();
    own_ = std::make_shared<DeviceModel>(kOwnDevice, nullptr);
    shared_ = std::make_shared<DeviceModel>(kSharedDevice, nullptr);
    shared_->isSharedDevice.set(true);
    devices_->models = {own_, shared_};
    core::Locator::global().put<IDeviceProvider>(devices_);
  }
  void TearDown() override {
    for (const char* path : {kDevicePath, kCustomPath, kSystemPath, kAdsPath, kVasPath, kVoucherPath}) {
      (void)sim().setStatus(path, 0);
      sim().setDelay(path, std::chrono::milliseconds(0));
    }
    AccountCloudTest::TearDown();
  }
  stores::ConfigManager& config() { return stores::ConfigManager::getInstance(); }
  stores::DeviceManager& deviceStore() { return stores::DeviceManager::getInstance(); }

  std::shared_ptr<ModelListDeviceProvider> devices_ = std::make_shared<ModelListDeviceProvider>();
  ModelPtr own_;
  ModelPtr shared_;
  OperationsConfig operations_;
};

TEST_F(OperationsConfigTest, DeviceConfigIsAskedWithTheStoredTagAndAppliedToTheModels) {
  await(operations_.requestDeviceCustomConfig());
  auto sent = requestsSinceStart(kDevicePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0]["headers"].contains("If-None-Match"));
  EXPECT_EQ(sent[0]["body"]["targetInfoList"],
            json::parse(R"([{"id":"RVXA-000101-KQWTE","mark":1},{"id":"NVRB-000202-LMNPQ","mark":0}])"));

  ASSERT_TRUE(own_->operationConfig.value());
  const DeviceOperationConfig& ipc = *own_->operationConfig.value();
  EXPECT_EQ(ipc.deviceConfig, 1);
  EXPECT_EQ(ipc.cellBanner, 1);
  EXPECT_EQ(ipc.cloudVideoSeconds, 30);
  EXPECT_EQ(ipc.cloudFreeDaysOutside, 7);
  EXPECT_EQ(ipc.cloudFreeDaysInside, 7);
  EXPECT_EQ(ipc.alarmVideoSeconds, 0);
  // Both blocks: the "cd_device" one is read, its alarm speed the local playback speed.
  ASSERT_TRUE(shared_->operationConfig.value());
  const DeviceOperationConfig& cd = *shared_->operationConfig.value();
  EXPECT_EQ(cd.alarmPictureShow, 1);
  EXPECT_EQ(cd.alarmVideoSeconds, 15);
  EXPECT_EQ(cd.alarmVideoSpeed, 4);
  EXPECT_EQ(cd.cloudVideoSeconds, 0);
  EXPECT_EQ(cd.cloudFreeDaysOutside, -2);
  EXPECT_EQ(cd.tfListShow, 1);
  EXPECT_EQ(cd.tfVideoSpeed, 4);
  EXPECT_TRUE(config().getYunYingDeviceConfigData(kSharedDevice).has_value());
  const auto cached = config().getDeviceCustomConfigData("100001");
  ASSERT_TRUE(cached);

  // The second request carries the tag and each device's echoed values; 304 keeps all.
  own_->operationConfig.set(nullptr);
  await(operations_.requestDeviceCustomConfig());
  sent = requestsSinceStart(kDevicePath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["headers"]["If-None-Match"], "cfg-tag-100001-v1");
  EXPECT_EQ(sent[1]["body"]["targetInfoList"][0]["labelMark"], 3);
  EXPECT_EQ(sent[1]["body"]["targetInfoList"][0]["deviceLabel"], json::parse(R"({"tier":"gold"})"));
  EXPECT_FALSE(sent[1]["body"]["targetInfoList"][1].contains("labelMark"));
  EXPECT_EQ(config().getDeviceCustomConfigData("100001"), cached);
  EXPECT_FALSE(own_->operationConfig.value()) << "a 304 applies nothing";
}

TEST_F(OperationsConfigTest, ACorruptedCacheIsSentWithoutTagAndReplaced) {
  ASSERT_TRUE(config().setDeviceCustomConfigData("100001", std::string("{\"hashTag\":")));
  ASSERT_TRUE(config().setUserCustomConfigData("100001", std::string("[[[not json")));
  await(operations_.requestDeviceCustomConfig());
  EXPECT_TRUE(await(operations_.requestUserCustomConfig()));
  const auto device = requestsSinceStart(kDevicePath);
  const auto custom = requestsSinceStart(kCustomPath);
  ASSERT_EQ(device.size(), 1u);
  ASSERT_EQ(custom.size(), 1u);
  EXPECT_FALSE(device[0]["headers"].contains("If-None-Match"));
  EXPECT_FALSE(custom[0]["headers"].contains("If-None-Match"));
  EXPECT_EQ(json::parse(*config().getDeviceCustomConfigData("100001"))["hashTag"], "cfg-tag-100001-v1");
  EXPECT_TRUE(json::parse(*config().getUserCustomConfigData("100001")).contains("settings"));
}

TEST_F(OperationsConfigTest, OverlappingSweepsShareOneUserCustomConfigRequest) {
  sim().setDelay(kCustomPath, std::chrono::milliseconds(600));
  auto first = std::make_unique<UserProvider>(services());
  core::Locator::global().put<IDeviceProvider>(devices_);
  ASSERT_TRUE(testsupport::awaitTaskVoid(first->fetchOperationCustomConfigData()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(first->fetchOperationCustomConfigData()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsSinceStart(kDevicePath).size() >= 2; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return config().getUserCustomConfigData("100001").has_value(); }, 5000));
  QTest::qWait(700);
  EXPECT_EQ(requestsSinceStart(kCustomPath).size(), 1u);
  EXPECT_EQ(requestsSinceStart(kSystemPath).size(), 1u) << "the system request is shared too";
  EXPECT_EQ(requestsSinceStart(kDevicePath).size(), 2u);
}

TEST_F(OperationsConfigTest, SystemSettingsPageFallsBackToTheCustomConfig) {
  const auto page = [] { return stores::Preferences::instance().get(stores::keys::userSystemSettingPage, "100001"); };
  struct Case {
    const char* name;
    int systemStatus;
    json system;
    json custom;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {"page 1 delivered", 200, {{"status", 200}, {"data", {{"system_setting_page", 1}}}}, nullptr, 1},
      {"2 falls back to layout new", 200, {{"status", 200}, {"data", {{"system_setting_page", 2}}}},
       {{"status", 200}, {"data", {{"device_setting", {{"layout", "new"}}}}}}, 1},
      {"settings page wins", 200, {{"status", 200}, {"data", {{"system_setting_page", "x"}}}},
       {{"status", 200}, {"data", {{"settings", {{"system_setting_page", 0}}}, {"device_setting", {{"layout", 1}}}}}}, 0},
      {"none gives 0", 200, {{"status", 200}, {"data", {{"system_setting_page", 2}}}},
       {{"status", 200}, {"data", {{"other", 1}}}}, 0},
      {"HTTP failure stores nothing", 500, {{"status", 500}}, {{"status", 200}, {"data", {{"other", 1}}}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(stores::Preferences::instance().remove(stores::keys::userSystemSettingPage, "100001"));
    ASSERT_TRUE(sim().setStatus(kSystemPath, c.systemStatus, c.system));
    if (!c.custom.is_null()) {
      ASSERT_TRUE(sim().setStatus(kCustomPath, 200, c.custom));
    }
    await(operations_.requestUserSystemConfig());
    EXPECT_EQ(page(), c.expected);
    (void)sim().setStatus(kCustomPath, 0);
  }
  EXPECT_EQ(config().getUserSystemSettingUi("100001"), 0);
}

TEST_F(OperationsConfigTest, AdvertisementSwitchesCompareTheirTextWithOne) {
  const struct {
    json onOff;
    bool expected;
  } cases[] = {{1, true}, {"1", true}, {true, false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onOff.dump());
    ASSERT_TRUE(sim().setStatus(kAdsPath, 200,
                                {{"status", 200}, {"data", {{"hashTag", "t"}, {"onOff", c.onOff}, {"feedOnOff", c.onOff}}}}));
    await(operations_.requestAdUserConfig());
    EXPECT_EQ(stores::Preferences::instance().get(stores::keys::newStartPageOpen, "100001"), c.expected);
    EXPECT_EQ(stores::Preferences::instance().get(stores::keys::adNativeDisplayFlag, "100001"), c.expected);
  }
  const auto sent = requestsSinceStart(kAdsPath);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_FALSE(sent[0]["headers"].contains("If-None-Match"));
  EXPECT_EQ(sent[1]["headers"]["If-None-Match"], "t");
  EXPECT_EQ(sent[0]["body"]["deviceInfos"][0]["deviceId"], kOwnDevice);
}

TEST(VoucherInfoTest, AIAlarmPackageFromTheVoucherList) {
  const int64_t ms = 1797465600123;
  const std::string local =
      QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
  const struct {
    const char* name;
    nlohmann::ordered_json list;
    std::optional<std::array<int64_t, 2>> expected;  // status, sales
    std::optional<std::string> expiry;
  } cases[] = {
      {"in service", {{{"bizType", "AI100"}, {"markStatus", "3"}, {"finalExpireTime", ms}}}, {{1, 0}}, local},
      {"sales goods", {{{"bizType", "AI100"}, {"markStatus", 1}, {"finalExpireTime", ms}}}, {{0, 1}}, std::nullopt},
      {"expired mark", {{{"bizType", "AI100"}, {"markStatus", "4"}}}, {{2, 0}}, std::nullopt},
      {"status 0 without product type", {{{"bizType", "AI100"}, {"status", 0}}}, {{2, 0}}, std::nullopt},
      {"status 0 product type 0", {{{"bizType", "AI100"}, {"status", "0"}, {"productType", 0}}}, {{0, 0}}, std::nullopt},
      {"status 1", {{{"bizType", "AI100"}, {"status", 1}, {"finalExpireTime", ms}}}, {{1, 0}}, local},
      {"first AI100 counts", {{{"bizType", "CLOUD"}}, {{"bizType", "AI100"}, {"markStatus", 3}}}, {{1, 0}}, std::nullopt},
      {"no AI100", {{{"bizType", "CLOUD"}, {"markStatus", 3}}}, std::nullopt, std::nullopt},
      {"not a list", {{"bizType", "AI100"}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = services::AI100VoucherInfo::fromList(c.list);
    ASSERT_EQ(info.has_value(), c.expected.has_value());
    if (!info) continue;
    EXPECT_EQ(info->packageStatus, (*c.expected)[0]);
    EXPECT_EQ(info->salesGoods, (*c.expected)[1]);
    EXPECT_EQ(info->expireTime, c.expiry);
  }
}

TEST_F(OperationsConfigTest, VouchersAreStoredWhenChangedAndReappliedFromTheCache) {
  ValueAddedServices services;
  const int64_t ms = 1797465600000;
  const json vouchers = {{kOwnDevice, {{{"bizType", "AI100"}, {"markStatus", "3"}, {"finalExpireTime", ms}}}}};
  // "changed" false without a cache stores nothing.
  ASSERT_TRUE(sim().setStatus(kVoucherPath, 200, {{"status", 200}, {"data", {{"changed", false}, {"hash", "h1"}}}}));
  await(services.requestDeviceVoucher());
  EXPECT_FALSE(deviceStore().value(kOwnDevice, stores::keys::aiAlarmPackageStatus).has_value());

  ASSERT_TRUE(sim().setStatus(kVoucherPath, 200,
                              {{"status", 200}, {"data", {{"changed", true}, {"hash", "h1"}, {"data", vouchers}}}}));
  await(services.requestDeviceVoucher());
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::aiAlarmPackageStatus), 1);
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::aiAlarmSalesGoods), 0);
  EXPECT_TRUE(deviceStore().value(kOwnDevice, stores::keys::aiAlarmPackageTimes).has_value());
  EXPECT_EQ(requestsSinceStart(kVoucherPath).back()["body"]["deviceIds"], json::array({kOwnDevice, kSharedDevice}));

  ASSERT_TRUE(deviceStore().setAIAlarmPackageStatus(kOwnDevice, 0));
  ASSERT_TRUE(sim().setStatus(kVoucherPath, 200, {{"status", 200}, {"data", {{"changed", false}, {"hash", "h1"}}}}));
  await(services.requestDeviceVoucher());
  EXPECT_EQ(requestsSinceStart(kVoucherPath).back()["body"]["hash"], "h1");
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::aiAlarmPackageStatus), 1) << "the cached vouchers apply";
}

TEST_F(OperationsConfigTest, ValueAddedServiceCodesAndTheOnlineGuardWindows) {
  ValueAddedServices services;
  ASSERT_TRUE(deviceStore().setOnlineGuardPackageStatus(kSharedDevice, 2));
  ASSERT_TRUE(deviceStore().setOnlineGuardServiceTime(kSharedDevice, std::string(R"([{"start":"00:00","end":"23:59"}])")));
  const json list = json::array({
      {{"targetId", kOwnDevice}, {"online_guard", {{"order_status", 5}}}, {"phone_alarm", {{"order_status", 5}}}},
      {{"targetId", kSharedDevice}, {"online_guard", {{"order_status", -1}}}, {"ai_alarm", {{"order_status", 2}}}},
      {{"online_guard", {{"order_status", 1}}}},
  });
  ASSERT_TRUE(sim().setStatus(kVasPath, 200, {{"status", 200}, {"data", {{"hashTag", "v1"}, {"deviceList", list}}}}));
  await(services.requestDeviceVas());
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::onlineGuardPackageStatus), 0);
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::supportOnlineGuard), true);
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::telephoneAlarmPackageStatus), 6);
  EXPECT_EQ(deviceStore().value(kOwnDevice, stores::keys::supportAiAlarm), false);
  EXPECT_EQ(deviceStore().value(kSharedDevice, stores::keys::supportOnlineGuard), false);
  EXPECT_EQ(deviceStore().value(kSharedDevice, stores::keys::onlineGuardPackageStatus), 2) << "-1 keeps the code";
  EXPECT_FALSE(deviceStore().value(kSharedDevice, stores::keys::onlineGuardServiceTimes).has_value());
  EXPECT_EQ(deviceStore().value(kSharedDevice, stores::keys::supportAiAlarm), true);
  EXPECT_EQ(own_->isSupportOnlineGuard.value(), true);
  EXPECT_FALSE(own_->isOnlineGuardWorking.value());

  // In service with windows: the working state follows the clock.
  const QTime now = clock_.now().time();
  const auto window = [](QTime from, QTime to) {
    return json::array({{{"start", from.toString("HH:mm:ss").toStdString()}, {"end", to.toString("HH:mm:ss").toStdString()}}});
  };
  const struct {
    const char* name;
    int orderStatus;
    json plan;
    bool working;
  } cases[] = {
      {"inside the window", 1, window(now.addSecs(-60), now.addSecs(60)), true},
      {"outside the window", 1, window(now.addSecs(120), now.addSecs(240)), false},
      {"ordered, not serving", 2, window(now.addSecs(-60), now.addSecs(60)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json entry = {{"targetId", kOwnDevice},
                        {"online_guard",
                         {{"order_status", c.orderStatus}, {"service_expiration_time", "2027-01-01"}, {"plan", c.plan}}}};
    ASSERT_TRUE(sim().setStatus(kVasPath, 200,
                                {{"status", 200}, {"data", {{"hashTag", "v2"}, {"deviceList", json::array({entry})}}}}));
    await(services.requestDeviceVas());
    EXPECT_EQ(own_->isOnlineGuardWorking.value(), c.working);
  }
  EXPECT_EQ(own_->onlineGuardPackageStatus.value(), stores::PackageStatus::expired) << "order 2 reads as expired";
  EXPECT_EQ(requestsSinceStart(kVasPath).back()["headers"]["If-None-Match"], "v2");
}

}  // namespace operations_test
}  // namespace model::testing
