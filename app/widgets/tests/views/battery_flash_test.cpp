// The low-battery flash on a fake clock: one sequence per model, ten ticks ending with
// the picture shown, no pile-up of timers when the battery element rebuilds on every
// toggle, and nothing left running once the model or the role is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "views_test_support.h"
#include "widgets/device_list/row_logic_roles.h"
#include "widgets/device_list/views/list_battery.h"

namespace widgets::battery_flash_test {
namespace {

using namespace std::chrono_literals;
using views_test::makeModel;
using views_test::setOnline;

class BatteryFlashTest : public ::testing::Test {
 protected:
  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
};

// The flag after each of the ten ticks.
std::vector<bool> flagsOverTenTicks(core::FakeClock& clock, const model::DeviceModel& model) {
  std::vector<bool> flags;
  for (int i = 0; i < 10; ++i) {
    clock.advance(1s);
    flags.push_back(model.isBatteryIconFlash.value());
  }
  return flags;
}

const std::vector<bool> kTenTicks{true, false, true, false, true, false, true, false, true, false};

TEST_F(BatteryFlashTest, ASequenceHidesFiveTimesAndEndsShown) {
  ListBatteryLogic logic;
  auto model = makeModel("cam");
  logic.startBatteryIconFlash(*model);
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  EXPECT_EQ(flagsOverTenTicks(clock_, *model), kTenTicks);
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "the timer ends with the sequence";
  clock_.advance(5s);
  EXPECT_FALSE(model->isBatteryIconFlash.value());

  logic.startBatteryIconFlash(*model);
  EXPECT_EQ(clock_.pendingTimers(), 1u) << "a finished sequence lets the next one start";
}

TEST_F(BatteryFlashTest, OneSequencePerModelWhileOthersRunApart) {
  ListBatteryLogic logic;
  auto first = makeModel("first");
  auto second = makeModel("second");
  logic.startBatteryIconFlash(*first);
  clock_.advance(1s);
  logic.startBatteryIconFlash(*first);  // a rebuild while it flashes
  logic.startBatteryIconFlash(*second);
  EXPECT_EQ(clock_.pendingTimers(), 2u) << "one timer per model";
  std::vector<bool> firstFlags{first->isBatteryIconFlash.value()};
  for (int i = 0; i < 9; ++i) {
    clock_.advance(1s);
    firstFlags.push_back(first->isBatteryIconFlash.value());
  }
  EXPECT_EQ(firstFlags, kTenTicks) << "the second request did not put the first model out of step";
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  clock_.advance(1s);
  EXPECT_FALSE(second->isBatteryIconFlash.value());
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(BatteryFlashTest, TheSequenceEndsWithItsModelOrItsRole) {
  {
    ListBatteryLogic logic;
    auto model = makeModel("cam");
    logic.startBatteryIconFlash(*model);
    clock_.advance(3s);
    model.reset();
    EXPECT_EQ(clock_.pendingTimers(), 0u) << "no timer outlives the model";
    clock_.advance(20s);            // and nothing ticks into it
    auto next = makeModel("next");  // may take the old model's address
    logic.startBatteryIconFlash(*next);
    EXPECT_EQ(clock_.pendingTimers(), 1u);
    EXPECT_EQ(flagsOverTenTicks(clock_, *next), kTenTicks);
  }
  auto model = makeModel("cam");
  {
    ListBatteryLogic logic;
    logic.startBatteryIconFlash(*model);
    clock_.advance(1s);
    EXPECT_TRUE(model->isBatteryIconFlash.value());
  }
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "the role's end ends its sequences";
  clock_.advance(5s);
  model.reset();  // the model's listener of the ended sequence is gone too
}

// The battery element asks for the flash on every build; it rebuilds on every toggle.
// Before the one-sequence rule each toggle started one more sequence.
TEST_F(BatteryFlashTest, ARebuildingBatteryElementRunsOneSequence) {
  locator_->put<ListBatteryLogic>(std::make_shared<ListBatteryLogic>(), "AppDeviceState");
  auto model = makeModel("cam");
  setOnline(*model);
  model->isSupportBattery.set(true);
  model->isCharge.set(false);
  model->batteryRate.set(12);
  ListBattery element(model);
  ListBattery twin(model);  // the same device in a second list
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  std::vector<bool> shownBlank;
  for (int i = 0; i < 10; ++i) {
    clock_.advance(1s);
    EXPECT_LE(clock_.pendingTimers(), 1u) << "tick " << i + 1;
    shownBlank.push_back(element.picture().empty());
    EXPECT_EQ(element.picture(), twin.picture()) << "both lists flash together";
  }
  EXPECT_EQ(shownBlank, kTenTicks);
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "the flash ends after 10 s";
  EXPECT_EQ(element.picture(), "icons/varnel_bt_20_black.png");

  model->batteryRate.set(11);  // a new low reading rebuilds: one more sequence
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  model->isCharge.set(true);  // charging: no new sequence, the running one ends by itself
  clock_.advance(10s);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

}  // namespace
}  // namespace widgets::battery_flash_test
