// Screenshots of the device settings page in the light and the dark theme: a
// full-colour camera, a doorbell with automatic night vision, an NVR host, one of its
// channels, the reboot question and the name dialog, and timed full colour's sheet, hours dialog and tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "core/overlay_messages.h"
#include "device_setting_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/name_dialog.h"
#include "pages/app_device_setting/reboot_dialog.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"
#include "pages/app_device_setting/widgets/video_manage/install_tips_dialog.h"
#include "pages/app_device_setting/widgets/video_manage/timing_sheet.h"
#include "shell/brand/app_theme_controller.h"
#include "pages/app_device_setting/add_nvr_channel_dialog.h"
#include "widget_grab.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;

// One pass builds a single set of devices and walks the page through them in a fixed order, taking
// a picture at each stop. Later pictures rely on earlier steps: the camera "A" is selected again
// after the NVR and is then switched to timed full colour in place.
class DeviceSettingScreensTest : public DeviceSettingTest {
 protected:
  void shootAll(shell::AppThemeMode mode, const QString& suffix) {
    // The theme is set before makeSettings(), so that the page starts out in the wanted colours
    // and no picture catches a change of theme.
    auto& theme = locator_->put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    (void)theme.setThemeMode(mode);
    auto front = camera("A", "Front door");
    front->support_full_color_night_vision_mode.set(1);
    front->night_vision_mode.set(1);
    front->full_color_mode.set(0);
    front->isSupportledLight.set(true);
    front->ledLight.set(false);
    front->isSupport12Mode.set(true);
    front->disable_audio.set(0);
    front->timeOSD.set(true);
    front->inVolume.set(18);
    front->outVolume.set(20);
    front->hzmode.set(true);
    auto bell = camera("D", "Doorbell");
    bell->nightMode.set(true);
    bell->timeOSD.set(false);
    auto porch = camera("B", "Porch light");
    porch->isSupportBlackLightMode.set(true);
    porch->blackLightMode.set(1);
    auto recorder = nvr("N", "Recorder");
    keepChannels("N", {channel("N", 0, "Yard"), channel("N", 1, "Gate")});
    makeSettings({front, bell, porch, recorder});
    // Half a second on the fake clock and a round of events let loads and repaints finish before
    // the grab. The whole window is grabbed because the dialogs below have it as their parent. An
    // empty picture fails the test but lets the remaining ones be taken.
    const auto shot = [&](const char* name) {
      advance(500ms);
      QApplication::processEvents();
      EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), QString::fromLatin1(name) + suffix).isEmpty());
    };
    ASSERT_NO_FATAL_FAILURE(select("A"));
    shot("device_setting_full_colour_camera");
    ASSERT_NO_FATAL_FAILURE(select("D"));
    shot("device_setting_doorbell");
    ASSERT_NO_FATAL_FAILURE(select("B"));
    shot("device_setting_black_light_camera");
    ASSERT_NO_FATAL_FAILURE(select("N"));
    shot("device_setting_nvr_host");
    // Both dialogs are constructed before the loop starts, but each is shown, grabbed, closed and
    // deleted in turn, so neither appears in the other's picture.
    for (widgets::MessageDialog* open :
         std::initializer_list<widgets::MessageDialog*>{
             new AddNvrChannelDialog(settingsView_->window(), settings_->channelList(), settings_->state().cnlModelList, 16),
             new NoFindDeviceSheet(settingsView_->window())}) {
      open->show();
      shot(open->objectName() == "noFindDeviceSheet" ? "device_setting_no_find_device" : "device_setting_add_nvr_channel");
      open->reject();
      delete open;
    }
    page_->right().expandedToggledNvrDevice(entryOf("N"));
    ASSERT_NO_FATAL_FAILURE(select("N", 1));
    shot("device_setting_nvr_channel");
    ASSERT_NO_FATAL_FAILURE(select("A"));
    // The confirm callback is empty, so the question can be shown without rebooting anything.
    auto* dialog = new RebootDialog(settingsView_->window(), QStringLiteral("设备即将重启"), settings_->rebootFlag, [] {});
    dialog->show();
    shot("device_setting_reboot_dialog");
    dialog->reject();
    delete dialog;
    // Timed full colour: the sheet, the hours dialog and the installation tips.
    front->full_color_default.set(0);
    // The hours run past midnight: 22 to 6 is eight hours, not a reversed range. They are set on
    // the camera and again below on the logic, which is what the sheet and the hours dialog are
    // given.
    front->full_color_start.set(22);
    front->full_color_end.set(6);
    front->full_color_mode.set(2);
    VideoManageLogic& night = settings_->videoManage();
    night.startHour.set(22);
    night.endHour.set(6);
    night.full_color_select.set(false);
    shot("device_setting_timed_full_colour");
    // Takes ownership of the dialog and deletes it after the picture, so callers pass a fresh one
    // and must not touch it afterwards.
    const auto shotOf = [&](widgets::MessageDialog* open, const char* name) {
      open->show();
      shot(name);
      open->reject();
      delete open;
    };
    shotOf(new TimingSheet(settingsView_->window(), night), "device_setting_timing_sheet");
    shotOf(new HoursDialog(settingsView_->window(), night), "device_setting_hours_dialog");
    shotOf(new InstallTipsDialog(settingsView_->window(),
                                 nightModeTipPicture("zh", mode == shell::AppThemeMode::dark)),
           "device_setting_install_tips");
    // The save callback answers false, so no name is stored. The field gets a text other than the
    // current name before the dialog is shown.
    auto* rename = new NameDialog(settingsView_->window(), QStringLiteral("Gate"),
                                  [](QString) -> QCoro::Task<bool> { co_return false; });
    rename->field()->setText(QStringLiteral("Back gate"));
    shotOf(rename, "device_setting_name_dialog");
    // The snack is not tied to this fixture's page, so it is hidden here to keep it out of the
    // next test.
    core::Snack::hide();
  }
};

TEST_F(DeviceSettingScreensTest, Light) { shootAll(shell::AppThemeMode::light, QString()); }

// The suffix keeps the two runs apart: "device_setting_nvr_host" in light becomes
// "device_setting_nvr_host_dark" here.
TEST_F(DeviceSettingScreensTest, Dark) { shootAll(shell::AppThemeMode::dark, QStringLiteral("_dark")); }

}  // namespace
}  // namespace pages::device_setting_test
