// The joystick part alone over a state of its own and a recording motor provider: a new
// direction stops the running one first, an axis the motor lacks starts nothing, a
// calibration lets only stops through, and a low battery sends nothing.
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "placement_fixture.h"
#include "recording_direction_motors.h"

namespace pages::live_logic_test {
namespace {

using D = DirectionMovement;
using M = model::MotorDirection;

class ControlJoystickPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Locator::global().put<model::IMotorProvider>(motors);
    camera->connectState.set(model::DeviceConnectState::connected);
    camera->haveMotorValue.set(std::string("3"));  // pans only
    state.deviceModel.set(std::make_shared<model::DeviceDesktop>(camera));
  }
  std::vector<M> sent() const {
    std::vector<M> directions;
    for (const auto& call : motors->calls) directions.push_back(call.direction);
    return directions;
  }

  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  testsupport::ScopedGlobalLocator locator;
  std::shared_ptr<RecordingDirectionMotors> motors = std::make_shared<RecordingDirectionMotors>();
  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  ControlJoystickLogic joystick{state};
  std::shared_ptr<model::DeviceModel> camera = std::make_shared<model::DeviceModel>("CAM1", nullptr);
};

TEST_F(ControlJoystickPartTest, ANewDirectionStopsTheRunningOneAndAMissingAxisStartsNothing) {
  joystick.handleListener(D::right, 0, nullptr);
  joystick.handleListener(D::right, 0, nullptr);  // an unchanged report sends nothing
  EXPECT_EQ(state.preDirection, D::right);
  joystick.handleListener(D::up, 0, nullptr);
  EXPECT_EQ(sent(), (std::vector<M>{M::startRight, M::stopRight}));
  EXPECT_EQ(state.preDirection, D::center) << "a pan-only camera does not tilt";

  // The cell's own model decides the axes when one is given.
  auto tilting = std::make_shared<model::DeviceModel>("CAM1", nullptr);
  tilting->haveMotorValue.set(std::string("1"));
  joystick.handleListener(D::up, 0, tilting.get());
  joystick.handleListener(D::center, 0, tilting.get());
  EXPECT_EQ(sent(), (std::vector<M>{M::startRight, M::stopRight, M::startUp, M::stopUp}));
  EXPECT_EQ(motors->calls.back().deviceId, "CAM1");
}

TEST_F(ControlJoystickPartTest, ACalibrationLetsOnlyTheStopThroughAndALowBatterySendsNothing) {
  joystick.handleListener(D::left, 0, nullptr);
  state.isPtzAdjust.set(true);
  joystick.handleListener(D::right, 0, nullptr);
  EXPECT_EQ(sent(), (std::vector<M>{M::startLeft, M::stopLeft}));
  EXPECT_EQ(state.preDirection, D::center);
  state.isPtzAdjust.set(false);

  camera->batteryRate.set(int64_t{15});
  joystick.handleListener(D::right, 0, nullptr);
  clock.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(motors->calls.size(), 2u) << "below 20 % the head does not move";
}

}  // namespace
}  // namespace pages::live_logic_test
