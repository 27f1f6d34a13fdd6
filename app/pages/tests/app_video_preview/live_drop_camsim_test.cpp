// A drop on a main cell against camsim with the real session and player library: the
// cell another camera saved asks the user, and "automatic" really starts the dropped
// camera in the next acceptable cell.
#include "drop_selection_world.h"
#include "live_camsim_suite.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"

namespace pages::live_logic_test {
namespace {

TEST_F(LivePlayCamsimTest, AnAutomaticDropStartsTheCameraInTheNextAcceptableCell) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  world.listCamera("CAM2");
  ASSERT_TRUE(PackedInt32Dynamic({0}).save(*world.settings, savedLivePositionKey(kUserId, "CAM2")));
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto dialog = std::make_shared<ScriptedConflictDialog>();
  dialog->answers = {{LiveSavedPositionConflictAction::automatic, false}};
  controller.drops().savedPositionConflictDialog = dialog;

  const auto result = testsupport::awaitTask(
      controller.dropDeviceToPreviewSlot({"CAM1", "CAM1", std::nullopt, false, false}, 0), 20s);
  EXPECT_EQ(result, LivePreviewDropResult::success);
  EXPECT_EQ(dialog->shown, 1);
  EXPECT_TRUE(logged("CAM1", "livestream.cgi?streamid=10&substream=2&"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(1) > 1; }, 10000)) << "LivePlayOK fills the cell after CAM2's";
  EXPECT_EQ(cell(0), -1);
  EXPECT_EQ(controller.state().previewPos.at("CAM1").at(0), 1);

  // Dropping it again is refused: it plays already.
  EXPECT_EQ(testsupport::awaitTask(controller.dropDeviceToPreviewSlot({"CAM1", "CAM1"}, 5)),
            LivePreviewDropResult::failed);
}

}  // namespace
}  // namespace pages::live_logic_test
