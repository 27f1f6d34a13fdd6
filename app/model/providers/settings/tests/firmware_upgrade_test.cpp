// The upgrade bars on a FakeClock with scripted device answers and fixed random steps.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "core/fake_clock.h"
#include "model/providers/settings/firmware_upgrade.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace model::settings {
namespace {

using namespace std::chrono_literals;

// Runs the upgrade bars of cameras, NVRs and NVR channels on a fake clock and checks the level,
// progress and timer left on the model. A test scripts the device's answers here, starts a bar on
// FirmwareUpgrade, advances the clock and reads the model; call counts show what the bar asked.
// Level 10 means a running bar, 20 an NVR or channel that ended on the offered version, a negative
// level a failure. Random steps are fixed to their maximum, so progress can be compared with exact
// numbers.
class ScriptedLinks : public FirmwareUpgradeLinks {
 public:
  QCoro::Task<DeviceConnectState> connectDevice(ModelPtr) override {
    ++connects;
    co_return connectAnswer;
  }
  // Reports are handed out in order, but the last one stays queued and repeats on later ticks, so
  // a single entry describes a steady device. An empty queue answers nullopt.
  QCoro::Task<std::optional<UpgradeReport>> upgradeReport(ModelPtr, std::optional<int> chn) override {
    reportChannels.push_back(chn);
    std::optional<UpgradeReport> report;
    if (!reports.empty()) {
      report = reports.front();
      if (reports.size() > 1) reports.pop_front();
    }
    co_return report;
  }
  QCoro::Task<bool> refreshVersion(ModelPtr model) override {
    ++refreshes;
    if (versionAfterRefresh) model->currentSystemVer.set(*versionAfterRefresh);
    co_return true;
  }
  // Without a scripted version this answers the one already on the model, which looks like a
  // camera that installed nothing. Unlike refreshVersion, it does not write to the model.
  QCoro::Task<std::optional<std::string>> readStatus(ModelPtr model) override {
    ++statusReads;
    co_return versionAfterStatus ? versionAfterStatus : model->currentSystemVer.value();
  }

  DeviceConnectState connectAnswer = DeviceConnectState::timeout;
  std::deque<std::optional<UpgradeReport>> reports;
  std::vector<std::optional<int>> reportChannels;
  std::optional<std::string> versionAfterRefresh;
  std::optional<std::string> versionAfterStatus;  // what the camera reports after its upgrade
  int connects = 0;
  int refreshes = 0;
  int statusReads = 0;
};

ModelPtr makeModel(const std::string& id, const std::string& type) {
  auto info = std::make_shared<DeviceInfo>(id, "pw", type, std::nullopt, QDateTime(), std::nullopt, "", 0, id, false, "n");
  auto model = std::make_shared<DeviceModel>(id, info);
  model->connectState.set(DeviceConnectState::connected);
  return model;
}

class FirmwareUpgradeTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so upgrade_ must stay declared after the clock and the
  // links it uses.
  core::FakeClock clock_;
  core::ScopedClock scoped_{clock_};
  ScriptedLinks links_;
  // The largest random step every time: cameras +2, NVR restart +3, channels +9.
  std::optional<FirmwareUpgrade> upgrade_{std::in_place, links_, [](int max) { return max; }, std::chrono::minutes(15)};

  // Bars still running end with their upgrades, and the reconnection waits they started
  // run out (they hold their models until then).
  void TearDown() override {
    // The upgrade object goes first so that its bars stop; the extra second then lets waits
    // already queued run out while the clock and links still exist.
    upgrade_.reset();
    clock_.advance(1s);
  }
};

TEST_F(FirmwareUpgradeTest, CameraBarCountsEverySecondAndEndsAfterReachingOneHundred) {
  auto model = makeModel("CAM1", "IPC");
  model->currentSystemVer.set("1.2.3.8");
  links_.versionAfterStatus = "1.2.3.9";
  upgrade_->startUpdateTimer(model);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  EXPECT_EQ(model->firmwareProgress.value(), 0);  // the first step is replaced by the reset
  clock_.advance(1s);
  EXPECT_EQ(model->firmwareProgress.value(), 2);
  // Jumping to an odd number exercises the cap: in steps of 2 from 0 the bar would reach 100
  // exactly and never try to pass it.
  model->firmwareProgress.set(99);
  clock_.advance(1s);
  EXPECT_EQ(model->firmwareProgress.value(), 100);  // 99 + 2, never 101
  clock_.advance(1s);  // this tick ends the timer
  EXPECT_FALSE(model->updateTimer.has_value());
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  clock_.advance(3s);
  EXPECT_EQ(model->firmwareLevel.value(), 0);
  EXPECT_EQ(model->firmwareProgress.value(), 0);
  EXPECT_EQ(links_.statusReads, 1);
}

// The bar ran its course, but the version read back is the one the camera had: it
// installed nothing. The failure shows, and the offer is back for another attempt.
TEST_F(FirmwareUpgradeTest, ABarEndingOnTheOldVersionFailsAndKeepsTheOffer) {
  auto model = makeModel("CAM6", "IPC");
  model->currentSystemVer.set("1.2.3.8");
  model->firmwareLevel.set(2);
  upgrade_->startUpdateTimer(model);
  model->firmwareProgress.set(100);
  clock_.advance(1s);  // this tick ends the timer
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  clock_.advance(3s);  // the Part's end, then the version read back
  EXPECT_EQ(links_.statusReads, 1);
  EXPECT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_EQ(model->firmwareProgress.value(), 0);
  clock_.advance(3s);
  EXPECT_EQ(model->firmwareLevel.value(), 2);
  clock_.advance(10s);
  EXPECT_EQ(model->firmwareLevel.value(), 2);
}

TEST_F(FirmwareUpgradeTest, SlowTickVersionAndLocalDevicesStepByOne) {
  auto slow = makeModel("CAM2", "IPC");
  // This version ticks every five seconds, not every second, and by 1 although the random function
  // would give more: 0 after 4 s, 1 after 5 s, 2 after 10 s.
  slow->currentSystemVer.set("29.37.527.12");
  upgrade_->startUpdateTimer(slow);
  clock_.advance(4s);
  EXPECT_EQ(slow->firmwareProgress.value(), 0);
  clock_.advance(1s);
  EXPECT_EQ(slow->firmwareProgress.value(), 1);
  clock_.advance(5s);
  EXPECT_EQ(slow->firmwareProgress.value(), 2);

  auto local = makeModel("CAM3", "IPC");
  local->isLocalDevice.set(true);
  upgrade_->startUpdateTimer(local);
  clock_.advance(3s);
  EXPECT_EQ(local->firmwareProgress.value(), 3);
}

TEST_F(FirmwareUpgradeTest, DeviceBackOnlineCompletesTheBarAtOnce) {
  auto model = makeModel("CAM4", "IPC");
  upgrade_->startUpdateTimer(model);
  // While the device is disconnected the bar tries to connect. A timeout lets it go on counting; a
  // connected answer sends it to 100, and the usual end follows.
  model->connectState.set(DeviceConnectState::disconnect);
  clock_.advance(1s);
  EXPECT_LT(model->firmwareProgress.value(), 100);
  links_.connectAnswer = DeviceConnectState::connected;
  clock_.advance(1s + 300ms);
  EXPECT_EQ(model->firmwareProgress.value(), 100);
  EXPECT_EQ(model->connectState.value(), DeviceConnectState::connected);
  clock_.advance(1s);
  EXPECT_FALSE(model->updateTimer.has_value());
  clock_.advance(3s);
  EXPECT_EQ(model->firmwareLevel.value(), 0);
  EXPECT_EQ(links_.statusReads, 1);
}

TEST_F(FirmwareUpgradeTest, StartingAgainKeepsOneTimerAndRefusalStopsIt) {
  auto model = makeModel("CAM5", "IPC");
  upgrade_->startUpdateTimer(model);
  clock_.advance(1s);
  const auto before = model->firmwareProgress.value();
  upgrade_->startUpdateTimer(model);
  EXPECT_EQ(model->firmwareProgress.value(), before + 2);  // one extra step, no reset
  // Counted after the second start, so a smaller number after the refusal shows that a timer was
  // cancelled on the clock, not just dropped from the model.
  const auto pending = clock_.pendingTimers();
  upgrade_->upgradeRefused(model);
  EXPECT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_FALSE(model->updateTimer.has_value());
  EXPECT_LT(clock_.pendingTimers(), pending);
  clock_.advance(10s);
  EXPECT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_EQ(model->firmwareProgress.value(), 0);
}

// The V in NVR is followed by R and passed over; the next V has a digit after it, and the version
// ends at the underscore. NVR_VERSION has no V before a digit.
TEST(NvrVersionTest, VersionFollowsAVThatADigitFollows) {
  EXPECT_EQ(nvrVersionOf("NVR_V1.0.2_20240101"), "1.0.2");
  EXPECT_EQ(nvrVersionOf("V2.3.4"), "2.3.4");
  EXPECT_EQ(nvrVersionOf("NVR_VERSION"), std::nullopt);
  EXPECT_EQ(nvrVersionOf(""), std::nullopt);
}

struct NvrCase {
  const char* name;
  // In the cases below the first number is 1 while the upgrade runs, 0 when it is done and 2 when
  // it is refused. The second is the percentage the device reports.
  UpgradeReport report;
  std::string current;
  int64_t level;
  int64_t progress;
  friend void PrintTo(const NvrCase& c, std::ostream* out) { *out << c.name; }
};

class NvrReportTest : public FirmwareUpgradeTest, public ::testing::WithParamInterface<NvrCase> {};

TEST_P(NvrReportTest, ReportDecidesTheBar) {
  const auto& c = GetParam();
  auto model = makeModel("NVR1", "NVR");
  model->seviceSystemVer.set("1.0.2");
  model->currentSystemVer.set(c.current);
  // A running report fills only a third of the bar: 60 shows as 20. A done report with the current
  // version at the offered 1.0.2 gives level 20 and a full bar; the one still on 1.0.1 gives -2
  // and an empty bar.
  links_.reports = {c.report};
  upgrade_->startUpdateNVRTimer(model);
  clock_.advance(2s);
  EXPECT_EQ(model->firmwareLevel.value(), c.level);
  EXPECT_EQ(model->firmwareProgress.value(), c.progress);
  if (c.level != 10) {
    EXPECT_FALSE(model->updateTimer.has_value());
    clock_.advance(5s);
    EXPECT_EQ(model->firmwareLevel.value(), 0);
    EXPECT_EQ(model->firmwareProgress.value(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, NvrReportTest,
    ::testing::Values(NvrCase{"running60", {1, 60, 0}, "1.0.1", 10, 20}, NvrCase{"running0", {1, 0, 0}, "1.0.1", 10, 0},
                      NvrCase{"doneEqual", {0, 100, 0}, "1.0.2", 20, 100},
                      NvrCase{"doneOther", {0, 40, 0}, "1.0.1", -2, 0}, NvrCase{"refused", {2, 0, 0}, "1.0.1", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareUpgradeTest, NvrRestartStepsAndReconnectionDecideByVersion) {
  auto model = makeModel("NVR2", "NVR");
  model->seviceSystemVer.set("1.0.2");
  model->currentSystemVer.set("1.0.1");
  links_.reports = {UpgradeReport{1, 75, 0}, UpgradeReport{1, 75, -103}};
  upgrade_->startUpdateNVRTimer(model);
  clock_.advance(2s);
  EXPECT_EQ(model->firmwareProgress.value(), 25);
  clock_.advance(2s);  // -103 at 25: two seconds later the restart begins
  EXPECT_EQ(model->connectState.value(), DeviceConnectState::connected);
  clock_.advance(2s);
  EXPECT_EQ(model->connectState.value(), DeviceConnectState::disconnect);
  EXPECT_EQ(model->firmwareProgress.value(), 28);
  // Not connected: every tick creeps the bar; from 80 on reconnection is tried.
  links_.versionAfterRefresh = "1.0.1";
  // From 28 in steps of 3 this takes 18 ticks and stops at 82; the bound of 40 keeps a stuck bar
  // from looping forever. Only afterwards is the connection allowed to succeed.
  for (int i = 0; i < 40 && model->firmwareProgress.value() < 80; ++i) clock_.advance(2s);
  EXPECT_EQ(links_.connects, 0);
  links_.connectAnswer = DeviceConnectState::connected;
  clock_.advance(200ms);
  EXPECT_EQ(links_.connects, 1);
  EXPECT_EQ(links_.refreshes, 1);
  EXPECT_EQ(model->firmwareLevel.value(), -1);  // the version did not change
}

TEST_F(FirmwareUpgradeTest, NvrRestartNeverAbove95AndEndsAfterItsLimit) {
  auto model = makeModel("NVR3", "NVR");
  model->connectState.set(DeviceConnectState::disconnect);
  upgrade_->startUpdateNVRTimer(model);
  // The fixture sets a limit of 15 minutes. At 14 the bar is held but still running; 62 seconds
  // later it is one tick past the limit.
  clock_.advance(14min);
  EXPECT_EQ(model->firmwareProgress.value(), 95);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  clock_.advance(62s);
  EXPECT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_FALSE(model->updateTimer.has_value());
}

TEST_F(FirmwareUpgradeTest, ChannelStepsToNinetyFiveAndEndsByVersionOrLimit) {
  auto model = makeModel("NVR4_2", "NVR");
  model->currentChn = 2;
  model->seviceSystemVer.set("3.0");
  model->currentSystemVer.set("2.0");
  model->firmwareProgress.set(0);
  upgrade_->startUpdateNVRChnTimer(model);
  model->firmwareProgress.set(93);
  clock_.advance(2s);
  EXPECT_EQ(model->firmwareProgress.value(), 95);  // 93 + 9, held at 95
  ASSERT_FALSE(links_.reportChannels.empty());
  EXPECT_EQ(links_.reportChannels.back(), 2);
  // The total is now 198 s, just inside the limit; the next tick makes it 200 s.
  clock_.advance(196s);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  clock_.advance(2s);  // more than 199 s since the start without the new version
  EXPECT_EQ(model->firmwareLevel.value(), -1);

  auto matched = makeModel("NVR4_3", "NVR");
  matched->seviceSystemVer.set("3.0");
  // The refresh writes 3.0 onto the model, equal to the offered version, so the first tick ends in
  // success without any report.
  links_.versionAfterRefresh = "3.0";
  upgrade_->startUpdateNVRTimer(matched);  // a channel model goes to the channel timer
  clock_.advance(2s);
  EXPECT_EQ(matched->firmwareLevel.value(), 20);
  EXPECT_EQ(matched->firmwareProgress.value(), 100);
}

TEST_F(FirmwareUpgradeTest, ChannelBackOnlineWithTheOldVersionFailsAtOnce) {
  auto model = makeModel("NVR5_0", "NVR");
  model->seviceSystemVer.set("3.0");
  model->currentSystemVer.set("2.0");
  upgrade_->startUpdateNVRChnTimer(model);
  // The offline step is what allows an early failure. A channel whose online state never changes
  // runs on to its time limit, as in the previous test; one that went away and came back on 2.0
  // has nothing left to wait for.
  model->onLineStatus.set(DeviceOnLineState::offline);
  clock_.advance(2s);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  model->onLineStatus.set(DeviceOnLineState::online);
  clock_.advance(2s);
  EXPECT_EQ(model->firmwareLevel.value(), -1);

  auto refused = makeModel("NVR5_1", "NVR");
  links_.reports = {UpgradeReport{2, 0, 0}};
  upgrade_->startUpdateNVRChnTimer(refused);
  clock_.advance(2s);
  EXPECT_EQ(refused->firmwareLevel.value(), -1);
}

}  // namespace
}  // namespace model::settings
