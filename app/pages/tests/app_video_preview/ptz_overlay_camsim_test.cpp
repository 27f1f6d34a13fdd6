// The overlay joystick of a live cell against camsim through a real session: in grid3x3
// hovering the camera's cell shows the joystick, dragging it right starts the movement,
// leaving the cell stops it; in grid5x5 no cell shows one.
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
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_layer.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "video_grid/page_cell_geometry.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using nlohmann::json;

// A mouse event on the page travels through the overlay layer and the controller to a connected
// session, and the test reads back the commands that arrived at the simulator. Nothing on that
// path is replaced by a recorder, so results come with a delay and are polled.
class PtzOverlayCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  // One simulator serves the whole suite. Its device id must be the one the test plays, and the
  // prefix of that id is the key used for the init string in SetUp.
  static void SetUpTestSuite() { startCamsim(json::parse(R"({"devices": [{"id": "PTZO01", "password": "pw"}]})")); }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    // Stored under the first four letters of PTZO01 before any connection is made, since the
    // session is opened later by playInCell.
    device::ClientIdentitySettings::current().initStrings["PTZO"] = camsim_->initString();
    controller_ = live_camsim::makeController();
    auto& sync = AppVideoPreviewLogic::sync();
    savedMode_ = sync.activePlayMode.value();
    sync.activePlayMode.set(widgets::DesktopPlayMode::livePlayMode);
  }

  void TearDown() override {
    AppVideoPreviewLogic::sync().liveVideoControlStates.remove(kTexture);
    AppVideoPreviewLogic::sync().activePlayMode.set(savedMode_);
    // The controller goes before the device list is cleared and before the base fixture takes down
    // what it was built on.
    controller_.reset();
    live_camsim::clearList();
    ConnectFixture::TearDown();
  }


  // A connected pan-tilt camera playing in main cell `cell`.
  std::shared_ptr<model::DeviceDesktop> playInCell(const std::string& id, int cell) {
    auto info = live_camsim::listEntry(id);
    EXPECT_TRUE(info);
    if (!info) return nullptr;
    // Kept in a member so that the connection is still held after this helper returns.
    session_ = info->device();
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a pointer. The caller asserts on the result instead.
    EXPECT_EQ(connect(*session_), device::CameraConnectState::connected);
    auto control = std::make_shared<player_binding::VideoControlState>();
    control->did.set(QString::fromStdString(id));
    control->channel.set(0);
    control->isPlaying.set(true);
    AppVideoPreviewLogic::sync().liveVideoControlStates.put(kTexture, control);
    controller_->state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(cell)] = kTexture; });
    auto entry = controller_->services().devices->getDModelById(id);
    EXPECT_TRUE(entry);
    if (entry) {
      entry->ownDevice().haveMotor.set(true);
      entry->ownDevice().haveMotorValue.set("1");
    }
    return entry;
  }

  // Rebuilds the list from the simulator's record on each poll and returns once atLeast moves are
  // there. After five seconds it gives back what it has, so a missing command shows up as a failed
  // comparison, not as a hang.
  std::vector<std::string> moves(const std::string& id, size_t atLeast) {
    std::vector<std::string> found;
    (void)QTest::qWaitFor([&] {
      found.clear();
      for (const auto& entry : camsim_->commands(id)) {
        const std::string text = entry.value("command", "");
        // Only texts that begin with the motor command path count; other commands the session
        // sends would upset the exact comparisons.
        if (text.find("decoder_control.cgi") == 0) found.push_back(text);
      }
      return found.size() >= atLeast;
    }, atLeast == 0 ? 300 : 5000);
    return found;
  }

  static constexpr int kTexture = 9;
  // Declared before the controller and the session, hence destroyed after them.
  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
  std::shared_ptr<device::CameraDevice> session_;
  widgets::DesktopPlayMode savedMode_ = widgets::DesktopPlayMode::livePlayMode;
};

// Asks the grid's own geometry for the cell, within the area fitted to the page, so the pointer
// lands where the layer expects the cell to be. Indexes run from 0: in grid3x3, 4 is the middle
// cell and 5 its right neighbour.
QPoint cellCentre(const QWidget& page, LayoutMode layout, int index) {
  return video_grid::pageCellRect(layout, index, video_grid::fittedPageArea(QSizeF(page.size()))).center().toPoint();
}

TEST_F(PtzOverlayCamsimTest, HoverDragRightAndLeaveTheCell) {
  ASSERT_TRUE(playInCell("PTZO01", 4));
  auto& st = controller_->state();
  st.showPtzOverlayJoystick.set(true);
  st.currentLayoutMode.set(LayoutMode::grid3x3);
  QWidget page;
  page.resize(960, 540);
  // The page owns the layer. Both are gone when the test body ends, before TearDown resets the
  // controller the layer refers to.
  auto* layer = new PtzOverlayLayer(*controller_, &page);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  QTest::mouseMove(&page, cellCentre(page, LayoutMode::grid3x3, 4));
  JoystickWidget* stick = layer->joystick();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(layer->joystickIndex(), 4);
  const QPoint middle(stick->width() / 2, stick->height() / 2);
  // The offset is 24 to the right and 2 down, so the horizontal part decides and the direction is
  // right.
  QTest::mousePress(stick, Qt::LeftButton, {}, middle + QPoint(24, 2));
  // Waiting for the start here, before the pointer leaves the cell, fixes the order in which the
  // two commands arrive.
  EXPECT_EQ(moves("PTZO01", 1), (std::vector<std::string>{"decoder_control.cgi?command=6&onestep=0&"}));
  // The drag is sent to the joystick because a pressed widget keeps receiving the mouse outside
  // its bounds. mapFrom turns the centre of cell 5 into the joystick's own coordinates.
  QTest::mouseMove(stick, stick->mapFrom(&page, cellCentre(page, LayoutMode::grid3x3, 5)));
  EXPECT_EQ(moves("PTZO01", 2), (std::vector<std::string>{"decoder_control.cgi?command=6&onestep=0&",
                                                            "decoder_control.cgi?command=7&onestep=0&"}));
  // Sent to the page, because leaving the cell may already have removed the joystick.
  QTest::mouseRelease(&page, Qt::LeftButton, {}, cellCentre(page, LayoutMode::grid3x3, 5));
  EXPECT_EQ(st.ptzControlDirection.value(), DirectionMovement::center);

  st.currentLayoutMode.set(LayoutMode::grid5x5);
  QTest::mouseMove(&page, cellCentre(page, LayoutMode::grid5x5, 4));
  EXPECT_EQ(layer->joystick(), nullptr);
  // Still the start and the stop from before; hovering in grid5x5 added nothing.
  EXPECT_EQ(moves("PTZO01", 0).size(), 2u);
}

}  // namespace
}  // namespace pages
