// The PTZ rules that need no device: the joystick's geometry and its widget's reports,
// which axes a camera can move, the motor of a multi-sensor stream, the lens of a
// binocular camera, the overlay capabilities and targets (the key bindings are the
// desktop services' tests).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/ptz/ptz_control_target.h"
#include "pages/app_video_preview/ptz/ptz_support.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "widget_grab.h"

namespace pages {
namespace {

using D = DirectionMovement;
// The radius the knob's centre may travel. With the handle's 18 the base is 63 from centre to
// edge, so the widget measures 126 across.
constexpr double kZone = 45;
constexpr double kHandle = 18;
constexpr double kC = kZone + kHandle;  // the centre of the base

std::shared_ptr<model::DeviceModel> ptzCamera(const std::string& kind = "1") {
  auto model = std::make_shared<model::DeviceModel>("PTZ1", nullptr);
  model->haveMotor.set(true);
  model->haveMotorValue.set(kind);
  return model;
}

// ---- joystick ----

TEST(JoystickGeometry, SectorsDiagonalsAndTheRim) {
  // The presses of a row go to one state in order, because the result can depend on the direction
  // before. The centre gives center on a fresh state but keeps right after a press to the right.
  struct Row {
    const char* what;
    std::vector<std::pair<double, double>> presses;  // offsets from the centre, in order
    D direction;
  };
  const Row rows[] = {
      {"right", {{30, 5}}, D::right},
      {"up", {{5, -30}}, D::up},
      {"left", {{-30, -5}}, D::left},
      {"straight down", {{0, 30}}, D::down},
      {"the centre first holds center", {{0, 0}}, D::center},
      {"the centre keeps right", {{30, 0}, {0, 0}}, D::right},
      {"a diagonal keeps up", {{0, -30}, {20, 20}}, D::up},
      {"a diagonal keeps left", {{-30, 0}, {-20, -20}}, D::left},
      {"far right", {{400, 10}}, D::right},
  };
  for (const auto& row : rows) {
    // A new state for each row, or a kept direction would carry over into the next one.
    JoystickState state(kZone, kHandle);
    for (const auto& [x, y] : row.presses) state.parser(kC + x, kC + y, true, true);
    EXPECT_EQ(state.direction, row.direction) << row.what;
    EXPECT_EQ(state.isRight, row.direction == D::right) << row.what;
    EXPECT_EQ(state.isTop, row.direction == D::up) << row.what;
    EXPECT_EQ(state.isLeft, row.direction == D::left) << row.what;
    EXPECT_EQ(state.isbottom, row.direction == D::down) << row.what;
  }

  // A far pointer leaves the knob on the rim, in the pointer's direction.
  JoystickState state(kZone, kHandle);
  // The pointer is 500 away and the knob may go 45, so it lands at (27, −36): the same ratio,
  // scaled by 45/500. The vertical part is the larger one, hence up.
  state.parser(kC + 300, kC - 400, true, true);
  EXPECT_EQ(state.direction, D::up);
  EXPECT_NEAR(std::hypot(state.centerX, state.centerY), kZone, 1e-9);
  EXPECT_NEAR(state.centerX / state.centerY, 300.0 / -400.0, 1e-9);
  // Inside the zone the knob is under the pointer.
  state.parser(kC + 10, kC + 20, true, true);
  EXPECT_DOUBLE_EQ(state.centerX, 10);
  EXPECT_DOUBLE_EQ(state.centerY, 20);
}

TEST(JoystickGeometry, AxisFilterAndExternalDirections) {
  JoystickState state(kZone, kHandle);
  // With the horizontal axis off the 30 to the right is dropped, which leaves the knob in the
  // middle and the direction at center.
  state.parser(kC + 30, kC, /*vertical*/ true, /*horizontal*/ false);
  EXPECT_EQ(state.direction, D::center);
  EXPECT_EQ(state.centerX, 0);
  EXPECT_FALSE(state.isRight);
  state.parser(kC, kC - 30, true, false);
  EXPECT_EQ(state.direction, D::up);

  struct Row {
    D direction;
    double x, y;
  };
  for (const Row& row : {Row{D::right, kZone, 0}, Row{D::up, 0, -kZone}, Row{D::left, -kZone, 0},
                         Row{D::down, 0, kZone}, Row{D::center, 0, 0}}) {
    // One state goes through all the directions, so isTop must be cleared again when left follows
    // up.
    state.applyExternalDirection(row.direction);
    EXPECT_EQ(state.direction, row.direction);
    EXPECT_EQ(state.centerX, row.x);
    EXPECT_EQ(state.centerY, row.y);
    EXPECT_EQ(state.isTop, row.direction == D::up);
  }
}

// Collects what the widget reports. The listener keeps a pointer to this object, so a Reports has
// to outlive the widgets made from its configuration; the tests declare it first.
struct Reports {
  std::vector<D> seen;
  JoystickConfig config(bool vertical = true, bool horizontal = true) {
    JoystickConfig config;
    config.zoneR = kZone;
    config.handleR = kHandle;
    config.backgroundColor = QColor(0, 0, 0, 97);
    config.borderColor = QColor(0x80, 0x80, 0x80, 40);
    config.centerColor = QColor::fromRgba(0xFF9E9E9E);
    config.isSupportVertical = vertical;
    config.isSupportHorizontal = horizontal;
    config.onHandleListener = [this](D d) { seen.push_back(d); };
    return config;
  }
};

// Turns an offset from the centre into a widget point: at(30, 2) is (93, 65).
QPoint at(double x, double y) { return QPoint(static_cast<int>(kC + x), static_cast<int>(kC + y)); }

TEST(JoystickWidgetTest, ReportsEveryPressAndMoveAndCenterOnRelease) {
  Reports reports;
  JoystickWidget widget(reports.config());
  widget.show();
  QTest::mousePress(&widget, Qt::LeftButton, {}, at(30, 2));
  QTest::mouseMove(&widget, at(35, 3));
  QTest::mouseMove(&widget, at(3, -35));
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, at(3, -35));
  // The second right is reported although nothing changed. The widget does not filter repeats; the
  // controller is the one that ignores them.
  EXPECT_EQ(reports.seen, (std::vector<D>{D::right, D::right, D::up, D::center}));

  // A release reports center once more even after a center report.
  reports.seen.clear();
  QTest::mousePress(&widget, Qt::LeftButton, {}, at(0, 0));
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, at(0, 0));
  EXPECT_EQ(reports.seen, (std::vector<D>{D::center, D::center}));
}

TEST(JoystickWidgetTest, InactiveExternalAndFixedRadii) {
  Reports reports;
  JoystickConfig config = reports.config(/*vertical*/ false);
  config.isActivate = false;
  JoystickWidget widget(config);
  widget.show();
  QTest::mousePress(&widget, Qt::LeftButton, {}, at(30, 0));
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, at(30, 0));
  EXPECT_TRUE(reports.seen.empty());
  // An inactive joystick neither reports the press nor moves its knob.
  EXPECT_EQ(widget.joystickState().centerX, 0);

  // An external up is shown on a joystick without tilt (knob at the top rim), unreported.
  config.externalDirection = D::up;
  config.zoneR = 90;
  widget.setConfig(config);
  EXPECT_EQ(widget.joystickState().direction, D::up);
  // The new zoneR of 90 is not used: the knob stops at the first configuration's 45.
  EXPECT_EQ(widget.joystickState().centerY, -kZone);
  EXPECT_TRUE(reports.seen.empty());
  EXPECT_EQ(widget.width(), static_cast<int>(2 * kC)) << "a rebuild keeps the radii of the first configuration";
  EXPECT_EQ(widget.operationColor(), QColor::fromRgba(JoystickConfig::kDefaultOperationColor));
}

TEST(JoystickWidgetTest, Screenshots) {
  Reports reports;
  JoystickWidget idle(reports.config());
  idle.show();
  EXPECT_FALSE(testsupport::grabWidgetPng(&idle, "ptz_joystick_idle").isEmpty());

  JoystickWidget right(reports.config());
  right.show();
  // The press is 60 from the centre, beyond the zone, so the picture shows the knob on the rim. No
  // release follows, which keeps the moving look for the grab.
  QTest::mousePress(&right, Qt::LeftButton, {}, at(60, 4));
  EXPECT_FALSE(testsupport::grabWidgetPng(&right, "ptz_joystick_moving_right").isEmpty());

  JoystickWidget vertical(reports.config(true, false));
  vertical.show();
  // The 4 to the side has no effect with the horizontal axis off; the 60 downwards decides.
  QTest::mousePress(&vertical, Qt::LeftButton, {}, at(4, 60));
  EXPECT_EQ(vertical.joystickState().direction, D::down);
  EXPECT_FALSE(testsupport::grabWidgetPng(&vertical, "ptz_joystick_vertical_only").isEmpty());
}

// ---- axes, motors, lenses ----

TEST(PtzSupport, AxesByKindAndMotor) {
  // A six-motor camera whose second motor cannot tilt. The limit applies to motor 1 alone, so
  // motor 2 keeps its vertical axis.
  auto multi = ptzCamera("1");
  multi->supportMultiMotor.set(6);
  multi->secondMotorNoVertical.set(1);
  auto plain = ptzCamera("1");
  // The kind is passed beside the device and not read from it, so the plain camera of kind "1"
  // serves the rows for "0", "2" and "3" as well.
  struct Row {
    const char* what;
    const model::DeviceModel* device;
    std::string kind;
    int motor;
    bool horizontal, vertical;
  };
  const Row rows[] = {
      {"both", plain.get(), "1", 0, true, true},
      {"tilt only", plain.get(), "2", 0, false, true},
      {"pan only", plain.get(), "3", 0, true, false},
      {"no motor kind", plain.get(), "0", 0, false, false},
      {"second lens that cannot tilt", multi.get(), "1", 1, true, false},
      {"third lens of a multi-motor camera", multi.get(), "1", 2, true, true},
      {"motor 1 of a camera that is not multi-motor", plain.get(), "1", 1, true, false},
      {"motor 1 without a device", nullptr, "1", 1, true, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isPtzHorizontalSupported(row.kind), row.horizontal) << row.what;
    EXPECT_EQ(isPtzVerticalSupported(row.device, row.kind, row.motor), row.vertical) << row.what;
    // Left stands for the horizontal axis and down for the vertical one. Center is not a movement,
    // so it is refused even when both axes work.
    EXPECT_EQ(isPtzDirectionSupported(row.device, row.kind, row.motor, D::left), row.horizontal) << row.what;
    EXPECT_EQ(isPtzDirectionSupported(row.device, row.kind, row.motor, D::down), row.vertical) << row.what;
    EXPECT_FALSE(isPtzDirectionSupported(row.device, row.kind, row.motor, D::center)) << row.what;
  }
  // Without a device the kind falls back to "1", both axes.
  EXPECT_EQ(ptzMotorKindOf(nullptr), "1");
  EXPECT_EQ(ptzMotorCommandsOf(D::right)->start, model::MotorDirection::startRight);
  EXPECT_EQ(ptzMotorCommandsOf(D::up)->stop, model::MotorDirection::stopUp);
  EXPECT_FALSE(ptzMotorCommandsOf(D::center));
}

TEST(PtzSupport, MotorOfEachSensorStream) {
  // The defaults describe an ordinary single-stream camera, so each row names only what differs
  // from it. An unset multiMotor is not the same value as 0.
  struct Traits {
    int64_t streams = 0;
    bool bino = false, multiFlag = false;
    std::optional<int64_t> multiMotor;
    int64_t split = 0, sensors = 0;
    bool threeBino = false, single = false;
  };
  // Written in place of an empty result so that a row can be a plain list of numbers; no real
  // motor is -1.
  constexpr int kNone = -1;
  struct Row {
    const char* what;
    Traits traits;
    std::vector<int> motors;  // channels 0..3; kNone: no motor
  };
  // The panel's motor is 2 throughout, and only the first row hands it to each channel. Channels
  // and motors need not match: in "kind 3 binocular multi" channels 0 and 1 share motor 0, so
  // channel 2 gets motor 1. In "kind 4 single motor" channel 1 has none, and channel 2 again gets
  // motor 1.
  const Row rows[] = {
      {"single stream takes the panel's motor", {}, {2, 2, 2, 2}},
      {"kind 1 binocular", {.streams = 1, .bino = true}, {0, 0, kNone, kNone}},
      {"kind 1", {.streams = 1}, {0, kNone, kNone, kNone}},
      {"kind 2 multi-motor, not split", {.streams = 2, .multiMotor = 6}, {0, 1, 2, 2}},
      {"kind 2 split", {.streams = 2, .multiMotor = 6, .split = 1}, {0, kNone, kNone, kNone}},
      {"kind 3 one sensor", {.streams = 3, .multiFlag = true, .sensors = 1}, {0, 0, kNone, kNone}},
      {"kind 3 three sensors, multi", {.streams = 3, .multiFlag = true, .sensors = 3}, {0, 1, 2, kNone}},
      {"kind 3 binocular multi", {.streams = 3, .bino = true, .multiFlag = true, .sensors = 3}, {0, 0, 1, 2}},
      {"kind 3 binocular, split 1", {.streams = 3, .bino = true, .multiFlag = true, .split = 1, .sensors = 3},
       {0, 0, kNone, kNone}},
      {"kind 4 single motor", {.streams = 4, .single = true}, {0, kNone, 1, 2}},
      {"kind 4 split", {.streams = 4, .split = 1, .single = true}, {0, kNone, kNone, kNone}},
      {"kind 4 plain", {.streams = 4}, {0, kNone, kNone, kNone}},
      {"kind 5 two sensors, multi-motor", {.streams = 5, .multiMotor = 6, .sensors = 2}, {0, 1, 2, 2}},
      {"kind 5 two sensors, multi flag only", {.streams = 5, .multiFlag = true, .sensors = 2},
       {0, kNone, kNone, kNone}},
      {"kind 5 multi", {.streams = 5, .multiFlag = true, .sensors = 3}, {0, kNone, 1, 2}},
      {"kind 5 not multi", {.streams = 5, .sensors = 3}, {0, kNone, kNone, kNone}},
      {"kind 6", {.streams = 6, .multiMotor = 6}, {0, kNone, kNone, kNone}},
  };
  for (const auto& row : rows) {
    // A new camera for each row, with all the traits written, so nothing remains from the row
    // before.
    auto cam = ptzCamera();
    cam->supportMutilSensorStream.set(row.traits.streams);
    cam->supportBinocularMutil.set(row.traits.bino);
    cam->isSupportMultiMotor.set(row.traits.multiFlag);
    cam->supportMultiMotor.set(row.traits.multiMotor);
    cam->splitScreen.set(row.traits.split);
    cam->devSensorNum.set(row.traits.sensors);
    cam->supportThreeSensorBinocular.set(row.traits.threeBino);
    cam->isSupportSingleMotor.set(row.traits.single);
    for (int channel = 0; channel < 4; ++channel) {
      const int expected = row.motors[static_cast<size_t>(channel)];
      const auto motor = resolvePtzMotorForLiveChannel(*cam, channel, 2);
      EXPECT_EQ(motor.value_or(kNone), expected) << row.what << ", channel " << channel;
    }
    // A negative channel has no motor whatever the traits, the single-stream camera included.
    EXPECT_FALSE(resolvePtzMotorForLiveChannel(*cam, -1, 0)) << row.what;
  }
}

TEST(PtzSupport, BinocularLensControllableAndCapabilities) {
  auto cam = ptzCamera();
  EXPECT_FALSE(resolvePtzBinocularForLiveChannel(*cam)) << "not binocular";
  cam->supportBinocular.set(true);
  EXPECT_EQ(resolvePtzBinocularForLiveChannel(*cam), 0) << "no lens list";
  cam->binoculars = {4, 7, 9};
  cam->binocularValue.set(9);
  // The result is the position in the list and not the value: 9 is third in {4, 7, 9}, hence 2. A
  // value that is missing falls back to position 0.
  EXPECT_EQ(resolvePtzBinocularForLiveChannel(*cam), 2);
  cam->binocularValue.set(5);
  EXPECT_EQ(resolvePtzBinocularForLiveChannel(*cam), 0) << "a value not in the list";
  // The stream kind is checked ahead of the lens list, which is still filled here.
  cam->supportMutilSensorStream.set(1);
  EXPECT_FALSE(resolvePtzBinocularForLiveChannel(*cam)) << "multi-sensor streams have no lens";

  auto channel = ptzCamera();
  EXPECT_TRUE(isPtzCameraControllable(*channel, true));
  channel->chnCurrentSensor = 1;
  EXPECT_FALSE(isPtzCameraControllable(*channel, true)) << "second sensor behind an NVR";
  EXPECT_TRUE(isPtzCameraControllable(*channel, false));
  // Without a motor the camera is refused even when it is not reached through an NVR.
  channel->haveMotor.set(false);
  EXPECT_FALSE(isPtzCameraControllable(*channel, false));

  // A cell of a privacy camera has no slot; with privacy off it has one.
  auto entry = std::make_shared<model::DeviceDesktop>(ptzCamera("3"));
  entry->ownDevice().support_privacy_pos.set(1);
  entry->ownDevice().privacyFlag.set(true);
  // The slot is refused at the moment it is asked for, so the same entry gives one as soon as the
  // flag is cleared.
  EXPECT_FALSE(ptzSlotOfCell(4, entry, 0));
  entry->ownDevice().privacyFlag.set(false);
  const auto slot = ptzSlotOfCell(4, entry, 0);
  ASSERT_TRUE(slot);
  // The pair is horizontal, then vertical; kind "3" pans only.
  EXPECT_EQ(ptzOverlayCapabilitiesForSlot(*slot), (LivePtzOverlayCapabilities{true, false}));
  entry->ownDevice().haveMotorValue.set("0");
  // The slot was built before the kind became "0", so the capabilities are read from the device at
  // the time of the call and not stored in the slot.
  EXPECT_FALSE(ptzOverlayCapabilitiesForSlot(*slot)) << "neither axis";

  const PtzControlTarget target = buildPtzControlTarget(*slot);
  EXPECT_EQ(target.deviceId, "PTZ1");
  // The value -1 means that the camera is not reached through an NVR channel.
  EXPECT_EQ(target.nvrChannel, -1);
  PtzControlTarget otherLens = target;
  // Only the lens differs from the copied target, so the comparison below can fail for no other
  // reason.
  otherLens.currBinocular = 1;
  EXPECT_TRUE(target.isSameTarget(target));
  EXPECT_FALSE(target.isSameTarget(otherLens)) << "the lens counts";
}

}  // namespace
}  // namespace pages
