// The cloud-service state of a device: pushed packages by device kind, the date and
// cycle rules on a fake clock, the main API's answers when nothing was pushed, the
// AOV answer and the paid package's start.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/service_locator.h"
#include "model/providers/services/device_cloud_state.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "provider_world.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace cloud_state_test {

using nlohmann::json;
using services::DeviceCloudState;

constexpr const char* kDevice = "RVXA-000101-KQWTE";

// Runs with the clock standing at noon on 17 December 2026 and one device model in the located
// provider. The tests change that model to steer the state and read back what the state wrote to
// it.
class DeviceCloudStateTest : public AccountCloudTest {
 protected:
  void SetUp() override {
    AccountCloudTest::SetUp();
    signInOwner();
    clock_.setNow(noon_);
    model_ = std::make_shared<DeviceModel>(kDevice, nullptr);
    devices_->models = {model_};
    core::Locator::global().put<IDeviceProvider>(devices_);
  }
  // Has to name each path a test passes to setStatus, so a test that sets another path needs it
  // added here. The base fixture is torn down last, since the simulator is still used before it.
  void TearDown() override {
    for (const char* path : {"/D004/info", "/D015/status/show", "/d020/info", "/D015/cycle/list", "/D004/isSupport"})
      (void)sim().setStatus(path, 0);
    AccountCloudTest::TearDown();
  }
  // Stores the entry as pushed data of user 100001, the id the stores are asked for, keyed by the
  // device.
  void push(const json& entry) {
    ASSERT_TRUE(stores::ConfigManager::getInstance().setCloudServiceData("100001", json{{kDevice, entry}}.dump()));
  }
  // The valid days the stores hold for the device, none when nothing is kept.
  std::optional<int64_t> kept() { return stores::DeviceManager::getInstance().value(kDevice, stores::keys::cloudValidDays); }
  // Counts from the fixed noon, not from the clock, so it does not follow a test that moves the
  // clock.
  int64_t secondsFromNow(int64_t seconds) const { return noon_.toSecsSinceEpoch() + seconds; }

  const QDateTime noon_{QDate(2026, 12, 17), QTime(12, 0)};
  std::shared_ptr<ModelListDeviceProvider> devices_ = std::make_shared<ModelListDeviceProvider>();
  ModelPtr model_;
  DeviceCloudState cloud_;
};

// Each case pushes one package and compares both the returned info and the days kept in the store.
// A cycle other than 7 reads as 30: the pushed 15 comes back as "30".
TEST_F(DeviceCloudStateTest, PushedOrdinaryPackagesFollowTheCycleAndDateRules) {
  const struct {
    const char* name;
    json entry;
    // Three outcomes: true with a cycle, false when result is false even though a cycle is given,
    // none when there is a deadline but no cycle.
    std::optional<bool> open;
    std::optional<std::string> cycle;
    // One more than the cycle while the package runs, 7 to 8 and 30 to 31, and 4 once it has
    // expired.
    std::optional<int64_t> kept;
    // Whole days to the deadline plus one: an hour ahead gives 0 + 1, three days ahead 3 + 1. One
    // second ago also gives 1.
    std::optional<int64_t> diffDay;
    // Cannot be read off diffDay: an hour ahead and one second ago both give 1, yet only the
    // second is expired.
    std::optional<bool> expired;
  } cases[] = {
      {"7-day cycle", {{"D004", "7"}, {"D004_deadline", secondsFromNow(3600)}, {"D004_action", true}}, true, "7", 8, 1, false},
      {"other cycles are 30 days", {{"D004", 15}, {"D004_deadline", secondsFromNow(3 * 86400)}}, true, "30", 31, 4, false},
      {"one second ago", {{"D004", "7"}, {"D004_deadline", secondsFromNow(-1)}}, true, "7", 4, 1, true},
      {"no service", {{"result", false}, {"D004", "7"}}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"deadline without cycle", {{"D004_deadline", secondsFromNow(60)}}, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the days kept by the case before would show up in the cases that expect none.
    ASSERT_TRUE(stores::DeviceManager::getInstance().setCloudValidDay(kDevice, std::nullopt));
    push(c.entry);
    const auto info = await(cloud_.getDeviceCloudInfoModel(kDevice));
    EXPECT_EQ(info->isOpen, c.open);
    EXPECT_EQ(info->cycleDays, c.cycle);
    EXPECT_EQ(kept(), c.kept);
    EXPECT_EQ(info->diffDay, c.diffDay);
    EXPECT_EQ(info->isExpiration, c.expired);
  }
  EXPECT_TRUE(requestsSinceStart("/D004/info").empty()) << "pushed data answers without a request";
}

// The steps share one device and its stored values, so their order matters: each push gives new
// data, but the kept days carry over until a step changes them.
TEST_F(DeviceCloudStateTest, LowPowerBkAndUnifiedPackages) {
  // A mains camera with the BK flag reads D028 and ignores D015.
  ASSERT_TRUE(stores::DeviceManager::getInstance().setValue(kDevice, stores::keys::bk, true));
  push({{"D015", "7"}, {"D015_deadline", secondsFromNow(60)}, {"D028", "14"}, {"D028_deadline", secondsFromNow(86400)}});
  auto info = await(cloud_.getDeviceCloudInfoModel(kDevice, false));
  EXPECT_EQ(info->cycleDays, std::optional<std::string>("14"));
  // The 14 days of D028 plus one; the 7 of D015 would have given 8.
  EXPECT_EQ(kept(), 15);
  // Cleared so that the steps below are not read by the BK rule.
  ASSERT_TRUE(stores::DeviceManager::getInstance().setValue(kDevice, stores::keys::bk, false));

  // A low-power camera without service loses its kept days.
  push({{"result", "false"}});
  // Here result is the string "false", which has the same effect as the boolean.
  info = await(cloud_.getDeviceCloudInfoModel(kDevice, true));
  EXPECT_EQ(info->isOpen, std::optional<bool>(false));
  // The first step left 15 here, so none means the value was removed and not merely left unset.
  EXPECT_FALSE(kept().has_value());

  // The unified package wins over D004 and decides the model's uniteCloud.
  push({{"D004", "7"}, {"D004_deadline", secondsFromNow(86400)}, {"D025", "60"}, {"D025_deadline", secondsFromNow(-5)},
        {"AI104_deadline", secondsFromNow(100)}});
  info = await(cloud_.getDeviceCloudInfoModel(kDevice));
  EXPECT_EQ(info->cycleDays, std::optional<std::string>("60"));
  // The D025 deadline passed five seconds ago, so the unified package is off although its cycle of
  // 60 is still reported.
  EXPECT_EQ(info->isUniteCloud, std::optional<bool>(false));
  EXPECT_EQ(model_->uniteCloud.value(), std::optional<int64_t>(0));
  // The value for an expired package, not 61, and not the 8 that the running D004 would give.
  EXPECT_EQ(kept(), 4);
  EXPECT_EQ(info->isSmallModelCloud, std::optional<bool>(true));

  // A deadline that is no integer stops the building with what was set so far.
  push({{"D004", "7"}, {"D004_deadline", "soon"}});
  info = await(cloud_.getDeviceCloudInfoModel(kDevice));
  EXPECT_EQ(info->isOpen, std::optional<bool>(true));
  EXPECT_FALSE(info->diffDay.has_value());
}

// The service gives bare dates, which count from midnight, so at noon today's date is 0.5 days
// back and yesterday's 1.5. The expected ordinary values fit rounding toward zero, 0 and -1, the
// low-power ones rounding down, -1 and -2. Today's date is not expired for either kind, even where
// the count is -1.
TEST_F(DeviceCloudStateTest, QueriedAnswersCountDaysFromMidnight) {
  const struct {
    const char* name;
    bool lowPower;
    const char* date;
    int64_t diffDay;
    bool expired;
  } cases[] = {
      {"ordinary, today", false, "2026-12-17", 0, false},
      {"ordinary, yesterday", false, "2026-12-16", -1, true},
      {"low-power, today", true, "2026-12-17", -1, false},
      {"low-power, yesterday", true, "2026-12-16", -2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two kinds ask different paths, and the answers differ in shape: low-power nests date and
    // cycle under info, ordinary has them at the top with the cycle inside key.
    if (c.lowPower)
      ASSERT_TRUE(sim().setStatus("/D015/status/show", 200,
                                  {{"isOpen", true}, {"info", {{"expirationTime", c.date}, {"cycle", 7}}}}));
    else
      ASSERT_TRUE(sim().setStatus("/D004/info", 200,
                                  {{"isOpen", true}, {"key", "7day"}, {"expirationTime", c.date}, {"activation", "1"}}));
    const auto info = await(cloud_.getDeviceCloudInfoModel(kDevice, c.lowPower));
    EXPECT_EQ(info->isOpen, std::optional<bool>(true));
    EXPECT_EQ(info->diffDay, c.diffDay);
    EXPECT_EQ(info->isExpiration, c.expired);
    if (!c.lowPower) {
      // The same 8 and 4 as for a pushed 7-day package, here taken from "7day".
      EXPECT_EQ(kept(), c.expired ? 4 : 8);
      // The answer carries the string "1", which is read as a number.
      EXPECT_EQ(info->activation, std::optional<int64_t>(1));
    }
  }
}

// One end time twelve hours ahead is read by two methods. Both give a diffDay of 1, but they
// disagree on whether it has expired, and the test fixes that difference.
TEST_F(DeviceCloudStateTest, AovAnswersTwelveHoursAhead) {
  model_->supportAovCloud.set(1);
  const std::string end = noon_.addSecs(12 * 3600).toString(Qt::ISODate).toStdString();
  // The ordinary package is closed, so the AOV result below can come only from the second path.
  ASSERT_TRUE(sim().setStatus("/D004/info", 200, {{"isOpen", false}}));
  ASSERT_TRUE(sim().setStatus("/d020/info", 200, {{"isOpen", true}, {"info", {{"cycle", 7}, {"expirationTime", end}}}}));
  const auto built = await(cloud_.getDeviceCloudInfoModel(kDevice));
  EXPECT_EQ(built->isAovCloud, std::optional<bool>(true));
  EXPECT_EQ(built->diffDay, std::optional<int64_t>(1));
  EXPECT_EQ(built->isExpiration, std::optional<bool>(false));

  // With the flag off the direct AOV query still answers; it does not depend on the model's
  // support.
  model_->supportAovCloud.set(0);
  const auto aov = await(cloud_.getDeviceAOVInfoModel(kDevice, true));
  EXPECT_EQ(aov->isOpen, std::optional<bool>(true));
  EXPECT_EQ(aov->diffDay, std::optional<int64_t>(1));
  EXPECT_EQ(aov->isExpiration, std::optional<bool>(true)) << "the AOV answer counts 0 days as expired";
}

// The limit is 259200 seconds, three days. In the first case the cycles are 400000 - 200000 =
// 200000 apart, so they count as one package starting at 100000. In the second the gap is exactly
// 259200, which no longer joins, and the start is 400000. The clock at 500000 lies in the later
// cycle.
TEST_F(DeviceCloudStateTest, PaidPackageStartJoinsCyclesLessThanThreeDaysApart) {
  clock_.setNow(QDateTime::fromSecsSinceEpoch(500000));
  auto& devices = stores::DeviceManager::getInstance();
  const struct {
    int64_t previousEnd;
    int64_t expectedStart;
  } cases[] = {{200000, 100000}, {400000 - 259200, 400000}};
  for (const auto& c : cases) {
    // A stored start would answer without a request, and the second case would then see the result
    // of the first.
    ASSERT_TRUE(devices.setPackageStart(kDevice, std::nullopt));
    ASSERT_TRUE(sim().setStatus("/D015/cycle/list", 200,
                                {{"result", json::array({{{"startTime", 100000}, {"endTime", c.previousEnd}},
                                                         {{"startTime", 400000}, {"endTime", 900000}}})}}));
    EXPECT_EQ(await(cloud_.getPayCloudPackageStartTime(kDevice)).toSecsSinceEpoch(), c.expectedStart);
    // The end comes from the later cycle, whether or not the two are joined.
    EXPECT_EQ(devices.value(kDevice, stores::keys::packageEnd), 900000);
  }
  const size_t asked = requestsSinceStart("/D015/cycle/list").size();
  // The last case stored 400000 to 900000, and the clock at 500000 lies within it.
  EXPECT_EQ(await(cloud_.getPayCloudPackageStartTime(kDevice)).toSecsSinceEpoch(), 400000);
  EXPECT_EQ(requestsSinceStart("/D015/cycle/list").size(), asked) << "a stored package covering now answers";

  // Support: a failed request answers true and stores nothing; the switch reads only the status.
  ASSERT_TRUE(sim().setStatus("/D004/isSupport", 500));
  EXPECT_TRUE(await(cloud_.getCloudSupport(kDevice)));
  EXPECT_FALSE(devices.value(kDevice, stores::keys::supportCloud).has_value());
}

}  // namespace cloud_state_test
}  // namespace model::testing
