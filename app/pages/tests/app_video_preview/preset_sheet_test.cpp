// The PTZ section's preset tab: its rules as tables (the cruise buttons per device, what
// each tile shows, the highlight following the device's cruise position) and the tab on
// the live page's controller under Xvfb (taps on tiles and buttons reach the preset
// operations), with screenshots of the badges, pick mode and the tab in the section.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/service_locator.h"
#include "device/scoped_device_state.h"
#include "live_logic_world.h"
#include "recording_preset_motors.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/ptz/preset_controller_support.h"
#include "pages/app_video_preview/views/ptz/preset_sheet.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_rules.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_tile.h"
#include "pages/app_video_preview/views/right/ptz_section.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "shell/brand/app_theme_controller.h"
#include "stores/device_manager.h"
#include "widget_grab.h"

namespace pages::live_logic_test {
namespace {

using B = PresetCruiseButton;
using C = PresetTileContent;

// A small street scene as a preset picture.
void writeScene(const QString& path, QColor sky) {
  QImage picture(320, 180, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient gradient(0, 0, 0, 180);
  gradient.setColorAt(0, sky);
  gradient.setColorAt(1, QColor(60, 70, 60));
  p.fillRect(picture.rect(), gradient);
  p.fillRect(QRect(40, 80, 90, 100), QColor(150, 120, 90));
  p.fillRect(QRect(190, 60, 80, 120), QColor(110, 110, 130));
  p.end();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  ASSERT_TRUE(picture.save(path, "JPEG"));
}

TEST(PresetSheetRules, CruiseButtonsFollowTheMotorCruiseLinesPowerAndCalls) {
  struct Row {
    std::string motor;
    bool cruiseLines;
    std::optional<bool> lowPower;
    bool brandLowPowerCruise;
    bool videoCall;
    std::vector<B> shown;
  };
  const Row rows[] = {
      {"1", false, std::nullopt, false, false, {B::vertical, B::horizontal, B::presetCruise, B::calibration}},
      {"1", true, false, false, false, {B::vertical, B::horizontal, B::calibration}},
      {"2", true, std::nullopt, false, false, {B::vertical, B::calibration}},
      {"3", true, std::nullopt, false, false, {B::horizontal, B::calibration}},
      {"1", false, true, false, false, {B::calibration}},
      {"1", false, true, false, true, {}},
      {"1", false, true, true, false, {B::vertical, B::horizontal, B::presetCruise, B::calibration}},
  };
  for (const Row& row : rows) {
    model::DeviceModel device("CAMR", nullptr);
    device.haveMotorValue.set(row.motor);
    device.isSupportPresetCruise.set(row.cruiseLines);
    device.isSupportLowPower.set(row.lowPower);
    device.isSupportVideoCall.set(row.videoCall);
    EXPECT_EQ(presetCruiseButtonsOf(&device, row.brandLowPowerCruise), row.shown)
        << row.motor << row.cruiseLines << row.lowPower.value_or(false) << row.brandLowPowerCruise << row.videoCall;
  }
  EXPECT_EQ(presetCruiseButtonsOf(nullptr, false), (std::vector<B>{B::presetCruise, B::calibration}));
}

class PresetSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.listCamera("CAM1");
    core::Locator::global().put<model::IMotorProvider>(motors);
    controller = &world.makeController();
    auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("CAM1");
    ASSERT_TRUE(info);
    device = std::make_shared<model::DeviceModel>("CAM1", info);
    device->name.set("Gate");
    device->haveMotor.set(true);
    device->connectState.set(model::DeviceConnectState::connected);
    entry = std::make_shared<model::DeviceDesktop>(device);
    state().deviceModel.set(entry);
    controller->presetSheet().presetQuestion = [](QString, QString, QString) -> QCoro::Task<std::optional<bool>> { co_return false; };
  }

  AppVideoPreviewState& state() { return controller->state(); }
  QString picture(int slot) const { return QDir(documents.path()).filePath(QStringLiteral("CAM1/preset/%1.jpg").arg(slot)); }
  // Slots 0 and 2 stored with pictures, slot 1 stored but its picture gone, slot 3 on
  // the placeholder; the watch position on preset 3.
  void storeSlots() {
    writeScene(picture(0), QColor(120, 170, 220));
    writeScene(picture(2), QColor(230, 170, 110));
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller->presetSheet()._refreshPresetDataProtrait()));
    ASSERT_EQ(state().presetData.size(), 2u);
    state().presetData.update([&](auto& items) {
      items.push_back(std::make_shared<model::PresetModel>(picture(1).toStdString(), 1));
      items.push_back(std::make_shared<model::PresetModel>(preset_controller::kPresetPlaceholderPicture, 3));
    });
    state().isSupportKanshou.set(true);
    state().kanshouIndex.set(3);
  }
  std::vector<C> contents() {
    std::vector<C> all;
    for (int n = 0; n < 5; ++n) all.push_back(presetTileLookOf(state(), n).content);
    return all;
  }
  template <typename T = QWidget>
  static T* child(const QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  QTemporaryDir documents;
  testsupport::ScopedDocumentsRoot root{documents.path().toStdString()};
  LiveLogicWorld world;
  std::shared_ptr<RecordingPresetMotors> motors = std::make_shared<RecordingPresetMotors>();
  AppVideoPreviewLogic* controller = nullptr;
  std::shared_ptr<model::DeviceModel> device;
  std::shared_ptr<model::DeviceDesktop> entry;
  // The app window the views sit in (the grid's tiles follow its width).
  // Declared last: the views go before the controller.
  struct Host : QWidget {
    Host() { resize(1280, 760); }
  } host;
};

TEST_F(PresetSheetTest, TileContentIndicatorsAndBadges) {
  storeSlots();
  EXPECT_EQ(contents(), (std::vector<C>{C::picture, C::plus, C::picture, C::placeholder, C::plus}))
      << "a stored slot whose picture has gone shows the plus";

  // Adding slot 4: only its tile waits; loading cloud pictures: every tile without a file.
  state().isUploadingPreset.set(true);
  state().uploadingPresetIndex.set(4);
  EXPECT_EQ(contents(), (std::vector<C>{C::picture, C::plus, C::picture, C::placeholder, C::loading}));
  state().isUploadingPreset.set(false);
  state().isLoadingPreset.set(true);
  EXPECT_EQ(contents(), (std::vector<C>{C::picture, C::loading, C::picture, C::loading, C::loading}));
  state().isLoadingPreset.set(false);

  // The watch position: its badge outside pick mode, the check mark over it in pick mode.
  auto watched = presetTileLookOf(state(), 2);
  EXPECT_TRUE(watched.numberBadge && watched.watchBadge);
  EXPECT_FALSE(watched.pickMark);
  state().isKanshouEdit.set(true);
  watched = presetTileLookOf(state(), 2);
  EXPECT_TRUE(watched.watchBadge && watched.pickMark);
  EXPECT_EQ(watched.frame, PresetTileFrame::pickable);
  EXPECT_EQ(presetTileLookOf(state(), 4).frame, PresetTileFrame::empty);
  EXPECT_FALSE(presetTileLookOf(state(), 0).pickMark);
  state().isKanshouEdit.set(false);

  // Delete badges on stored slots only; one highlight.
  state().isPresetEdit.set(true);
  state().isSelectPreset.set(true);
  state().isSelectPresetIndex.set(1);
  for (int n = 0; n < 5; ++n) {
    const auto look = presetTileLookOf(state(), n);
    EXPECT_EQ(look.deleteBadge, n <= 3) << n;
    EXPECT_EQ(look.highlighted, n == 1) << n;
    EXPECT_EQ(look.frame, n <= 3 ? PresetTileFrame::plain : PresetTileFrame::empty) << n;
  }
}

TEST_F(PresetSheetTest, TheHighlightFollowsTheReportedCruisePosition) {
  struct Row {
    bool selected;
    int index;
    bool byUser;
    std::optional<int64_t> reported;
    bool selectedAfter;
    int indexAfter;
  };
  const Row rows[] = {
      {true, 2, false, std::nullopt, true, 2},  // nothing reported: nothing changes
      {true, 2, false, -1, false, 0},           // -1 clears the highlight
      {true, 2, true, -1, true, 2},             // except just after the user chose
      {false, 0, false, 3, true, 3},            // a position moves the highlight there
  };
  for (const Row& row : rows) {
    state().isSelectPreset.set(row.selected);
    state().isSelectPresetIndex.set(row.index);
    state().isSelectPresetByUser.set(row.byUser);
    followPresetCruisePosition(state(), row.reported);
    EXPECT_EQ(state().isSelectPreset.value(), row.selectedAfter) << row.reported.value_or(99);
    EXPECT_EQ(state().isSelectPresetIndex.value(), row.indexAfter) << row.reported.value_or(99);
  }

  // The sheet applies it when its grid is built again.
  PresetSheet sheet(controller->presetSheet(), state());
  state().isSelectPresetByUser.set(false);
  device->currentCruisePosition.set(int64_t{4});
  settle();
  EXPECT_TRUE(state().isSelectPreset.value());
  EXPECT_EQ(state().isSelectPresetIndex.value(), 4);
  ASSERT_TRUE(sheet.tile(4));
  EXPECT_TRUE(sheet.tile(4)->look().highlighted);
}

TEST_F(PresetSheetTest, TapsReachThePresetOperationsAndThePiecesFollowTheState) {
  storeSlots();
  auto& sheet = *new PresetSheet(controller->presetSheet(), state(), &host);
  sheet.setGeometry(0, 0, 380, 460);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  for (const char* name : {"presetVerticalCruise", "presetHorizontalCruise", "presetCruise", "presetCalibration",
                           "presetEditButton", "presetPickButton", "presetWatchExplanation"})
    EXPECT_TRUE(child(sheet, name)) << name;
  EXPECT_FALSE(child(sheet, "presetPickHint"));
  ASSERT_TRUE(sheet.tile(0));
  EXPECT_EQ(sheet.tile(0)->picture().size(), QSize(320, 180));
  EXPECT_EQ(sheet.tile(0)->width(), sheet.tile(0)->height());

  // A stored tile goes there and lights up; an empty tile stores its slot.
  QTest::mouseClick(sheet.tile(0), Qt::LeftButton);
  settle();
  EXPECT_EQ(motors->calls, std::vector<std::string>{"to 0"});
  ASSERT_TRUE(sheet.tile(0));
  EXPECT_TRUE(sheet.tile(0)->look().highlighted);
  QTest::mouseClick(sheet.tile(4), Qt::LeftButton);
  settle();
  EXPECT_EQ(motors->calls.back(), "set 4");
  EXPECT_EQ(device->presetValue.value(), 2048);

  // The edit button draws delete badges; shot with badges and the watch position.
  child<QToolButton>(sheet, "presetEditButton")->click();
  settle();
  EXPECT_TRUE(state().isPresetEdit.value());
  EXPECT_TRUE(child<QToolButton>(sheet, "presetEditButton")->isChecked());
  EXPECT_TRUE(sheet.tile(2)->look().deleteBadge && sheet.tile(2)->look().watchBadge);
  EXPECT_FALSE(testsupport::grabWidgetPng(&sheet, "preset_sheet_badges").isEmpty());

  // Pick mode ends edit mode, shows the hint and the check mark on the watch position.
  child<QToolButton>(sheet, "presetPickButton")->click();
  settle();
  EXPECT_TRUE(state().isKanshouEdit.value());
  EXPECT_FALSE(state().isPresetEdit.value());
  ASSERT_TRUE(child(sheet, "presetPickHint"));
  EXPECT_TRUE(child(sheet, "presetPickHint")->isVisible());
  EXPECT_TRUE(sheet.tile(2)->look().pickMark);
  EXPECT_FALSE(testsupport::grabWidgetPng(&sheet, "preset_sheet_pick_mode").isEmpty());
  child<QToolButton>(sheet, "presetPickButton")->click();
  settle();

  // The vertical cruise button starts the cruise and is drawn lit.
  child(sheet, "presetVerticalCruise")->findChild<QToolButton*>()->click();
  settle();
  EXPECT_EQ(motors->calls.back(), "motor " + std::to_string(int(model::MotorDirection::vertical)));
  EXPECT_TRUE(child(sheet, "presetVerticalCruise")->findChild<QToolButton*>()->isChecked());

  // Without a watch position the row, its explanation and the pick hint go.
  state().isSupportKanshou.set(false);
  settle();
  EXPECT_FALSE(child(sheet, "presetPickButton"));
  EXPECT_FALSE(child(sheet, "presetWatchExplanation"));
}

TEST_F(PresetSheetTest, ThePtzSectionShowsTheSheetInItsPresetTab) {
  storeSlots();
  state().ptzPanelType.set(1);
  state().isPtzPanelExpanded.set(true);
  TheRightContext context;
  context.logic = &controller->right();
  context.state = &state();
  auto& section = *new PtzSection(context, &host);
  section.setGeometry(0, 0, 380, 420);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  clock.advance(std::chrono::milliseconds(400));
  settle();
  section.resize(380, section.sizeHint().height());
  settle();
  auto* sheet = section.body()->findChild<PresetSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->objectName(), "ptzPresetBody");
  EXPECT_FALSE(testsupport::grabWidgetPng(&section, "ptz_section_preset_tab").isEmpty());

  state().ptzPanelType.set(0);
  settle();
  EXPECT_FALSE(section.body()->findChild<PresetSheet*>());

  // Under the dark theme the plain faces are dark grey; a running cruise is lit.
  auto& themes =
      core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  ASSERT_TRUE(themes.setThemeMode(shell::AppThemeMode::dark));
  state().isVertical.set(true);
  auto& dark = *new PresetSheet(controller->presetSheet(), state(), &host);
  dark.setAttribute(Qt::WA_StyledBackground);
  dark.setStyleSheet(QStringLiteral("#ptzPresetBody{background:#242424;}"));
  dark.setGeometry(0, 0, 380, 460);
  dark.show();
  dark.raise();
  settle();
  EXPECT_TRUE(dark.findChild<QWidget*>(QStringLiteral("presetVerticalCruise"))->findChild<QToolButton*>()->isChecked());
  EXPECT_FALSE(testsupport::grabWidgetPng(&dark, "preset_sheet_dark").isEmpty());
}

}  // namespace
}  // namespace pages::live_logic_test
