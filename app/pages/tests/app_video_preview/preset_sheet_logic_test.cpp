// The preset sheet's part over the live page's world with a recording motor provider
// and the fake clock: storing a slot, a declined delete of a cruise-line preset, the
// watch-position pick, and a vertical cruise on a low battery; and the part alone over
// a state of its own, whose motor commands go to the joystick side it is given.
#include <gtest/gtest.h>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/service_locator.h"
#include "live_logic_world.h"
#include "pages/app_video_preview/parts/preset_sheet_logic.h"
#include "pages/app_video_preview/parts/ptz_motor_control.h"
#include "placement_fixture.h"
#include "recording_preset_motors.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace pages::live_logic_test {
namespace {

// Taps on preset slots go through PresetSheetLogic, and the tests compare three things afterwards:
// the commands the motor provider recorded, the device model's fields and the sheet's own state.
// The fixture scripts both sides of each exchange, with questionAnswer for the user and
// motors->answer for the device. Slots count from 0 in taps, while cruise lines and the watch
// position use preset numbers from 1. The last test builds the sheet without the page controller,
// to follow the device's own cruise and the delayed start of the status poll.
class PresetSheetLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.listCamera("CAM1");
    // The recorder is registered before the controller is made, so a lookup of the motor provider
    // from here on finds it.
    core::Locator::global().put<model::IMotorProvider>(motors);
    auto& controller = world.makeController();
    auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("CAM1");
    ASSERT_TRUE(info);
    device = std::make_shared<model::DeviceModel>("CAM1", info);
    device->connectState.set(model::DeviceConnectState::connected);
    controller.state().deviceModel.set(std::make_shared<model::DeviceDesktop>(device));
    // Stands in for the question dialog. It reads questionAnswer at the time of the call, so a
    // test can change the answer between taps.
    controller.presetSheet().presetQuestion = [this](QString title, QString, QString) -> QCoro::Task<std::optional<bool>> {
      questions.push_back(title);
      co_return questionAnswer;
    };
  }
  PresetSheetLogic& logic() { return world.controller->presetSheet(); }
  // A failed ASSERT here returns only from this helper; the test body goes on.
  void run(QCoro::Task<void> task) { ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(task))); }

  core::FakeClock clock;
  // Declared before world, so the fake clock is in place while the world is built and until it is
  // destroyed.
  core::ScopedClock scoped{clock};
  LiveLogicWorld world;
  std::shared_ptr<RecordingPresetMotors> motors = std::make_shared<RecordingPresetMotors>();
  std::shared_ptr<model::DeviceModel> device;
  std::vector<QString> questions;
  // Questions are declined unless a test says otherwise.
  std::optional<bool> questionAnswer = false;
};

TEST_F(PresetSheetLogicTest, StoringASlotSetsItsBitAndEndsTheUpload) {
  run(logic().onClickPresetItem(0));
  EXPECT_EQ(motors->calls, std::vector<std::string>{"set 0"});
  // Slot n has the bit 32768 >> n, so slot 0 gives 32768 and slot 4 would give 2048.
  EXPECT_EQ(device->presetValue.value(), 32768);
  EXPECT_EQ(device->presetPositionList.value(), (std::vector<std::string>{"1", "0", "0", "0", "0"}));
  // No live session: no picture, so the grid still shows the slot empty.
  EXPECT_TRUE(logic().state().presetData.empty());
  EXPECT_FALSE(logic().state().isUploadingPreset.value());
  // 99 lies outside slots 0 to 4, so no tile is taken for the one uploading.
  EXPECT_EQ(logic().state().uploadingPresetIndex.value(), 99);

  motors->answer = false;
  run(logic().onClickPresetItem(4));
  // Had the refused slot 4 been recorded, the mask would be 32768 + 2048 = 34816.
  EXPECT_EQ(device->presetValue.value(), 32768) << "a refused store changes nothing";
}

TEST_F(PresetSheetLogicTest, DeletingACruiseLinePresetAsksAndDecliningSendsNothing) {
  device->isSupportPresetCruise.set(true);
  // The line holds preset number 2, which is slot index 1, the one tapped below.
  device->actionPresetCruiseLine.assign({std::make_shared<model::PresetCruiseLineModel>(2)});
  // In edit mode a tap on a slot deletes it instead of storing it.
  logic().state().isPresetEdit.set(true);
  run(logic().onClickPresetItem(1));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(motors->calls.empty());

  // A slot not on the line is deleted at once, even when empty.
  run(logic().onClickPresetItem(3));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(motors->calls, std::vector<std::string>{"delete 3"});
}

TEST_F(PresetSheetLogicTest, PickingTheWatchPositionStoresItOnlyWhenTheDeviceTookIt) {
  logic().state().presetData.assign({std::make_shared<model::PresetModel>("/nowhere/0.jpg", 0)});
  // Pick mode changes what a tap means: the slot becomes the watch position.
  logic().onClickKanshouEdit();
  ASSERT_TRUE(logic().state().isKanshouEdit.value());
  // The user agrees but the device refuses, so only the device's answer can keep pick mode on.
  questionAnswer = true;
  motors->answer = false;
  run(logic().onClickPresetItem(0));
  EXPECT_EQ(questions.back(), "将常看位1设置为看守位");
  // Slot 0 is sent as preset number 1, the number the question shows too.
  EXPECT_EQ(motors->calls, std::vector<std::string>{"guard 1"});
  EXPECT_TRUE(logic().state().isKanshouEdit.value()) << "pick mode stays after a refusal";
  EXPECT_EQ(logic().state().kanshouIndex.value(), 1);

  motors->answer = true;
  run(logic().onClickPresetItem(0));
  EXPECT_FALSE(logic().state().isKanshouEdit.value());
}

TEST_F(PresetSheetLogicTest, AVerticalCruiseOnALowBatterySendsNothingAndStaysOff) {
  device->batteryRate.set(int64_t{15});
  run(logic().onClickVerticalButton());
  // Moving the clock on gives a delayed command the chance to show up before the list is checked.
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(motors->calls.empty());
  EXPECT_FALSE(logic().state().isVertical.value());

  device->batteryRate.set(int64_t{80});
  run(logic().onClickVerticalButton());
  EXPECT_TRUE(logic().state().isVertical.value());
  run(logic().onClickVerticalButton());
  EXPECT_FALSE(logic().state().isVertical.value());
  // One call for the start and one for the stop; the attempt at 15 percent added none.
  EXPECT_EQ(motors->calls.size(), 2u);
}

TEST_F(PresetSheetLogicTest, TheStatusPollStopsWithThePage) {
  logic().startQueryStatusTimer();
  EXPECT_TRUE(logic().queryStatusTimerActive());
  logic().onPaused();
  EXPECT_FALSE(logic().queryStatusTimerActive());
  // The poll is started again so that closing the page has a running timer to stop.
  logic().startQueryStatusTimer();
  world.controller->onClose();
  EXPECT_FALSE(logic().queryStatusTimerActive());
}

// The joystick side as the sheet sees it: the motor commands it was asked for.
class RecordingMotorCommands final : public PtzMotorControl {
 public:
  std::vector<std::pair<model::MotorDirection, int>> sent;
  // Only records, so the state changes checked below come from the sheet and not from a joystick
  // part.
  void _cameraControlMotor(model::MotorDirection direction, int motor) override { sent.emplace_back(direction, motor); }
};

TEST(PresetSheetPartTest, TheDevicesOwnCruiseGoesThroughTheJoysticksMotorCommandsAndThePollFollows) {
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  placement_test::FakeSources sources;
  AppVideoPreviewState state(sources, nullptr);
  RecordingMotorCommands motors;
  // The state and the recorder are declared before the sheet, so they outlive it.
  PresetSheetLogic sheet(state, motors, nullptr);
  auto device = std::make_shared<model::DeviceModel>("CAM1", nullptr);
  device->connectState.set(model::DeviceConnectState::connected);
  // With this set, the cruise button sends startPresetCruise and stopPresetCruise instead of
  // running a cruise from the app.
  device->isSupportPresetAuto.set(true);
  state.deviceModel.set(std::make_shared<model::DeviceDesktop>(device));
  ASSERT_TRUE(testsupport::awaitTaskVoid(sheet.onClickCruiseButton()));
  EXPECT_TRUE(motors.sent.empty()) << "no preset stored: nothing to cruise between";

  state.presetData.assign({std::make_shared<model::PresetModel>("/nowhere/0.jpg", 0)});
  // Set beforehand to show that starting the preset cruise ends a vertical one.
  state.isVertical.set(true);
  ASSERT_TRUE(testsupport::awaitTaskVoid(sheet.onClickCruiseButton()));
  using Pair = std::pair<model::MotorDirection, int>;
  EXPECT_EQ(motors.sent, (std::vector<Pair>{{model::MotorDirection::startPresetCruise, 0}}));
  EXPECT_TRUE(state.isCruising.value());
  EXPECT_FALSE(state.isVertical.value());
  // The status becomes "1" with the command itself, while the poll is not yet running.
  EXPECT_EQ(device->presetCruiseStatus.value(), std::optional<std::string>("1"));
  EXPECT_FALSE(sheet.queryStatusTimerActive());
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(sheet.queryStatusTimerActive()) << "the poll starts 5 s after the cruise";

  ASSERT_TRUE(testsupport::awaitTaskVoid(sheet.onClickCruiseButton()));
  // The same button stops a running cruise.
  EXPECT_EQ(motors.sent.back(), (Pair{model::MotorDirection::stopPresetCruise, 0}));
  EXPECT_FALSE(state.isCruising.value());
  EXPECT_TRUE(state.isSelectPreset.value());

  // Closing ends the poll and the start still pending from the stop.
  sheet.close();
  // Six seconds pass the 5 s delay, so a start that close() had not cancelled would have fired by
  // now.
  clock.advance(std::chrono::seconds(6));
  EXPECT_FALSE(sheet.queryStatusTimerActive());
}

}  // namespace
}  // namespace pages::live_logic_test
