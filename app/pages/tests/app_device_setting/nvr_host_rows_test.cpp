// The NVR section's rows on the settings page: its identity and uplink as the NVR
// reports them, and the camera network and time rows with what their sheets and the sync
// send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

#include "core/overlay_messages.h"
#include "device_setting_world.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/nvr_host_rows.h"
#include "pages/app_device_setting/nvr_info_rows.h"
#include "pages/app_device_setting/nvr_password_dialog.h"
#include "pages/app_device_setting/nvr_select_sheet.h"
#include "pages/app_device_setting/nvr_storage_row.h"
#include "pages/app_device_setting/nvr_time_zone_logic.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;

// Each test shows one recorder on the settings page, then changes its model or clicks a row, and
// reads the labels and the provider's list of calls. recorder_ is kept so that a test can change
// the model while the page is open.
class NvrHostRowsTest : public DeviceSettingTest {
 protected:
  // The indicator is reached through static functions, so a message left standing here would still
  // be seen by the next test's text() or isShowing().
  void TearDown() override {
    core::LoadingIndicator::dismiss();
    DeviceSettingTest::TearDown();
  }
  // An NVR whose access point has both bands, in FCC on 6 with automatic 5 GHz.
  void showRecorder(bool timeSet) {
    recorder_ = nvr("N", "Recorder");
    recorder_->connectState.set(model::DeviceConnectState::connected);
    recorder_->isNvrSupportApLink5G.set(true);
    recorder_->isNvrSupportTimeSet.set(timeSet);
    // Zone codes are minutes counted from twelve hours west of UTC: 1200 - 720 = 480 minutes,
    // which is GMT+8:00.
    recorder_->nvrTimeZone.set(int64_t(1200));
    // Set before the page is built and "N" is selected, since the rows show these values right
    // after that. zooe 1 reads as FCC and 2 as EU.
    provider_->apInfo = {{"zooe", 1}, {"channel", 6}, {"auto_5g", 1}, {"channel_5g", 149}};
    makeSettings({recorder_});
    ASSERT_NO_FATAL_FAILURE(select("N"));
    advance(50ms);
  }
  QLabel* value(const char* name) const { return settingsView_->findChild<QLabel*>(QLatin1String(name)); }
  // The cell holding the value label.
  void tap(const char* valueName) { click(value(valueName)->parentWidget()); }
  // Looks through all calls since the test began and compares whole entries. An earlier identical
  // call would satisfy it too, so each check needs a text that only its own step produces.
  bool called(const std::string& call) const {
    return std::find(provider_->calls.begin(), provider_->calls.end(), call) != provider_->calls.end();
  }
  // Finds a confirmation by its button's text in any top-level window. Hidden buttons are passed
  // over and the first match wins, so only one visible button may carry the text at a time.
  static QPushButton* buttonShowing(const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* button : top->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text) return button;
    return nullptr;
  }
  model::ModelPtr recorder_;
};

TEST_F(NvrHostRowsTest, TheCameraNetworkRowShowsTheAccessPointAndItsSheetsSendTheChoice) {
  ASSERT_NO_FATAL_FAILURE(showRecorder(false));
  ASSERT_TRUE(settingsView_->findChild<NvrHostRows*>());
  EXPECT_EQ(value("nvrAreaValue")->text(), "FCC");
  EXPECT_EQ(value("nvrChannelValue")->text(), "6");
  // The automatic flag wins over the reported channel: the cell does not show 149.
  EXPECT_EQ(value("nvrChannel5gValue")->text(), shell::trKey("自动"));
  EXPECT_TRUE(value("nvrChannel5gValue")->isVisible());
  // The label exists but is hidden; the row is built even when the NVR has no time support.
  EXPECT_FALSE(value("nvrTimeZoneValue")->isVisible()) << "no time row without time support";
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "nvr_camera_network").isEmpty());

  // The region sheet marks FCC; EU sends its defaults and the row shows what comes back.
  tap("nvrAreaValue");
  auto* sheet = openDialog<NvrSelectSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLabel*>("sheetTitle")->text(), shell::trKey("区域"));
  // Rows count from 0. FCC is row 1 and EU row 2, the same numbers as their zooe values, and the
  // marked row is the one that has a check label.
  EXPECT_TRUE(sheet->findChild<QWidget*>("sheetRow1")->findChild<QLabel*>("sheetRowCheck"));
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "nvr_region_sheet").isEmpty());
  click(sheet->findChild<QWidget*>("sheetRow2"));
  advance(50ms);
  EXPECT_FALSE(openDialog<NvrSelectSheet>());
  // A new region sends a full set of values and carries nothing over: channel 6 becomes 13, 149
  // becomes 165, and the automatic 5 GHz choice is switched off.
  EXPECT_TRUE(called("nvrRelaySetWifiChn N zooe=2 channel=13 adaptive=0 5g=165 auto5g=0"));
  EXPECT_EQ(value("nvrAreaValue")->text(), "EU");
  EXPECT_EQ(value("nvrChannelValue")->text(), "13");

  // The 2.4 GHz sheet opens with 13, its last row, in view; its close sends nothing.
  const size_t before = provider_->calls.size();
  tap("nvrChannelValue");
  sheet = openDialog<NvrSelectSheet>();
  ASSERT_TRUE(sheet);
  // The last of 13 rows cannot be brought to the middle, so the list opens at its end. The scroll
  // bar holds whole pixels, hence the cast, which drops the fraction.
  EXPECT_EQ(sheet->list()->verticalScrollBar()->value(), static_cast<int>(initialNvrSelectOffset(13, 12, 300)));
  EXPECT_GT(sheet->list()->verticalScrollBar()->value(), 0);
  click(sheet->findChild<QWidget*>("sheetClose"));
  advance(50ms);
  EXPECT_FALSE(openDialog<NvrSelectSheet>());
  // Comparing the size of the list catches a call of any kind, not only a channel change.
  EXPECT_EQ(provider_->calls.size(), before);

  // "自动" in the 5 GHz sheet keeps the channel the NVR reported; the adaptive action
  // keeps both channels.
  tap("nvrChannel5gValue");
  sheet = openDialog<NvrSelectSheet>();
  ASSERT_TRUE(sheet);
  // Row 0 of this sheet is "自动"; the channels follow it.
  click(sheet->findChild<QWidget*>("sheetRow0"));
  advance(50ms);
  // Only auto5g differs from the call before; 165 still goes along although the choice is now
  // automatic.
  EXPECT_TRUE(called("nvrRelaySetWifiChn N zooe=2 channel=13 adaptive=0 5g=165 auto5g=1"));
  // This label acts directly, with no sheet in between, and changes only the adaptive value from 0
  // to 1.
  click(settingsView_->findChild<QLabel*>("nvrAdaptiveChannel"));
  advance(50ms);
  EXPECT_TRUE(called("nvrRelaySetWifiChn N zooe=2 channel=13 adaptive=1 5g=165 auto5g=1"));
}

TEST_F(NvrHostRowsTest, TheTimeRowSendsTheChosenZoneAndTheSyncAfterItsConfirmation) {
  ASSERT_NO_FATAL_FAILURE(showRecorder(true));
  ASSERT_TRUE(value("nvrTimeZoneValue")->isVisible());
  // The full zone text is read from the tooltip.
  EXPECT_EQ(value("nvrTimeZoneValue")->toolTip(), "(GMT+8:00)" + shell::trKey("Asia/Shanghai"));

  tap("nvrTimeZoneValue");
  auto* sheet = openDialog<NvrSelectSheet>();
  ASSERT_TRUE(sheet);
  // The computed offset for row 13 of 34 in a 420 px list is 584.5; the scroll bar keeps 584.
  EXPECT_EQ(sheet->list()->verticalScrollBar()->value(), 584) << "Asia/Shanghai in the middle";
  EXPECT_TRUE(sheet->findChild<QWidget*>("sheetRow13")->findChild<QLabel*>("sheetRowCheck"));
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "nvr_time_zone_sheet").isEmpty());
  // Row 14 is Asia/Tokyo with code 1260: 1260 - 720 = 540 minutes, which is GMT+9:00.
  click(sheet->findChild<QWidget*>("sheetRow14"));
  advance(50ms);
  // Zone and clock time share one provider call. Choosing a zone leaves the time out, and the sync
  // below leaves the zone out.
  EXPECT_TRUE(called("nvrRelaySetTimeZone N zone=1260 time=none"));
  EXPECT_FALSE(openDialog<NvrSelectSheet>()) << "taken: the sheet closes";
  EXPECT_EQ(recorder_->nvrTimeZone.value(), std::optional<int64_t>(1260));
  EXPECT_EQ(value("nvrTimeZoneValue")->toolTip(), "(GMT+9:00)" + shell::trKey("Asia/Tokyo"));

  tap("nvrTimeSyncValue");
  advance(50ms);
  QPushButton* confirm = buttonShowing(shell::trKey("确定"));
  ASSERT_TRUE(confirm) << "the confirmation";
  click(confirm);
  advance(50ms);
  // The entry says only that a time was given, not which, so the check does not depend on when the
  // test runs.
  EXPECT_TRUE(called("nvrRelaySetTimeZone N zone=none time=set"));
}

// The serial number and version (the red dot only while a different version is offered),
// the uplink's signal per kind of network, and the network name.
TEST_F(NvrHostRowsTest, TheInfoRowsShowTheSerialTheVersionAndTheUplinkAsReported) {
  ASSERT_NO_FATAL_FAILURE(showRecorder(false));
  auto* rows = settingsView_->findChild<NvrInfoRows*>();
  ASSERT_TRUE(rows);
  EXPECT_EQ(value("nvrSerialValue")->text(), "N");
  // The version text comes from softVersion, while the dot compares two other fields, so the text
  // can stay the same while the dot comes and goes.
  recorder_->softVersion.set("NVR_V2.4.0_20260101");
  EXPECT_EQ(value("nvrVersionValue")->text(), "NVR_V2.4.0_20260101");
  auto* dot = settingsView_->findChild<QWidget*>("nvrNewerFirmwareDot");
  // An unknown current version gives no dot here, although the firmware dialog shows its upgrade
  // look for the same pair.
  struct Versions {
    std::optional<std::string> current, offered;
    bool dot;
  } versions[] = {{"2.4.0", "2.5.0", true}, {"2.4.0", "2.4.0", false}, {"2.4.0", std::nullopt, false},
                  {std::nullopt, "2.5.0", false}};
  for (const auto& v : versions) {
    recorder_->currentSystemVer.set(v.current);
    recorder_->seviceSystemVer.set(v.offered);
    EXPECT_EQ(dot->isVisible(), v.dot) << v.current.value_or("none") << " / " << v.offered.value_or("none");
  }

  auto* picture = settingsView_->findChild<QLabel*>("nvrSignalPicture");
  EXPECT_EQ(value("nvrSignalValue")->text(), "--") << "no signal reported";
  recorder_->nvrNetType.set(model::NvrNetType::wifi);
  recorder_->nvrSignal.set(int64_t(80));
  recorder_->wifissid.set(std::string("shop"));
  // The model holds a percentage and the function takes a fraction, so 80 becomes 0.8. Asking the
  // same function for the word keeps its wording out of this test.
  EXPECT_EQ(value("nvrSignalValue")->text(), settings_->wifi().getWIfiInSignalStr(0.8));
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(value("nvrNetworkNameValue")->text(), "shop");
  // New texts only mark the layout as outdated; the widths compared next are right once the event
  // loop has laid the rows out again. The cell must then be wide enough for the whole serial
  // number.
  advance(50ms);  // laid out again
  EXPECT_GE(value("nvrSerialValue")->parentWidget()->width(), value("nvrSerialValue")->sizeHint().width());
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "nvr_info_rows").isEmpty());
  // The signal is still 80 here, so the empty text comes from the kind of network and not from a
  // missing value.
  recorder_->nvrNetType.set(model::NvrNetType::wired);
  EXPECT_EQ(value("nvrSignalValue")->text(), "") << "wired: the mark without a level word";
  EXPECT_FALSE(picture->isVisible());
  recorder_->nvrNetType.set(model::NvrNetType::wifi);
  recorder_->nvrSignal.set(std::nullopt);
  EXPECT_EQ(value("nvrSignalValue")->text(), "--");

  // Emptied first, so that an "N" already on the clipboard cannot make the check pass.
  QGuiApplication::clipboard()->clear();
  rows->copySerial();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "N");
}

// The storage row: disk 1's free share and the used bar, the state texts, the format
// button only where a format may run, and the warning before anything is sent.
TEST_F(NvrHostRowsTest, TheStorageRowShowsTheDiskAndOffersTheFormatAfterItsWarning) {
  ASSERT_NO_FATAL_FAILURE(showRecorder(false));
  auto* row = settingsView_->findChild<NvrStorageRow*>();
  ASSERT_TRUE(row);
  auto* format = row->findChild<QPushButton*>("nvrFormatButton");
  auto* free = row->findChild<QLabel*>("nvrStorageFree");
  auto* stateText = row->findChild<QLabel*>("nvrStorageState");
  recorder_->isNvrSupportFormat.set(true);
  // 375 free of 1000 is 37.5 percent; the row cuts this to 37% and does not round it to 38%.
  recorder_->nvrStorageInfoMap.put("1", model::NvrStorageInfoModel{1000, 375, 2});
  // Brings the figures just put into the model over to the page's state, which the row shows.
  settings_->setNVRStorageInfo();
  EXPECT_TRUE(free->isVisible());
  EXPECT_TRUE(free->text().contains(QStringLiteral("37%"))) << free->text().toStdString();
  EXPECT_TRUE(format->isVisible());
  row->window()->resize(900, row->window()->height());
  advance(50ms);
  EXPECT_FALSE(testsupport::grabWidgetPng(row, "nvr_storage_in_use").isEmpty());

  // The button needs format support and a status of 2 or 4; the first is checked above with the
  // disk in use. The text depends on the status alone: 4 without support still says that the disk
  // is unformatted, and only 2 has no text.
  struct Case {
    int status;
    bool supported, button;
    const char* text;
  } cases[] = {{0, true, false, "未检测到可用的TF卡/硬盘"}, {1, true, false, "硬盘插入检测中，请稍后查看"},
               {3, true, false, "硬盘格式化中，请稍后查看"},  {4, true, true, "硬盘未格式化使用，请先格式化"},
               {5, true, false, "硬盘异常！"},                {2, false, false, nullptr},
               {4, false, false, "硬盘未格式化使用，请先格式化"}};
  for (const auto& c : cases) {
    recorder_->isNvrSupportFormat.set(c.supported);
    // Written straight into the page's state, so every status can be tried without a matching
    // report from the NVR.
    settings_->state().diskStatus.set(c.status);
    EXPECT_EQ(format->isVisible(), c.button) << c.status << " " << c.supported;
    EXPECT_EQ(stateText->isVisible(), c.text != nullptr) << c.status;
    if (c.text) {
      EXPECT_EQ(stateText->text(), shell::trKey(c.text)) << c.status;
    }
  }
  // The last case left format support off, which would keep the button needed below hidden.
  recorder_->isNvrSupportFormat.set(true);
  settings_->state().diskStatus.set(4);
  EXPECT_FALSE(testsupport::grabWidgetPng(row, "nvr_storage_unformatted").isEmpty());

  // "取消" in the warning sends nothing; "确定" sends the format, which this NVR leaves
  // unanswered.
  click(format);
  // Runs the event loop until the button appears or 3 seconds have passed. Asserting it keeps the
  // click that follows from getting a null button.
  ASSERT_TRUE(QTest::qWaitFor([] { return buttonShowing(shell::trKey("取消")) != nullptr; }, 3000));
  EXPECT_FALSE(testsupport::grabWidgetPng(row->window(), "nvr_format_warning").isEmpty());
  click(buttonShowing(shell::trKey("取消")));
  advance(50ms);
  EXPECT_FALSE(core::LoadingIndicator::isShowing()) << "nothing sent, nothing said";
  click(format);
  ASSERT_TRUE(QTest::qWaitFor([] { return buttonShowing(shell::trKey("确定")) != nullptr; }, 3000));
  click(buttonShowing(shell::trKey("确定")));
  EXPECT_TRUE(QTest::qWaitFor([] { return core::LoadingIndicator::text() == shell::trKey("格式化失败"); }, 3000));
  // The failed format leaves the status at 4, the one at which the button is offered, so it can be
  // tried again.
  EXPECT_EQ(settings_->state().diskStatus.value(), 4);
}

// The NVR wants its password: the prompt opens once, masked, and "确定" with nothing
// typed sends nothing; the clear button empties field and password; a wrong password
// says "密码错误" and closes the prompt with its text gone; the next format asks again
// and the right password starts it. "取消" sends nothing more.
TEST_F(NvrHostRowsTest, AFormatRefusedForThePasswordAsksForItInAMaskedPrompt) {
  ASSERT_NO_FATAL_FAILURE(showRecorder(false));
  auto* format = settingsView_->findChild<QPushButton*>("nvrFormatButton");
  recorder_->isNvrSupportFormat.set(true);
  recorder_->nvrStorageInfoMap.put("1", model::NvrStorageInfoModel{1000, 375, 2});
  settings_->setNVRStorageInfo();
  const model::JsonMap refused{{"res", -10000}}, started{{"res", 0}};
  // One answer for each attempt, in order: no password, "wrong", no password before the cancel, no
  // password again, and "right", which starts the format. An extra or missing attempt would shift
  // the answers for all later steps.
  provider_->formatAnswers = {refused, refused, refused, refused, started};
  // Counts by prefix, so attempts with any password or none are included.
  const auto formatCalls = [this] {
    return std::count_if(provider_->calls.begin(), provider_->calls.end(),
                         [](const std::string& call) { return call.rfind("nvrRelayDiskFormat", 0) == 0; });
  };
  // The assertion inside ends only this lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  const auto formatThroughWarning = [&] {
    click(format);
    ASSERT_TRUE(QTest::qWaitFor([] { return buttonShowing(shell::trKey("确定")) != nullptr; }, 3000));
    click(buttonShowing(shell::trKey("确定")));
  };

  ASSERT_NO_FATAL_FAILURE(formatThroughWarning());
  NvrPasswordDialog* prompt = nullptr;
  // The predicate also stores the dialog, so prompt is set once the wait succeeds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (prompt = openDialog<NvrPasswordDialog>()) != nullptr; }, 3000));
  // The entry ends in a space because the empty password follows the id.
  EXPECT_TRUE(called("nvrRelayDiskFormat N ")) << "the first attempt goes without a password";
  EXPECT_TRUE(settings_->state().isShowInputPwd);
  // The placeholder is filled with the id "N", not with the name "Recorder".
  EXPECT_EQ(prompt->findChild<QLabel*>("dialogTitle")->text(),
            shell::trKey("请输入设备（@name）修改后的密码").replace("@name", "N"));
  QLineEdit* field = prompt->field();
  auto* clear = prompt->findChild<QToolButton*>("clearPassword");
  auto* confirm = prompt->findChild<QPushButton*>("confirm");
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(clear->isVisible());
  click(confirm);
  advance(50ms);
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trKey("请输入密码"));
  EXPECT_EQ(openDialog<NvrPasswordDialog>(), prompt) << "the prompt stays open";
  // Still only the attempt that opened the prompt; the empty confirmation added none.
  EXPECT_EQ(formatCalls(), 1);

  QTest::keyClicks(field, "typo");
  EXPECT_TRUE(clear->isVisible());
  // The state follows the field while typing, before anything is confirmed. The clear button
  // therefore has to empty both.
  EXPECT_EQ(settings_->state().psw.value(), "typo");
  click(clear);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(settings_->state().psw.value().empty());
  EXPECT_FALSE(clear->isVisible());

  QTest::keyClicks(field, "wrong");
  EXPECT_FALSE(testsupport::grabWidgetPng(settingsView_->window(), "nvr_format_password").isEmpty());
  click(confirm);
  ASSERT_TRUE(QTest::qWaitFor([] { return core::LoadingIndicator::text() == shell::trKey("密码错误"); }, 3000));
  EXPECT_TRUE(called("nvrRelayDiskFormat N wrong"));
  ASSERT_TRUE(QTest::qWaitFor([] { return openDialog<NvrPasswordDialog>() == nullptr; }, 3000)) << "one prompt, closed";
  EXPECT_FALSE(settings_->state().isShowInputPwd);
  EXPECT_TRUE(settings_->state().psw.value().empty()) << "no password outlives the prompt";
  // Refusals leave the status at 2, so the format button is still there for the next round.
  EXPECT_EQ(settings_->state().diskStatus.value(), 2);

  // Cancelled, the prompt sends nothing more.
  ASSERT_NO_FATAL_FAILURE(formatThroughWarning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (prompt = openDialog<NvrPasswordDialog>()) != nullptr; }, 3000));
  // Taken once the prompt is open, so the refused attempt that led to it is already counted.
  const auto beforeCancel = formatCalls();
  click(prompt->findChild<QPushButton*>("cancel"));
  ASSERT_TRUE(QTest::qWaitFor([] { return openDialog<NvrPasswordDialog>() == nullptr; }, 3000));
  EXPECT_EQ(formatCalls(), beforeCancel);
  EXPECT_FALSE(settings_->state().isShowInputPwd);

  ASSERT_NO_FATAL_FAILURE(formatThroughWarning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (prompt = openDialog<NvrPasswordDialog>()) != nullptr; }, 3000));
  QTest::keyClicks(prompt->field(), "right");
  click(prompt->findChild<QPushButton*>("confirm"));
  ASSERT_TRUE(QTest::qWaitFor([] { return openDialog<NvrPasswordDialog>() == nullptr; }, 3000));
  EXPECT_TRUE(called("nvrRelayDiskFormat N right"));
  EXPECT_TRUE(settings_->storage().isPolling()) << "the format started and is followed";
  // Called because the polling is still running when the checks are done.
  settings_->onClose();
}

}  // namespace
}  // namespace pages::device_setting_test
