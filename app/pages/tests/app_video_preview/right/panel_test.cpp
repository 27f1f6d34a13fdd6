// The panel: the list area while loading and after, the device list's wiring (reorder,
// refresh, the save button), and the PTZ section's absence rules, tabs, collapse, body
// heights and resize handle; with screenshots of the save button and the PTZ section.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/app_video_preview/views/right/ptz_section.h"
#include "pages/app_video_preview/views/right/sort_save_button.h"
#include "pages/app_video_preview/views/right/the_right.h"
#include "right_panel_world.h"
#include "translations/tr.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/device_rows_view.h"

namespace pages::right_test {
namespace {

// Adds a ready-made selection and a lookup by object name to the shared fixture. Views are built
// inside each test body, so they are gone before the state and logic they point to.
class PanelTest : public RightPanelTest {
 protected:
  // Selects a reachable camera with a motor in the page state without adding it to the device
  // list. The returned entry is the selected object itself, so a test can change its motor flags
  // later and watch the section follow.
  std::shared_ptr<model::DeviceDesktop> selectPanCamera(const std::string& id = "C1") {
    auto entry = makeEntry({.id = id, .name = "Gate", .motor = true});
    state_.deviceModel.set(entry);
    return entry;
  }
  template <typename T = QWidget>
  static T* child(const QWidget& root, const char* name) {
    // findChild searches the whole subtree by object name and gives null when nothing matches. The
    // absence checks rely on that null; a test that clicks the result at once relies on the widget
    // being there.
    return root.findChild<T*>(QString::fromLatin1(name));
  }
};

TEST_F(PanelTest, LoadingShowsOnlyTheSpinnerThenTheListWithItsWiring) {
  // Loading is set before the panel is built, so the first checks see its starting state and not a
  // switch from list to spinner.
  devices_->state().isLoading.set(true);
  TheRight panel(context());
  EXPECT_TRUE(panel.isShowingLoading());
  EXPECT_EQ(panel.deviceList(), nullptr);

  const auto a = makeEntry({.id = "A"});
  const auto b = makeEntry({.id = "B"});
  // The entries go in while loading is still on, so the list already has its two rows when loading
  // ends.
  showEntries({a, b});
  devices_->state().isLoading.set(false);
  EXPECT_FALSE(panel.isShowingLoading());
  ASSERT_TRUE(panel.deviceList());
  EXPECT_TRUE(panel.deviceList()->rows()->isReorderable());
  EXPECT_EQ(panel.deviceList()->rows()->rowSlots().size(), 2u);
  panel.deviceList()->refreshButton()->click();
  EXPECT_TRUE(logic_.called("refreshDeviceListWithSortPrompt"));
  ASSERT_TRUE(panel.sortSaveButton());
  EXPECT_FALSE(panel.sortSaveButton()->isEnabled());
}

TEST_F(PanelTest, SaveButtonFollowsEditedAndSaving) {
  SortSaveButton button(context());
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.toolTip(), shell::trKey("保存排序"));
  state_.edited.set(true);
  EXPECT_TRUE(button.isEnabled());
  shoot(button, QSize(54, 36), "live_right_sort_button_idle");
  // `edited` is still true here, so it is the running save that disables the button.
  logic_.isSavingSort.set(true);
  EXPECT_FALSE(button.isEnabled());
  EXPECT_TRUE(button.text().endsWith(shell::trKey("保存中")));
  EXPECT_EQ(button.toolTip(), shell::trKey("保存中"));
  shoot(button, QSize(90, 36), "live_right_sort_button_saving");
  // The scale of a dragged row runs from 1.0 at progress 0 to 1.015 at progress 1, a growth of 1.5
  // percent.
  EXPECT_DOUBLE_EQ(reorderProxyScale(0), 1.0);
  EXPECT_DOUBLE_EQ(reorderProxyScale(1), 1.015);
}

TEST_F(PanelTest, PtzSectionIsAbsentWithoutAReachableSelectionOrAnNvrChannel) {
  // A tab is marked open although nothing is selected; building the section must put the type back
  // to 0.
  state_.ptzPanelType.set(1);
  PtzSection section(context());
  EXPECT_TRUE(section.isHidden());
  EXPECT_EQ(state_.ptzPanelType.value(), 0);

  // Both the connection and the on-line status are down, and the motor is present, so the section
  // stays hidden for reachability and not for want of a motor.
  auto offline = makeEntry({.id = "C9", .connect = model::DeviceConnectState::disconnect,
                            .online = model::DeviceOnLineState::offline, .motor = true});
  state_.deviceModel.set(offline);
  section.rebuild();
  EXPECT_TRUE(section.isHidden());

  auto nvr = makeNvr("N1", 4);
  nvr->deviceLiveSelectedNvrChannel.set(2);
  state_.deviceModel.set(nvr);
  // The NVR's own channel choice is 2, yet the section stays hidden until realNVRCamera names a
  // channel too.
  state_.realNVRCamera.set(-1);
  section.rebuild();
  EXPECT_TRUE(section.isHidden());
  state_.realNVRCamera.set(2);
  section.rebuild();
  EXPECT_FALSE(section.isHidden());
  // Channels count from 0 while the chip counts from 1 in two digits: channel 2 gives "03", and
  // makeNvr named it "Cam 3".
  EXPECT_EQ(child<QLabel>(section, "ptzNameChip")->text(), QStringLiteral("03-Cam 3"));
}

TEST_F(PanelTest, HeaderFollowsTheMotorAndTheSecondaryLens) {
  auto entry = selectPanCamera();
  state_.ptzPanelType.set(1);
  PtzSection section(context());
  EXPECT_TRUE(child(section, "ptzOverlaySwitch"));
  EXPECT_TRUE(child(section, "ptzKeyboardButton"));
  EXPECT_TRUE(child(section, "ptzPresetTab"));
  child<QCheckBox>(section, "ptzOverlaySwitch")->click();
  EXPECT_TRUE(logic_.called("overlay:on"));

  entry->ownDevice().supportMultiMotor.set(6);
  entry->currentMotorId.set(1);
  // Pending events run before the checks, so a rebuild that waits in the event loop has happened
  // by then.
  QCoreApplication::processEvents();
  // Moving to motor 1 takes the preset tab away, so the open tab type falls from 1 to 0 and does
  // not point at a tab that is gone.
  EXPECT_EQ(state_.ptzPanelType.value(), 0);
  EXPECT_FALSE(child(section, "ptzPresetTab"));
  entry->currentMotorId.set(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(child(section, "ptzPresetTab"));

  // Without a motor the switch, the keyboard button and the presets go, but the controls tab
  // stays.
  entry->ownDevice().haveMotor.set(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(child(section, "ptzOverlaySwitch"));
  EXPECT_FALSE(child(section, "ptzKeyboardButton"));
  EXPECT_FALSE(child(section, "ptzPresetTab"));
  EXPECT_TRUE(child(section, "ptzControlsTab"));
}

TEST_F(PanelTest, TabsOpenTheBodyCollapseAnimatesAndTheHandleResizesAtOnce) {
  selectPanCamera();
  PtzSection section(context());
  section.resize(360, 400);
  section.show();
  EXPECT_EQ(section.body()->height(), 0);
  EXPECT_FALSE(section.resizeHandle());
  child<QToolButton>(section, "ptzPresetTab")->click();
  EXPECT_EQ(state_.ptzPanelType.value(), 1);
  EXPECT_TRUE(state_.isPtzPanelExpanded.value());
  QCoreApplication::processEvents();
  // At 150 ms the body must be strictly between 0 and 260, which proves it is animated; at 350 ms
  // in total it must have arrived.
  clock_.advance(std::chrono::milliseconds(150));
  EXPECT_GT(section.body()->height(), 0);
  EXPECT_LT(section.body()->height(), 260);
  clock_.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(section.body()->height(), 260);
  // Tapping the selected tab again leaves it open.
  child<QToolButton>(section, "ptzPresetTab")->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(state_.isPtzPanelExpanded.value());

  QWidget* handle = section.resizeHandle();
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->toolTip(), shell::trKey("拖动调整高度"));
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 4));
  EXPECT_TRUE(state_.isPtzPanelResizing.value());
  // The move is built by hand so that it reports the left button as held. The pointer goes from y
  // 4 to y -36, 40 pixels up, and the body grows from 260 to 300.
  QMouseEvent move(QEvent::MouseMove, QPointF(100, -36), handle->mapToGlobal(QPointF(100, -36)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &move);
  // The fake clock has not moved since the drag, so the new height was applied directly and not
  // through the animator.
  EXPECT_EQ(section.body()->height(), 300);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, -36));
  EXPECT_FALSE(state_.isPtzPanelResizing.value());

  child<QToolButton>(section, "ptzCollapse")->click();
  QCoreApplication::processEvents();
  // The handle goes as soon as the collapse starts, while the body still has height to lose.
  EXPECT_FALSE(section.resizeHandle());
  clock_.advance(std::chrono::milliseconds(150));
  EXPECT_GT(section.body()->height(), 0);
  clock_.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(section.body()->height(), 0);
}

TEST_F(PanelTest, PanelHeightsAreKeptPerDeviceWithinBounds) {
  EXPECT_EQ(getPtzPanelHeight(state_, ""), 260);
  EXPECT_EQ(getPtzPanelHeight(state_, "C1"), 260);
  // An empty device id stores nothing, so no height is kept under a blank key.
  setPtzPanelHeight(state_, "", 400);
  EXPECT_TRUE(state_.ptzPanelHeights.value().empty());
  // A height under the lower bound reads back as that bound: 100 becomes 180.
  setPtzPanelHeight(state_, "C1", 100);
  EXPECT_EQ(getPtzPanelHeight(state_, "C1"), 180);
  // This writes to the map without the setter, so the result shows that reading clamps as well:
  // 600 comes back as 520.
  state_.ptzPanelHeights.update([](auto& heights) { heights["C2"] = 600; });
  EXPECT_EQ(getPtzPanelHeight(state_, "C2"), 520);
}

TEST_F(PanelTest, ScreenshotsOfThePtzSectionCollapsedAndExpanded) {
  selectPanCamera();
  const auto a = makeEntry({.id = "C1", .name = "Gate", .motor = true});
  showEntries({a, makeEntry({.id = "C2", .name = "Hall"})});
  TheRight panel(context());
  shoot(panel, QSize(380, 520), "live_right_panel_ptz_collapsed");
  state_.isPtzPanelExpanded.set(true);
  // Settling moves the fake clock well past the expand animation, so the picture and the height
  // check see the final 260.
  settle();
  shoot(panel, QSize(380, 520), "live_right_panel_ptz_expanded");
  EXPECT_EQ(panel.ptzSection()->body()->height(), 260);
}

}  // namespace
}  // namespace pages::right_test
