// Live cells as PTZ slots on the controller: a playing cell of a pan-tilt camera
// resolves, a paused, timed-out or privacy cell does not; the overlay switch and the
// layout gate the main grid's capabilities, not an extension window's cells.
#include <gtest/gtest.h>

#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using widgets::DesktopPlayMode;

// Puts one playing camera into a main-grid cell by linking three records: the cell's texture id in
// the controller state, a control state filed under that texture in the sync service, and the
// device entry found by the control's did. A slot resolves only while these agree, so the tests
// start from a cell that works and then break one condition at a time.
class PtzCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.listCamera("CAM1");
    controller = &world.makeController();
    auto& sync = AppVideoPreviewLogic::sync();
    // The sync service is reached through a static call and is not part of the fixture, so its
    // play mode is kept here for TearDown to put back.
    savedMode = sync.activePlayMode.value();
    sync.activePlayMode.set(DesktopPlayMode::livePlayMode);
    control = std::make_shared<player_binding::VideoControlState>();
    control->did.set(QStringLiteral("CAM1"));
    control->channel.set(0);
    control->isPlaying.set(true);
    sync.liveVideoControlStates.put(kTexture, control);
    // The id list is copied, changed at index 3 and set back whole, so the other cells keep their
    // values.
    auto cells = controller->state().textureIds.value();
    cells[kCell] = kTexture;
    controller->state().textureIds.set(cells);
    controller->state().showPtzOverlayJoystick.set(true);
    controller->state().currentLayoutMode.set(LayoutMode::grid3x3);
    // This is the controller's own entry for CAM1, so motor and privacy values changed through it
    // are what the resolver reads.
    entry = controller->services().devices->getDModelById("CAM1");
    ASSERT_TRUE(entry);
    entry->ownDevice().haveMotor.set(true);
    entry->ownDevice().haveMotorValue.set("3");
  }
  void TearDown() override {
    auto& sync = AppVideoPreviewLogic::sync();
    // The control was put into the sync service, not into the world; left there, a later test
    // would find a playing CAM1 under texture 5.
    sync.liveVideoControlStates.remove(kTexture);
    sync.activePlayMode.set(savedMode);
  }

  static constexpr int kCell = 3;
  static constexpr int kTexture = 5;
  LiveLogicWorld world;
  AppVideoPreviewLogic* controller = nullptr;
  std::shared_ptr<player_binding::VideoControlState> control;
  std::shared_ptr<model::DeviceDesktop> entry;
  DesktopPlayMode savedMode = DesktopPlayMode::livePlayMode;
};

TEST_F(PtzCellsTest, MainGridCellsResolveOnlyWhilePlayingAndAllowed) {
  const auto slot = controller->ptzTargets()._resolvePtzOverlaySlot(kCell);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->globalIndex, kCell);
  EXPECT_EQ(slot->camera, entry->ownDeviceModel());
  EXPECT_EQ(controller->ptzTargets().ptzOverlayCapabilitiesForIndex(kCell), (LivePtzOverlayCapabilities{true, false}));
  // Cell 4 was given no texture, so there is no control state to follow from it.
  EXPECT_FALSE(controller->ptzTargets()._resolvePtzOverlaySlot(kCell + 1)) << "an empty cell";

  struct Row {
    const char* what;
    std::function<void()> change, undo;
  };
  auto& st = controller->state();
  // Each row breaks a single condition and then repairs it. The check after the undo matters as
  // much as the one before it: it shows that the row's own change blocked the slot and that the
  // next row starts from a resolving cell.
  const Row rows[] = {
      {"paused", [&] { control->isPlaying.set(false); }, [&] { control->isPlaying.set(true); }},
      {"timed out", [&] { st.livePreviewTimedOutSlots.update([](auto& m) { m[kCell] = {"CAM1", 0, kTexture, ""}; }); },
       [&] { st.livePreviewTimedOutSlots.set({}); }},
      {"privacy on",
       [&] {
         // The undo clears only the flag and leaves the support value at 1, so the row also shows
         // that supporting privacy does not block a slot by itself.
         entry->ownDevice().support_privacy_pos.set(1);
         entry->ownDevice().privacyFlag.set(true);
       },
       [&] { entry->ownDevice().privacyFlag.set(false); }},
      {"not live play", [] { AppVideoPreviewLogic::sync().activePlayMode.set(DesktopPlayMode::recordPlayMode); },
       [] { AppVideoPreviewLogic::sync().activePlayMode.set(DesktopPlayMode::livePlayMode); }},
  };
  for (const auto& row : rows) {
    row.change();
    EXPECT_FALSE(controller->ptzTargets()._resolvePtzOverlaySlot(kCell)) << row.what;
    row.undo();
    EXPECT_TRUE(controller->ptzTargets()._resolvePtzOverlaySlot(kCell)) << row.what << " undone";
  }

  // The overlay switch and layouts above 16 cells hide every main-grid overlay.
  st.showPtzOverlayJoystick.set(false);
  EXPECT_FALSE(controller->ptzTargets().ptzOverlayCapabilitiesForIndex(kCell));
  st.showPtzOverlayJoystick.set(true);
  // The limit is inclusive: 5x5 has 25 cells and hides the overlay, while 4x4 with exactly 16
  // still shows it.
  st.currentLayoutMode.set(LayoutMode::grid5x5);
  EXPECT_FALSE(controller->ptzTargets().ptzOverlayCapabilitiesForIndex(kCell));
  st.currentLayoutMode.set(LayoutMode::grid4x4);
  EXPECT_TRUE(controller->ptzTargets().ptzOverlayCapabilitiesForIndex(kCell));
}

TEST_F(PtzCellsTest, ExtensionWindowCellsResolveWithoutTheMainGridsGates) {
  controller->state().showPtzOverlayJoystick.set(false);
  // The window's cells are asked for by local index but reported by global index: local cell 2 in
  // a window starting at 64 gives 64 + 2 = 66, the index the texture is attached to below.
  LiveExtensionWindowContext context(1, 64);
  context.attachTexture(66, kTexture, 0, std::string("CAM1"), false);
  const auto slot = controller->ptzTargets()._resolveLiveExtensionPtzOverlaySlot(context, 2);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->globalIndex, 66);
  EXPECT_TRUE(ptzOverlayCapabilitiesForSlot(*slot));
  EXPECT_FALSE(controller->ptzTargets()._resolveLiveExtensionPtzOverlaySlot(context, 3)) << "an empty cell";
  EXPECT_FALSE(controller->ptzTargets()._resolveLiveExtensionPtzOverlaySlot(context, 64)) << "beyond the window";
  // The texture is the one SetUp registered, so pausing its control reaches this window too. Only
  // the main grid's gates are skipped, not the playing check.
  control->isPlaying.set(false);
  EXPECT_FALSE(controller->ptzTargets()._resolveLiveExtensionPtzOverlaySlot(context, 2));
}

}  // namespace
}  // namespace pages::live_logic_test
