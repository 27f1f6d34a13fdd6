// The firmware dialogs: the NVR host's copy opened from its software-version cell (the
// looks as the versions and the access point change, the confirmation's shake on the
// clock and its acknowledgement, the start and no second start while installing), and
// the same dialogs for a camera (the battery tip, the camera texts, the tip bar that
// scrolls only in a narrow window).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>

#include "device_setting_world.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/firmware_dialogs.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;
using firmware_dialogs::FirmwareBatteryTipDialog;
using firmware_dialogs::FirmwareConfirmDialog;
using firmware_dialogs::FirmwareDialog;

// The probes find widgets by object name, so the names set in the dialogs are part of what these
// tests rely on.
class FirmwareDialogsTest : public DeviceSettingTest {
 protected:
  // An entry counts only if it equals the whole string. The cast is there because std::count
  // returns a signed number, while the tests compare with 0u and 1u.
  size_t callsOf(const std::string& call) const {
    return static_cast<size_t>(std::count(scripted_->calls.begin(), scripted_->calls.end(), call));
  }
  // Index 0 is the upgrade look, index 1 the up-to-date look.
  static int lookOf(FirmwareDialog* dialog) { return dialog->findChild<QStackedWidget*>("firmwareLook")->currentIndex(); }
  // A widget that does not exist counts as not shown, just like a hidden one. isVisible() also
  // looks at the ancestors, so a widget on the stack's other page is not shown either.
  static bool shown(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<QWidget*>(QLatin1String(name));
    return widget && widget->isVisible();
  }
  // The shake is read from the layout's top margin. Unlike the label's position, the margin can be
  // read back at once, without waiting for a layout pass.
  static int ackTextTop(FirmwareConfirmDialog* dialog) {
    return dialog->findChild<QLabel*>("acknowledgeText")->parentWidget()->layout()->contentsMargins().top();
  }
};

// One FirmwareDialog stays open through the whole test. The steps depend on each other: the
// acknowledgement given halfway decides how the second confirmation behaves.
TEST_F(FirmwareDialogsTest, TheNvrHostsCopyOffersTheUpgradeAndStartsItOnceAfterTheAcknowledgement) {
  auto recorder = nvr("N", "Recorder");
  recorder->connectState.set(model::DeviceConnectState::connected);
  recorder->currentSystemVer.set(std::string("2.4.0"));
  recorder->seviceSystemVer.set(std::string("2.4.1"));
  makeSettings({recorder});
  // A fatal assertion inside a helper only leaves the helper; this wrapper makes it end the test
  // too.
  ASSERT_NO_FATAL_FAILURE(select("N"));
  advance(50ms);
  auto* arrow = settingsView_->findChild<QWidget*>("nvrVersionArrow");
  ASSERT_TRUE(arrow && arrow->isVisible()) << "the version cell leads to the dialog";
  // The click goes to the cell around the arrow, not to the arrow itself.
  click(arrow->parentWidget());
  auto* dialog = openDialog<FirmwareDialog>();
  ASSERT_TRUE(dialog);
  // The pointer is used again after the versions change, so the dialog has to restyle this label
  // in place and not build a new one.
  auto* latest = dialog->findChild<QLabel*>("latestFirmwareVersion");
  EXPECT_EQ(lookOf(dialog), 0) << "the upgrade look";
  EXPECT_EQ(dialog->findChild<QLabel*>("currentFirmwareVersion")->text(), "2.4.0");
  EXPECT_EQ(latest->text(), "2.4.1");
  EXPECT_TRUE(latest->styleSheet().contains("#ff8a00")) << latest->styleSheet().toStdString();
  EXPECT_TRUE(shown(dialog, "upgradeNow") && shown(dialog, "firmwareTipBar"));
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "firmware_upgrade_look").isEmpty());

  // The dialog follows the model: on the access point no button, up to date the brand look.
  recorder->isAP.set(true);
  // No time is advanced between the change and the check: the dialog has to follow within set()
  // itself. The negated "or" demands that both widgets are hidden.
  EXPECT_FALSE(shown(dialog, "upgradeNow") || shown(dialog, "firmwareTipBar"));
  recorder->isAP.set(false);
  // Offered and current are now both 2.4.0, which switches the look. The 2.4.1 is put back below,
  // because the button is hidden while the versions are equal and the confirmation names the
  // offered one.
  recorder->seviceSystemVer.set(std::string("2.4.0"));
  EXPECT_EQ(lookOf(dialog), 1);
  EXPECT_FALSE(latest->styleSheet().contains("#ff8a00"));
  EXPECT_FALSE(shown(dialog, "upgradeNow") || shown(dialog, "firmwareTipBar"));
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "firmware_up_to_date_look").isEmpty());
  recorder->seviceSystemVer.set(std::string("2.4.1"));

  click(dialog->findChild<QPushButton*>("upgradeNow"));
  auto* confirm = openDialog<FirmwareConfirmDialog>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->findChild<QLabel*>("confirmMessage")->text(), shell::trKey("升级固件版本") + ":  2.4.1");
  // The warning is HTML, so the translated text is escaped before it is searched for.
  EXPECT_TRUE(confirm->findChild<QLabel*>("confirmWarning")->text().contains(
      shell::trKey("必须保持NVR设备全程不断电,不退出程序").toHtmlEscaped()));
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "firmware_confirmation").isEmpty());

  // Not acknowledged: "后台升级" shakes the text on the clock, a second press stops it,
  // and a shake left alone ends by itself; the confirmation stays.
  auto* background = confirm->findChild<QPushButton*>("upgradeInBackground");
  // Taken before the first press, as the value the text has to return to.
  const int restingTop = ackTextTop(confirm);
  click(background);
  EXPECT_TRUE(confirm->isShaking());
  // 40 ms falls inside the shake; the full second further down is longer than all of it.
  advance(40ms);
  EXPECT_NE(ackTextTop(confirm), restingTop) << "the text moved";
  // The stop and the return to the resting margin are expected at once, with no time advanced
  // after the press.
  click(background);
  EXPECT_FALSE(confirm->isShaking());
  EXPECT_EQ(ackTextTop(confirm), restingTop);
  click(background);
  advance(1s);
  EXPECT_FALSE(confirm->isShaking());
  EXPECT_EQ(ackTextTop(confirm), restingTop);
  EXPECT_EQ(openDialog<FirmwareConfirmDialog>(), confirm);
  // Three presses without the acknowledgement have sent nothing.
  EXPECT_EQ(callsOf("updateDeviceVer N"), 0u);

  // The acknowledgement is kept in the page's state and not in the dialog, so it outlasts this
  // confirmation.
  click(confirm->findChild<QPushButton*>("firmwareAcknowledge"));
  EXPECT_TRUE(settings_->state().buttonEnable.value());
  click(background);
  advance(50ms);
  EXPECT_FALSE(openDialog<FirmwareConfirmDialog>());
  EXPECT_EQ(callsOf("updateDeviceVer N"), 1u);
  EXPECT_EQ(recorder->firmwareLevel.value(), 10);
  EXPECT_EQ(openDialog<FirmwareDialog>(), dialog) << "the firmware dialog stays";

  // Again while it installs: the confirmation opens acknowledged, and nothing is sent.
  click(dialog->findChild<QPushButton*>("upgradeNow"));
  // Fetched again, since the earlier pointer belongs to the confirmation that has closed.
  confirm = openDialog<FirmwareConfirmDialog>();
  ASSERT_TRUE(confirm);
  click(confirm->findChild<QPushButton*>("upgradeInBackground"));
  advance(50ms);
  EXPECT_FALSE(openDialog<FirmwareConfirmDialog>());
  // The count is still 1, not 2: the press closed the confirmation without a second update call.
  EXPECT_EQ(callsOf("updateDeviceVer N"), 1u);

  click(dialog->findChild<QPushButton*>("firmwareClose"));
  advance(50ms);
  EXPECT_FALSE(openDialog<FirmwareDialog>());
}

// Here the dialog stands on a bare window and gets its callbacks from a hand-filled
// FirmwareDialogCopy, without the settings page.
TEST_F(FirmwareDialogsTest, ACameraBelowTwentyPercentGetsTheBatteryTipAndTheTipBarScrollsOnlyWhenNarrow) {
  // In a 600 px window a 539 px text fits and a 540 px text scrolls, so the limit lies 60 px under
  // the window's width and the equal case already scrolls.
  for (const auto& [textWidth, windowWidth, scrolls] :
       std::vector<std::tuple<int, int, bool>>{{540, 600, true}, {539, 600, false}, {900, 600, true}}) {
    EXPECT_EQ(firmware_dialogs::tipScrolls(textWidth, windowWidth), scrolls) << textWidth << " in " << windowWidth;
  }
  QWidget window;
  window.resize(1400, 800);
  window.show();
  auto info = std::make_shared<model::DeviceInfo>("CAM1", "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, "CAM1",
                                                  false, "c");
  auto camera = std::make_shared<model::DeviceModel>("CAM1", info);
  camera->currentSystemVer.set(std::string("1.2.3.4"));
  camera->seviceSystemVer.set(std::string("1.2.3.5"));
  camera->batteryRate.set(int64_t(19));
  // Starts out true, as if acknowledged earlier on the page. The dialog's copy holds a pointer to
  // it, so it has to outlive the dialog.
  core::Rx<bool> acknowledged{true};
  int started = 0;
  firmware_dialogs::FirmwareDialogCopy copy;
  copy.close = firmware_dialogs::CloseLook::icon;
  copy.appName = QStringLiteral("Corvane");
  copy.buttonEnable = &acknowledged;
  copy.clickCheck = [&] { acknowledged.set(!acknowledged.value()); };
  // The co_return makes this a coroutine that finishes without suspending, so the counter is up to
  // date as soon as the task has run.
  copy.updateDevice = [&]() -> QCoro::Task<void> {
    ++started;
    co_return;
  };
  auto* dialog = new FirmwareDialog(&window, camera, copy);
  dialog->show();
  advance(50ms);
  EXPECT_EQ(dialog->findChild<QStackedWidget*>("firmwareTipText")->currentIndex(), 0) << "a wide window: plain text";

  // At 19 percent the tip takes the confirmation's place, and closing it with "gotIt" starts
  // nothing.
  dialog->upgradeNow();
  auto* tip = openDialog<FirmwareBatteryTipDialog>();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->findChild<QLabel*>("dialogTitle")->text(), shell::trKey("设备电量过低"));
  EXPECT_FALSE(openDialog<FirmwareConfirmDialog>());
  EXPECT_FALSE(testsupport::grabWidgetPng(&window, "firmware_battery_tip").isEmpty());
  click(tip->findChild<QPushButton*>("gotIt"));
  advance(50ms);
  EXPECT_FALSE(openDialog<FirmwareBatteryTipDialog>());
  EXPECT_EQ(started, 0);

  // 20 is the first value without the tip. The dialog is the same one, so the battery is read at
  // each press and not once at opening.
  camera->batteryRate.set(int64_t(20));
  dialog->upgradeNow();
  auto* confirm = openDialog<FirmwareConfirmDialog>();
  ASSERT_TRUE(confirm);
  const QString warning = confirm->findChild<QLabel*>("confirmWarning")->text();
  EXPECT_TRUE(warning.contains(shell::trKey("必须保持摄像机全程不断电,不退出程序").toHtmlEscaped()));
  EXPECT_FALSE(warning.contains(QStringLiteral("NVR")));
  // Acknowledged from the start, so a single press goes through without a shake.
  confirm->pressBackground();
  advance(50ms);
  EXPECT_EQ(started, 1) << "already acknowledged on this page";

  // The open dialog has to follow its window: at 300 px the tip changes to the scrolling page and
  // its width is capped.
  window.resize(300, 800);
  advance(50ms);
  EXPECT_EQ(dialog->findChild<QStackedWidget*>("firmwareTipText")->currentIndex(), 1) << "a narrow window: it scrolls";
  EXPECT_LE(dialog->findChild<QStackedWidget*>("firmwareTipText")->maximumWidth(), 300 - firmware_dialogs::kTipMargin);
  // Deleted by hand because locals die in reverse order: window, the parent, goes last, and the
  // dialog would outlive the flag and the counter it refers to.
  delete dialog;
}

}  // namespace
}  // namespace pages::device_setting_test
