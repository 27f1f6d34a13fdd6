// The overlay joystick over an NVR channel's cell against camsim's 8-channel NVR, with
// the real sessions, the real device provider and the real player: in grid3x3 the cell
// of a channel whose camera has a motor shows the joystick and the cell of a channel
// without one does not; dragging right moves that channel, leaving the cell stops it,
// and the channel becomes the live page's selected device channel; another channel's
// cell then moves and selects that channel.
#include <nlohmann/json.hpp>

#include "drop_selection_world.h"
#include "live_camsim_suite.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_layer.h"
#include "video_grid/page_cell_geometry.h"

namespace pages::live_logic_test {
namespace {

using nlohmann::json;

class NvrPtzOverlayCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    startWorld({{{"id", "NVR8"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 8}}});
  }

  // The pan-tilt commands camsim's NVR received, in order, once there are `atLeast`.
  static std::vector<json> ptzCommands(size_t atLeast) {
    std::vector<json> found;
    (void)QTest::qWaitFor(
        [&] {
          found.clear();
          for (const auto& entry : camsim_->readLog()) {
            const std::string text = entry.value("command", "");
            if (entry.value("device", "") == "NVR8" && text.find("ipc_ptz") != std::string::npos)
              found.push_back(json::parse(text));
          }
          return found.size() >= atLeast;
        },
        atLeast == 0 ? 300 : 5000);
    return found;
  }
};

QPoint cellCentre(const QWidget& page, int index) {
  return video_grid::pageCellRect(LayoutMode::grid3x3, index, video_grid::fittedPageArea(QSizeF(page.size())))
      .center()
      .toPoint();
}

TEST_F(NvrPtzOverlayCamsimTest, AChannelCellMovesThatChannelAndSelectsIt) {
  listNvrWithChannels("NVR8", 0, 8);
  ASSERT_TRUE(connectListed("NVR8"));
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  // The real device provider once the page is up: a page made with one loads the
  // account's list, which fails here and ends the process two seconds later (the device
  // list's failure path). It goes with the case.
  core::Locator::global().put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  const std::shared_ptr<void> dropProvider(
      nullptr, [](void*) { (void)core::Locator::global().deleteInstance<model::IDeviceProvider>(); });
  auto& controller = *world.controller;
  auto& st = controller.state();
  ASSERT_EQ(st.currentLayoutMode.value(), LayoutMode::grid3x3);
  auto nvr = controller.services().devices->getDModelById("NVR8");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);

  // Channels 1, 3 and 6 play; only channel 6's camera has a motor.
  constexpr uint64_t kChannels = (1u << 1) | (1u << 3) | (1u << 6);
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR8", kChannels, 0)).value_or(false));
  const int cell3 = st.previewPos.at("NVR8").at(3);
  const int cell6 = st.previewPos.at("NVR8").at(6);
  ASSERT_TRUE(cell3 >= 0 && cell3 < 9 && cell6 >= 0 && cell6 < 9) << cell3 << " " << cell6;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell3) > 1 && cell(cell6) > 1; }, 15000))
      << "LivePlayOK fills the channels' cells: " << cell(cell3) << " " << cell(cell6);
  ASSERT_TRUE(nvr->nvrList[6]);
  nvr->nvrList[6]->haveMotor.set(true);
  nvr->nvrList[6]->haveMotorValue.set("1");
  st.showPtzOverlayJoystick.set(true);

  QWidget page;
  page.resize(960, 540);
  auto* layer = new PtzOverlayLayer(controller, &page);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  QTest::mouseMove(&page, cellCentre(page, cell3));
  EXPECT_EQ(layer->joystick(), nullptr) << "channel 3's camera has no motor";
  QTest::mouseMove(&page, cellCentre(page, cell6));
  JoystickWidget* stick = layer->joystick();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(layer->joystickIndex(), cell6);

  const QPoint middle(stick->width() / 2, stick->height() / 2);
  QTest::mousePress(stick, Qt::LeftButton, {}, middle + QPoint(stick->width() / 4, 1));
  auto sent = ptzCommands(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], json::parse(R"({"ipc_ptz":{"chn":6,"command":4,"param":0}})"));
  EXPECT_EQ(nvr->deviceLiveSelectedNvrChannel.value(), 6);
  EXPECT_EQ(st.deviceModel.value(), nvr);
  EXPECT_TRUE(st.isNVR.value());
  EXPECT_EQ(st.realNVRCamera.value(), 6);
  EXPECT_EQ(st.selectedTextureIndex.value(), cell6);
  EXPECT_EQ(st.selectedItems.value(), std::vector<int>{cell6});

  // The pointer leaves the cell while the button is held: the movement stops.
  QTest::mouseMove(stick, stick->mapFrom(&page, cellCentre(page, cell3)));
  sent = ptzCommands(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], json::parse(R"({"ipc_ptz":{"chn":6,"command":0,"param":0}})"));
  QTest::mouseRelease(&page, Qt::LeftButton, {}, cellCentre(page, cell3));
  EXPECT_EQ(st.ptzControlDirection.value(), DirectionMovement::center);
  EXPECT_EQ(ptzCommands(0).size(), 2u) << "nothing more after the release";

  // Another channel of the same NVR: its own commands and its selection.
  nvr->nvrList[1]->haveMotor.set(true);
  nvr->nvrList[1]->haveMotorValue.set("1");
  const int cell1 = st.previewPos.at("NVR8").at(1);
  QTest::mouseMove(&page, cellCentre(page, cell1));
  stick = layer->joystick();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(layer->joystickIndex(), cell1);
  QTest::mousePress(stick, Qt::LeftButton, {}, middle + QPoint(stick->width() / 4, 1));
  QTest::mouseRelease(stick, Qt::LeftButton, {}, middle + QPoint(stick->width() / 4, 1));
  sent = ptzCommands(4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], json::parse(R"({"ipc_ptz":{"chn":1,"command":4,"param":0}})"));
  EXPECT_EQ(sent[3], json::parse(R"({"ipc_ptz":{"chn":1,"command":0,"param":0}})"));
  EXPECT_EQ(nvr->deviceLiveSelectedNvrChannel.value(), 1);
  EXPECT_EQ(st.realNVRCamera.value(), 1);
  EXPECT_EQ(st.selectedItems.value(), std::vector<int>{cell1});

  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR8")).value_or(false));
}

}  // namespace
}  // namespace pages::live_logic_test
