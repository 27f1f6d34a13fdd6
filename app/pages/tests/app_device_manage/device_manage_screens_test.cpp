// Screenshots of the device-management page in the light and the dark theme: nothing
// selected, a camera selected, the NVR unfolded with a channel selected, the offline
// banner, the firmware cover at 40 %, the four deletion dialogs and the loading mask.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/overlay_messages.h"
#include "device/global_data.h"
#include "device_manage_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "pages/app_device_manage/the_lift/the_lift.h"
#include "pages/app_device_manage/the_right/device_manage_row.h"
#include "pages/app_device_manage/the_right/firmware_upgrade_mask.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"

namespace pages::device_manage_test {
namespace {

using namespace std::chrono_literals;
using app_device_manage::TheLift;

// Both tests run the same script and differ only in theme and file suffix. The script is one
// sequence on one page, so each picture builds on the selection and device states left by the
// steps before it.
class DeviceManageScreensTest : public DeviceManageTest {
 protected:
  void shootAll(shell::AppThemeMode mode, const QString& suffix) {
    // The theme is registered and set before the page is made, so the widgets are built with it
    // already in place.
    auto& theme = locator_->put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    (void)theme.setThemeMode(mode);
    auto front = camera("A", "Front door");
    auto garage = camera("B", "Garage battery");
    garage->isSupportLowPower.set(true);
    auto shared = camera("S", "Doorbell");
    shared->isSharedDevice.set(true);
    auto recorder = nvr("N", "Recorder");
    keepChannels("N", {channel("N", 0, "Yard"), channel("N", 1, "Gate")});
    makePage({front, garage, shared, recorder});
    view_->resize(1280, 720);
    view_->show();
    advance(2s);
    auto* lift = view_->findChild<TheLift*>();
    ASSERT_TRUE(lift);
    // Time moves on and pending events are handled before the grab, so the picture shows the
    // settled page. Only an empty image fails; the pixels are not compared.
    const auto shot = [&](const char* name) {
      advance(500ms);
      QApplication::processEvents();
      EXPECT_FALSE(testsupport::grabWidgetPng(view_->window(), QString::fromLatin1(name) + suffix).isEmpty());
    };
    EXPECT_EQ(lift->body(), TheLift::Body::placeholder);
    shot("device_manage_nothing_selected");

    // A fatal assertion inside select only leaves select itself; this wrapper ends the script too,
    // so no later picture is taken of the wrong selection.
    ASSERT_NO_FATAL_FAILURE(select("A"));
    EXPECT_EQ(lift->body(), TheLift::Body::page);
    shot("device_manage_camera_selected");

    // The NVR is unfolded and given a second before its channel 1, "Gate", is selected.
    page_->right().expandedToggledNvrDevice(entryOf("N"));
    advance(1s);
    ASSERT_NO_FATAL_FAILURE(select("N", 1));
    EXPECT_TRUE(page_->state().isNvrChild);
    shot("device_manage_nvr_channel_selected");

    ASSERT_NO_FATAL_FAILURE(select("B"));
    // The state changes after the selection, and the body is checked at once: it has to follow the
    // connection state without a new selection.
    entryOf("B")->ownDevice().connectState.set(model::DeviceConnectState::offline);
    EXPECT_EQ(lift->body(), TheLift::Body::offline);
    EXPECT_TRUE(lift->blocker()->isVisible());
    shot("device_manage_offline_banner");

    // The selection is still on B, so this cover belongs to a camera that is not selected.
    front->firmwareLevel.set(app_device_manage::FirmwareUpgradeMask::kUpgrading);
    front->firmwareProgress.set(40);
    shot("device_manage_firmware_cover");
    // The upgrade it covered failed: the cover says so for 3 s, then goes.
    front->firmwareLevel.set(app_device_manage::FirmwareUpgradeMask::kFailed);
    // Counts over the whole window, so a result of 1 also shows that no other device's cover
    // reports a failure.
    const auto failing = [this] {
      int count = 0;
      for (auto* mask : view_->window()->findChildren<app_device_manage::FirmwareUpgradeMask*>())
        if (mask->isCovering() && mask->showsFailure()) ++count;
      return count;
    };
    EXPECT_EQ(failing(), 1);
    shot("device_manage_firmware_failed");
    // The shot above already used 500 ms, so 3.5 s have passed since the failure, beyond the 3 s
    // the message stays.
    advance(3s);
    EXPECT_EQ(failing(), 0);
    front->firmwareLevel.set(0);

    const struct {
      bool nvr;
      bool shared;
      const char* name;
    } dialogs[] = {{true, true, "device_manage_dialog_unshare_nvr"},
                   {true, false, "device_manage_dialog_delete_nvr"},
                   {false, true, "device_manage_dialog_unshare_camera"},
                   {false, false, "device_manage_dialog_delete_camera"}};
    for (const auto& d : dialogs) {
      // Opened with show() rather than exec(), which would block here until the dialog closed.
      // Each one is deleted before the next, so the pictures don't stack.
      auto* dialog = new DeviceDeleteDialogPage(view_->window(), d.nvr, d.shared);
      dialog->show();
      shot(d.name);
      dialog->reject();
      delete dialog;
    }

    core::LoadingIndicator::showStatus({}, std::nullopt, view_->window());
    shot("device_manage_loading_mask");
    core::LoadingIndicator::dismiss();
    // GlobalData outlives the page, so the NVR's current channel is removed here, or the other
    // theme's run would start with it.
    device::GlobalData::instance().nvrCurrentData.erase("N");
  }
};

TEST_F(DeviceManageScreensTest, Light) { shootAll(shell::AppThemeMode::light, QString()); }

TEST_F(DeviceManageScreensTest, Dark) { shootAll(shell::AppThemeMode::dark, QStringLiteral("_dark")); }

}  // namespace
}  // namespace pages::device_manage_test
