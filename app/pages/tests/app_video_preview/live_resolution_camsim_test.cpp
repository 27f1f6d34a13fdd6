// The quality of live cells against camsim with the real sessions and the real player:
// the cell's quality menu on the live page shows the cell's current choice, and a choice
// switches a camera's resolution or an NVR's stream; the automatic camera resolution
// follows page turns and the page a layout change shows.
#include <QMenu>

#include "drop_selection_world.h"
#include "live_camsim_suite.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/app_video_preview/views/the_lift.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_layout_manager.h"

namespace pages::live_logic_test {
namespace {

using video_grid::ControlButton;

// Drives live cells from the page down to the simulated device. The controller goes up first, then
// the page on top of it. A test picks an entry in a cell's quality menu or changes the layout, and
// the result is read back both from the controller's state and from the commands camsim logged.
// The world is started once for the suite, so the tests share its devices.
class LiveResolutionCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    // The two camera tests use a camera each, because they compare a camera's complete list of
    // resolution commands: sharing one would mix their histories.
    startWorld({"CAMR", "CAMP", {{"id", "NVRR"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 2}}});
  }

  // The page's controller started, registered for the page's views, and the page shown.
  void openPage() {
    // A fatal assertion only leaves the function it stands in, so this call is wrapped, and
    // callers of openPage wrap it in the same way.
    ASSERT_NO_FATAL_FAILURE(startLivePage());
    core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
    page = std::make_unique<AppVideoPreviewPage>(engine_->texture_source());
    page->build();
    page->resize(1280, 720);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }

  // Opens the quality menu of the main cell at `position` by its control bar button.
  QMenu* openMenu(int position) {
    video_grid::VideoCell* videoCell = page->lift()->grid()->cellAtPosition(position);
    if (videoCell == nullptr) return nullptr;
    // No mouse is over the cell in the test, so the hover state is set by hand before the control
    // bar is asked for its button.
    videoCell->state()->isHovering.set(true);
    video_grid::OverlayButton* button = videoCell->overlay()->button(ControlButton::resolution);
    if (button == nullptr) return nullptr;
    button->click();
    // The click must return with the menu still open. A menu left from an earlier click may still
    // be a child of the button, so the visible one is taken.
    for (QMenu* menu : button->findChildren<QMenu*>()) {
      if (menu->isVisible()) return menu;
    }
    return nullptr;
  }

  // The entries' labels, and the one marked as the cell's current choice.
  static std::pair<std::vector<std::string>, std::string> entries(const QMenu& menu) {
    std::vector<std::string> labels;
    std::string current;
    for (QAction* action : menu.actions()) {
      // The first trim clears the ends, and the second clears the space that removing the mark
      // leaves: "✓ 自动" becomes "自动".
      labels.push_back(action->text().trimmed().remove(QStringLiteral("✓")).trimmed().toStdString());
      // Bold type marks the choice. With no bold entry the second value stays empty, and no
      // expected label matches that.
      if (action->font().bold()) current = labels.back();
    }
    return {labels, current};
  }

  // Matches on the end of the text, since a check mark may stand before the label. Triggering an
  // action from code does not close a popup, hence the explicit close. A missing label is reported
  // without ending the test.
  static void choose(QMenu& menu, const std::string& label) {
    for (QAction* action : menu.actions()) {
      if (action->text().endsWith(QString::fromStdString(label))) {
        action->trigger();
        menu.close();
        return;
      }
    }
    ADD_FAILURE() << "no entry " << label;
  }

  // The resolution commands camsim logged for a camera.
  static std::vector<std::string> resolutionCommands(const std::string& id) {
    std::vector<std::string> found;
    for (const std::string& text : cgiOf(id)) {
      // Searching backwards from position 0 is a prefix test. The closing "&" keeps a parameter
      // such as 160 from matching.
      if (text.rfind("camera_control.cgi?param=16&", 0) == 0) found.push_back(text);
    }
    return found;
  }
  // Waits up to 5 seconds for the camera's whole history to equal the list, in order. The log is
  // cumulative, so a later call must repeat the commands of the earlier ones. It returns at the
  // first match and does not look for commands that come after it.
  static ::testing::AssertionResult sentResolutions(const std::string& id, const std::vector<std::string>& expected) {
    if (QTest::qWaitFor([&] { return resolutionCommands(id) == expected; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent: " << ::testing::PrintToString(resolutionCommands(id));
  }

  // Being a member of the derived fixture, the page is destroyed before the members of the base
  // suite.
  std::unique_ptr<AppVideoPreviewPage> page;
};

TEST_F(LiveResolutionCamsimTest, TheCellMenuShowsTheChoiceAndSwitchesTheCameraStream) {
  ASSERT_TRUE(listAndConnect("CAMR"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_TRUE(startLive("CAMR"));
  // Texture id 1 is the placeholder, so only a larger value counts as a picture.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 15000));

  QMenu* menu = openMenu(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(*menu), (std::pair<std::vector<std::string>, std::string>{
                                {"超清", "高清", "标清", "流畅", "自动"}, "自动"}))
      << "a camera starts on the automatic choice";
  QTest::qWait(300);
  testsupport::grabWidgetPng(page.get(), QStringLiteral("live_cell_resolution_page"));
  testsupport::grabWidgetPng(menu, QStringLiteral("live_cell_resolution_menu"));
  choose(*menu, "高清");
  EXPECT_TRUE(sentResolutions("CAMR", {"camera_control.cgi?param=16&value=1&"})) << "the high resolution";
  EXPECT_EQ(world.controller->state().deviceIdToVideoResolution.value().at("CAMR"), LiveResolutionChoice::high);

  QTest::qWait(100);
  // Opened anew rather than reusing the old pointer, so that the mark reflects the choice just
  // made.
  menu = openMenu(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(*menu).second, "高清");
  choose(*menu, "流畅");
  EXPECT_TRUE(sentResolutions("CAMR", {"camera_control.cgi?param=16&value=1&", "camera_control.cgi?param=16&value=4&"}));

  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->stopLivePlay("CAMR")));
}

TEST_F(LiveResolutionCamsimTest, TheCellMenuOfAnNvrChannelSwitchesTheNvrStream) {
  listNvrWithChannels("NVRR", 0, 2);
  ASSERT_TRUE(connectListed("NVRR"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVRR");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  // Each bit is a channel: 0b11 plays channels 0 and 1.
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVRR", 0b11, 0b11)).value_or(false));
  // The cell of channel 1 is read from the placement, not assumed.
  const int cell1 = controller.state().previewPos.at("NVRR").at(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell1) > 1; }, 15000));

  QMenu* menu = openMenu(cell1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(*menu),
            (std::pair<std::vector<std::string>, std::string>{{"自动", "主码流", "子码流"}, "自动"}));
  testsupport::grabWidgetPng(menu, QStringLiteral("live_cell_resolution_menu_nvr"));
  auto starts = [] {
    std::vector<std::string> texts;
    for (const auto& entry : camsim_->readLog()) {
      const std::string text = entry.value("command", "");
      if (entry.value("device", "") == "NVRR" && text.rfind("{\"live_start\"", 0) == 0) texts.push_back(text);
    }
    return texts;
  };
  // Playing has already logged a start, so the test waits for the count to grow instead of for a
  // first entry.
  const size_t before = starts().size();
  choose(*menu, "子码流");
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() > before; }, 5000));
  // The menu belonged to channel 1, yet the stream mode is the NVR's: chns 3 is 0b11, both
  // channels, and streammask 0 leaves neither of them on the main stream.
  EXPECT_EQ(starts().back(), R"({"live_start":{"chns":3,"streammask":0}})");
  EXPECT_EQ(controller.resolution().getNvrStreamMode("NVRR"), NvrStreamMode::sub);

  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVRR")).value_or(false));
}

TEST_F(LiveResolutionCamsimTest, PageTurnsAndLayoutChangesApplyTheAutomaticResolutionToTheVisiblePage) {
  ASSERT_TRUE(listAndConnect("CAMP"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  auto& controller = *world.controller;
  // The pause gives a command time to reach the log, which the check for an empty list below
  // depends on.
  auto layout = [&](LayoutMode mode) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.lift().handleLayoutChange(mode)));
    QTest::qWait(300);
  };
  // Started in grid5x5 (low) in cell 9: page 1 of grid3x3.
  layout(LayoutMode::grid5x5);
  LiveStartOptions at9;
  // With 25 cells a page, cell 9 is on page 0; with nine cells it is on page 9 / 9 = 1.
  at9.fixedChannelPositions = std::vector<int>{9};
  ASSERT_TRUE(testsupport::awaitTask(controller.startLivePlay("CAMP", at9)).value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(9) > 1; }, 15000));
  EXPECT_EQ(controller.state().deviceIdToResolution.value().at("CAMP"), device::VideoResolution::low);

  layout(LayoutMode::grid3x3);
  // The list is empty from the very start of play, so starting at low resolution sent no separate
  // resolution command either.
  EXPECT_TRUE(resolutionCommands("CAMP").empty()) << "cell 9 is not on grid3x3's first page";

  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.lift().updatePlayerPage(1, LayoutMode::grid3x3)));
  EXPECT_TRUE(sentResolutions("CAMP", {"camera_control.cgi?param=16&value=2&"})) << "turned to the camera's page";
  // The next change compares with what the camera confirmed: its answer is in first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up with find because the entry may be absent while polling, and at() would throw.
        const auto& confirmed = controller.state().deviceIdToResolution.value();
        const auto found = confirmed.find("CAMP");
        return found != confirmed.end() && found->second == device::VideoResolution::general;
      },
      5000));

  // grid5x5 opens on its own first page, which holds cell 9.
  layout(LayoutMode::grid5x5);
  // The grid was on page 1 before, so the layout change has to reset the page for cell 9 to be
  // visible again.
  EXPECT_EQ(controller.state().currentPage.value(), 0);
  EXPECT_TRUE(sentResolutions("CAMP", {"camera_control.cgi?param=16&value=2&", "camera_control.cgi?param=16&value=4&"}));

  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAMP")));
}

}  // namespace
}  // namespace pages::live_logic_test
