// The live page's PTZ commands against camsim through real sessions: the panel
// joystick dragged with the mouse on cameras of each pan-tilt kind, an NVR channel,
// a stop during calibration, the motor speed, and a battery too low to move.
#include <QTest>
#include <memory>

#include "connect_fixture.h"
#include "live_camsim_entries.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/motor_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/ptz/control_joystick.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages {
namespace {

using D = DirectionMovement;
using nlohmann::json;
using namespace std::chrono_literals;

json ptzFixture() {
  return json::parse(R"({"devices": [
    {"id": "PTZA01", "password": "pw"},
    {"id": "PTZA02", "password": "pw"},
    {"id": "PTZA03", "password": "pw"},
    {"id": "PTZN01", "kind": "nvr", "password": "npw", "channel_count": 3}
  ]})");
}

class PtzCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(ptzFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    device::ClientIdentitySettings::current().initStrings["PTZA"] = camsim_->initString();
    device::ClientIdentitySettings::current().initStrings["PTZN"] = camsim_->initString();
    controller_ = live_camsim::makeController();
  }

  void TearDown() override {
    controller_.reset();
    live_camsim::clearList();
    ConnectFixture::TearDown();
  }


  // A connected list entry of `type` as the selected device of the live page.
  std::shared_ptr<model::DeviceDesktop> select(const std::string& id, const std::string& type = "IPC") {
    auto info = live_camsim::listEntry(id, type);
    EXPECT_TRUE(info) << id;
    if (!info) return nullptr;
    auto session = info->device();
    sessions_.push_back(session);
    const auto state = type == "NVR" ? await(session->connectNVRDevice()).value_or(device::CameraConnectState::none)
                                     : connect(*session);
    EXPECT_EQ(state, device::CameraConnectState::connected) << id;
    auto desktop = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, info));
    desktop->isNvr = type == "NVR";
    controller_->state().deviceModel.set(desktop);
    controller_->state().isNVR.set(desktop->isNvr);
    return desktop;
  }

  // The motor commands camsim received from the device, in order.
  std::vector<std::string> moves(const std::string& id, size_t atLeast = 0) {
    std::vector<std::string> found;
    (void)QTest::qWaitFor([&] {
      found.clear();
      for (const auto& entry : camsim_->commands(id)) {
        const std::string text = entry.value("command", "");
        if (text.find("decoder_control.cgi") == 0 || text.find("ipc_ptz") != std::string::npos) found.push_back(text);
      }
      return found.size() >= atLeast;
    }, atLeast == 0 ? 300 : 5000);
    return found;
  }

  // The last of camsim's first `count` pan-tilt states of a device (its motor, move,
  // speed, lens and position), once camsim kept that many.
  std::optional<json> motorState(const std::string& id, size_t count) {
    std::vector<json> states;
    (void)QTest::qWaitFor([&] {
      states.clear();
      for (const auto& entry : events(id, "ptz"))
        if (!entry.contains("refused")) states.push_back(entry);
      return states.size() >= count;
    }, 5000);
    if (states.size() < count) return std::nullopt;
    return states[count - 1];
  }
  std::vector<std::string> ptzRefusals(const std::string& id) {
    std::vector<std::string> refused;
    for (const auto& entry : events(id, "ptz"))
      if (entry.contains("refused")) refused.push_back(entry.value("refused", ""));
    return refused;
  }

  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
};

QPoint from(const ControlJoystick& view, double x, double y) {
  const double c = view.findChild<JoystickWidget*>()->width() / 2.0;
  return QPoint(static_cast<int>(c + x), static_cast<int>(c + y));
}

TEST_F(PtzCamsimTest, PanelJoystickDragOnCamerasOfEachKind) {
  auto both = select("PTZA01");
  ASSERT_TRUE(both);
  both->ownDevice().haveMotorValue.set("1");
  ControlJoystick view(*controller_, 0, 568);
  auto* stick = &view.joystick();
  view.show();
  EXPECT_EQ(stick->width(), 2 * (45 + 18));
  QTest::mousePress(stick, Qt::LeftButton, {}, from(view, 40, 2));
  QTest::mouseMove(stick, from(view, 42, 3));
  QTest::mouseMove(stick, from(view, 3, -40));
  QTest::mouseMove(stick, from(view, 2, -42));
  QTest::mouseRelease(stick, Qt::LeftButton, {}, from(view, 2, -42));
  EXPECT_EQ(moves("PTZA01", 4), (std::vector<std::string>{"decoder_control.cgi?command=6&onestep=0&",
                                                            "decoder_control.cgi?command=7&onestep=0&",
                                                            "decoder_control.cgi?command=0&onestep=0&",
                                                            "decoder_control.cgi?command=1&onestep=0&"}));
  // The camera's main motor went right, then up, and stands still.
  const auto motor = motorState("PTZA01", 4);
  ASSERT_TRUE(motor);
  EXPECT_EQ(motor->value("motor", -1), 0);
  EXPECT_EQ(motor->value("motion", ""), "stopped");
  EXPECT_GE(motor->value("pan", 0), 1800);
  EXPECT_LE(motor->value("tilt", 900), 450);
  EXPECT_TRUE(ptzRefusals("PTZA01").empty());

  // Tilt only: a right drag sends nothing and starts nothing.
  auto tilt = select("PTZA02");
  ASSERT_TRUE(tilt);
  tilt->ownDevice().haveMotorValue.set("2");
  view.rebuild();
  EXPECT_FALSE(stick->config().isSupportHorizontal);
  QTest::mousePress(stick, Qt::LeftButton, {}, from(view, 40, 0));
  QTest::mouseRelease(stick, Qt::LeftButton, {}, from(view, 40, 0));
  EXPECT_TRUE(moves("PTZA02").empty());
  EXPECT_EQ(controller_->state().preDirection, D::center);
}

TEST_F(PtzCamsimTest, NvrChannelMovesThroughTheRecorder) {
  ASSERT_TRUE(select("PTZN01", "NVR"));
  controller_->state().realNVRCamera.set(2);
  controller_->joystick().handleListener(D::right, 1, nullptr);
  controller_->joystick().handleListener(D::center, 1, nullptr);
  const auto sent = moves("PTZN01", 2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(json::parse(sent[0]), json::parse(R"({"ipc_ptz":{"chn":2,"command":4,"param":0}})"));
  EXPECT_EQ(json::parse(sent[1]), json::parse(R"({"ipc_ptz":{"chn":2,"command":0,"param":0}})"));
  // Channel camera 2 moved right and stopped; the others stayed.
  const auto started = motorState("PTZN01_2", 1);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->value("motion", ""), "right");
  const auto stopped = motorState("PTZN01_2", 2);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->value("motion", ""), "stopped");
  EXPECT_TRUE(events("PTZN01_1", "ptz").empty());
}

TEST_F(PtzCamsimTest, CalibrationSpeedAndBattery) {
  auto camera = select("PTZA03");
  ASSERT_TRUE(camera);
  auto& st = controller_->state();
  // A movement started before the calibration is still stopped during it; no new
  // movement starts.
  controller_->joystick().handleListener(D::left, 0, nullptr);
  st.isPtzAdjust.set(true);
  controller_->joystick().handleListener(D::up, 0, nullptr);
  controller_->joystick().handleListener(D::center, 0, nullptr);
  EXPECT_EQ(moves("PTZA03", 2), (std::vector<std::string>{"decoder_control.cgi?command=4&onestep=0&",
                                                            "decoder_control.cgi?command=5&onestep=0&"}));
  EXPECT_EQ(st.preDirection, D::center);
  st.isPtzAdjust.set(false);

  // Speed goes with starts only.
  camera->ownDevice().support_focus.set(2);
  controller_->joystick().handleListener(D::down, 0, nullptr);
  controller_->joystick().handleListener(D::center, 0, nullptr);
  auto sent = moves("PTZA03", 4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[2].find("command=2&"), std::string::npos);
  EXPECT_NE(sent[2].find("motor_speed=5"), std::string::npos) << sent[2];
  EXPECT_EQ(sent[3], "decoder_control.cgi?command=3&onestep=0&");
  const auto down = motorState("PTZA03", 3);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->value("motion", ""), "down");
  EXPECT_EQ(down->value("speed", -1), 5);
  EXPECT_EQ(down->value("motor", -1), 0);

  // A low battery: nothing is sent, yet the direction counts as started.
  camera->ownDevice().batteryRate.set(15);
  controller_->joystick().handleListener(D::right, 0, nullptr);
  EXPECT_EQ(st.preDirection, D::right);
  EXPECT_EQ(moves("PTZA03").size(), 4u);

  // A privacy position ignores every report.
  camera->ownDevice().batteryRate.set(80);
  camera->ownDevice().support_privacy_pos.set(1);
  camera->ownDevice().privacyFlag.set(true);
  controller_->joystick().handleListener(D::left, 0, nullptr);
  EXPECT_EQ(st.preDirection, D::right);

  // A remembered target is stopped whatever is selected now; center sends nothing.
  EXPECT_TRUE(await(controller_->joystick().stopPtzMovementForTarget(1, camera->ownDeviceModel(), D::left, false, 0, -1)));
  EXPECT_TRUE(await(controller_->joystick().stopPtzMovementForTarget(std::nullopt, camera->ownDeviceModel(), D::center, false, 0, -1)));
  sent = moves("PTZA03", 5);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[4], "decoder_control.cgi?command=5&onestep=0&");
}

}  // namespace
}  // namespace pages
