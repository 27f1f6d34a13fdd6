// The PTZ section's controls tab: its rules as tables (zoom channel, firmware test,
// slider range, which rows show) and the tab over a multi-lens camera under Xvfb
// (digital zoom limits, lens switch, rows of the second lens), with screenshots.
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/views/ptz/ptz_controls_tab.h"
#include "widget_grab.h"

namespace pages::live_logic_test {
namespace {

// These rules are plain functions of their arguments or of a bare device model, so they are
// checked as tables without a page controller or a window.
TEST(PtzControlsRules, ZoomChannelLensLabelAndFirmware) {
  struct ZoomRow {
    bool nvr;
    int nvrChannel;
    bool multiLens;
    int lens;
    int channel;
  };
  // A recorder's channel wins over the lens: channel 5 stays 5 even with lens 1 chosen. Otherwise
  // a multi-lens camera maps lens 0 to channel 0 and later lenses to lens + 1, so lens 1 gives 2
  // and lens 2 gives 3; channel 1 is never the result in these rows.
  const ZoomRow zoomRows[] = {
      {false, 0, false, 0, 0}, {false, 0, true, 0, 0}, {false, 0, true, 1, 2},
      {false, 0, true, 2, 3},  {true, 5, true, 1, 5},  {true, 2, false, 0, 2},
  };
  for (const auto& row : zoomRows) {
    EXPECT_EQ(buildPreviewZoomChannel(row.nvr, row.nvrChannel, row.multiLens, row.lens), row.channel)
        << row.nvr << row.multiLens << row.lens;
  }
  // Motor ids count from zero while the label counts from one, so id 2 ends in 3. Only the ending
  // is compared, which leaves the words before it open to translation.
  EXPECT_TRUE(buildFiveDMotorLabel(2).endsWith(QStringLiteral("3")));

  const std::pair<std::optional<std::string>, bool> versions[] = {
      {"1.81.203.5", true}, {"1.81.204.0", true}, {"81.203", false},
      {"1.81.205.5", false}, {std::nullopt, false}, {"2.80.203.1", false},
  };
  for (const auto& [version, passes] : versions) EXPECT_EQ(is4XDeviceByFirmware(version), passes) << version.value_or("none");

  struct RangeRow {
    std::optional<int64_t> max, current, draft;
    int shownMax, shown, divisions;
  };
  // A missing or zero maximum becomes 1, and the shown value is held within it, so a current 3
  // under maximum 0 shows 1. A draft wins over the current value but is limited as well: draft 9
  // with maximum 4 shows 4. Divisions are the maximum minus one, yet never below 1, so 4 gives 3
  // and 1 gives 1.
  const RangeRow ranges[] = {
      {1, 1, std::nullopt, 1, 1, 1},
      {std::nullopt, std::nullopt, std::nullopt, 1, 1, 1},
      {4, 2, std::nullopt, 4, 2, 3},
      {4, 2, 9, 4, 4, 3},
      {0, 3, std::nullopt, 1, 1, 1},
  };
  for (const auto& row : ranges) {
    const auto range = opticalZoomRange(row.max, row.current, row.draft);
    EXPECT_EQ(range.max, row.shownMax);
    EXPECT_EQ(range.shown, row.shown);
    EXPECT_EQ(range.divisions, row.divisions);
  }

  model::DeviceModel device("CAMX", nullptr);
  device.support_focus.set(1);
  EXPECT_TRUE(showsOpticalSliderRow(device, false)) << "focus kind 1 shows the slider without a maximum";
  EXPECT_FALSE(showsOpticalSliderRow(device, true)) << "never for a secondary lens";
  // With focus kind 2 the firmware chooses the row: without a version a maximum of 4 gives the
  // step buttons, and setting a version that passes the firmware test turns the slider on.
  device.support_focus.set(2);
  device.MaxZoomMultiple.set(4);
  EXPECT_FALSE(showsOpticalSliderRow(device, false));
  EXPECT_TRUE(showsOpticalStepRow(device, false));
  device.currentSystemVer.set(std::string("1.81.203.5"));
  EXPECT_TRUE(showsOpticalSliderRow(device, false));
}

class PtzControlsTabTest : public ::testing::Test {
 protected:
  // The values are chosen so that all rows of the tab appear at once: a motor and several lenses
  // for the joystick and lens column, manual zoom, and focus kind 2 with a passing firmware so
  // that the optical row is a slider. The device is filled before it is selected, and the tests
  // build the tab only after that.
  void SetUp() override {
    world.listCamera("CAM1");
    controller = &world.makeController();
    entry = controller->services().devices->getDModelById("CAM1");
    ASSERT_TRUE(entry);
    auto& own = entry->ownDevice();
    own.haveMotor.set(true);
    own.supportMultiMotor.set(6);
    own.supportManualZoom.set(1);
    own.support_focus.set(2);
    own.MaxZoomMultiple.set(4);
    own.CurZoomMultiple.set(2);
    own.currentSystemVer.set(std::string("1.81.203.5"));
    controller->state().deviceModel.set(entry);
  }

  QToolButton* button(QWidget& tab, const char* name) { return tab.findChild<QToolButton*>(QString::fromLatin1(name)); }

  LiveLogicWorld world;
  AppVideoPreviewLogic* controller = nullptr;
  std::shared_ptr<model::DeviceDesktop> entry;
};

TEST_F(PtzControlsTabTest, MultiLensCameraRowsZoomLimitsAndLensSwitch) {
  PtzControlsTab tab(*controller);
  tab.resize(360, 620);
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  for (const char* name : {"ptzJoystickRow", "ptzLensColumn", "ptzManualZoom", "ptzOpticalZoom"}) {
    EXPECT_NE(tab.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  // The slider's upper end comes from MaxZoomMultiple, set to 4 in SetUp.
  EXPECT_EQ(tab.findChild<QSlider*>()->maximum(), 4);
  EXPECT_FALSE(testsupport::grabWidgetPng(&tab, "ptz_controls_tab_multi_lens").isEmpty());

  // Digital zoom: level 0 (minus off, no restore), 1 (all three), 10 (plus off).
  auto* zoom = tab.findChild<QWidget*>(QStringLiteral("ptzDigitalZoom"));
  ASSERT_NE(zoom, nullptr);
  EXPECT_FALSE(zoom->findChild<QToolButton*>(QStringLiteral("ptzStepMinus"))->isEnabled());
  EXPECT_TRUE(zoom->findChild<QToolButton*>(QStringLiteral("ptzStepPlus"))->isEnabled());
  EXPECT_EQ(button(tab, "ptzZoomRestore"), nullptr);
  struct LevelRow {
    int64_t level;
    bool minus, restore, plus;
  };
  for (const LevelRow& row : {LevelRow{1, true, true, true}, LevelRow{10, true, true, false}}) {
    // Level changes go to channel 0, the one the first lens zooms; a level written for another
    // channel would not be this group's.
    entry->ensureZoom(0)->set(row.level);
    QCoreApplication::processEvents();
    // The group is looked up anew after the events have run, since the tab may replace its rows
    // when the level changes and the earlier pointer could then be stale. The restore button is
    // checked by its presence, not by its enabled state.
    auto* group = tab.findChild<QWidget*>(QStringLiteral("ptzDigitalZoom"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->findChild<QToolButton*>(QStringLiteral("ptzStepMinus"))->isEnabled(), row.minus) << row.level;
    EXPECT_EQ(button(tab, "ptzZoomRestore") != nullptr, row.restore) << row.level;
    EXPECT_EQ(group->findChild<QToolButton*>(QStringLiteral("ptzStepPlus"))->isEnabled(), row.plus) << row.level;
  }

  // The marked lens sends nothing; the second lens hides the lens rows and zooms channel 2.
  QTest::mouseClick(button(tab, "ptzLens0"), Qt::LeftButton);
  EXPECT_EQ(entry->currentMotorId.value(), 0);
  QTest::mouseClick(button(tab, "ptzLens1"), Qt::LeftButton);
  EXPECT_EQ(entry->currentMotorId.value(), 1);
  // The click changes the motor id at once, but the tab's facts and rows are read only after
  // pending events have been handled.
  QCoreApplication::processEvents();
  EXPECT_TRUE(tab.facts().secondaryLens);
  // Lens 1 gives channel 1 + 1 = 2, the same rule as in the zoom table above.
  EXPECT_EQ(tab.facts().zoomChannel, 2);
  for (const char* name : {"ptzManualZoom", "ptzOpticalZoom"}) {
    EXPECT_EQ(tab.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_FALSE(testsupport::grabWidgetPng(&tab, "ptz_controls_tab_second_lens").isEmpty());

  // Without a motor: the empty band, the digital zoom still follows.
  entry->ownDevice().haveMotor.set(false);
  QCoreApplication::processEvents();
  EXPECT_NE(tab.findChild<QWidget*>(QStringLiteral("ptzNoJoystickBand")), nullptr);
  EXPECT_NE(tab.findChild<QWidget*>(QStringLiteral("ptzDigitalZoom")), nullptr);
}

}  // namespace
}  // namespace pages::live_logic_test
