// The settings cells against camsim with the real sessions and the real settings
// provider: each cell action, the exact text camsim logs for it, and what camsim holds
// at the next read; and per cell what the page shows and says when the camera refuses.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <functional>

#include "camsim_page_fixture.h"
#include "widget_grab.h"
#include "clock_following_wait.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "translations/tr.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "device/commands/wakeup_command.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_health/app_device_health_logic.h"
#include "pages/app_device_health/app_device_health_page.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/firmware_dialogs.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"
#include "model/providers/settings/firmware_hosts.h"
#include "device/global_data.h"
#include "device/lan_search/device_search.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "pages/services/main_window_services.h"
#include "services/notifications/desktop_notification_service.h"
#include "pages/app_device_setting/widgets/video_manage/night_vision_options.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::device_setting_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

// Whether a visible label anywhere shows the text (the toast's among them).
bool textShown(const QString& text) {
  // A match needs the whole text and a label that is really on screen: isVisible is false while
  // any ancestor is hidden, so the right text on a page or dialog that is built but not shown does
  // not count. The answer is for this moment alone, which is why callers whose toast may come late
  // wrap it in QTest::qWaitFor.
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* label : top->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == text) return true;
  return false;
}

using camsim_page::snackText;

// Base of all the suites below. The simulated devices are started once for a suite, while the page
// logic is made anew for each test, so what one test sets in a camera must be thought of as seen
// by later tests that select the same id: DSTA01 serves three tests here. A derived fixture
// inherits SetUpTestSuite, so each suite starts the same roster for itself.
class DeviceSettingCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  static void SetUpTestSuite() {
    // Each id carries the behaviour one scenario needs. "refuse" makes a command family answer
    // with a refusal. Paired delays tell "late" from "not within the test": a SIM switch takes
    // 1500 ms on DSTT01 and 600000 ms on DSTV01, a disk format 1500 ms on DSTP01 and 600000 ms on
    // DSTO01. Numbers checked later come from here too, such as 375 of 1000 on the disk. Malformed
    // JSON throws and stops the suite at its setup.
    startCameras(nlohmann::json::parse(R"({"devices": [
      {"id": "DSTA01", "password": "pw", "status": {"support_led_hidden_mode": "1", "12h_mode_support": "1"}},
      {"id": "DSTR01", "password": "pw", "status": {"12h_mode_support": "1", "support_led_hidden_mode": "1"},
       "families": {"camera_control.cgi": {"refuse": true}, "trans_cmd_string.cgi": {"refuse": true}}},
      {"id": "DSTN01", "kind": "nvr", "password": "pw", "channel_count": 2, "devinfo": {"support_chnpush": 1}},
      {"id": "DSTF01", "kind": "nvr", "password": "pw", "channel_count": 2, "devinfo": {"support_chnpush": 1},
       "families": {"nvr:led_setstatus": {"refuse": true}, "nvr:general_setconf": {"refuse": true},
                    "nvr:ipc_setpush": {"refuse": true}}},
      {"id": "DSTW01", "password": "pw", "status": {"haveWifi": "1"}, "params": {"wifi_ssid": "home"},
       "families": {"set_wifi.cgi": {"drop_link_ms": 600},
                    "wifi_scan.cgi": {"networks": [{"ssid": "home", "security": "1", "dbm0": "40", "channel": "6"},
                                                   {"ssid": "garden", "security": "1", "dbm0": "80", "channel": "11"}]}}},
      {"id": "DSTX01", "password": "pw", "status": {"haveWifi": "1"}, "params": {"wifi_ssid": "home"},
       "families": {"set_wifi.cgi": {"refuse": true}}},
      {"id": "DSTS01", "password": "pw", "params": {"double_sim_switch": "1", "current_sim": "2", "auto": "1", "sim1_operator": "1"}},
      {"id": "DSTT01", "password": "pw", "params": {"double_sim_switch": "1", "current_sim": "1", "sim1_operator": "0", "sim2_operator": "3"},
       "families": {"trans_cmd_string.cgi": {"sim_switch_delay_ms": 1500}}},
      {"id": "DSTQ01", "password": "pw", "params": {"double_sim_switch": "1", "current_sim": "1", "sim1_operator": "0", "sim2_operator": "3"}},
      {"id": "DSTV01", "password": "pw", "params": {"double_sim_switch": "1", "current_sim": "1"},
       "families": {"trans_cmd_string.cgi": {"sim_switch_delay_ms": 600000}}},
      {"id": "DSTU01", "kind": "nvr", "password": "pw", "channel_count": 1,
       "uplink": {"nettype": 1, "signal": 80, "wifiname": "shop"},
       "wifi_networks": [{"ssid_hex": "73686f70", "haskey": 1, "siglv": 60, "mac": "aa:bb:cc:dd:ee:01"},
                         {"ssid_hex": "6261636b", "haskey": 1, "siglv": 90, "mac": "aa:bb:cc:dd:ee:02"}]},
      {"id": "DSTG01", "password": "pw"},
      {"id": "DSTH01", "kind": "nvr", "password": "pw", "channel_count": 1, "upgrade_reboot_ms": 300},
      {"id": "DSTJ01", "kind": "nvr", "password": "pw", "channel_count": 1,
       "families": {"nvr:upgrade": {"refuse": true}}},
      {"id": "DSTK01", "kind": "nvr", "password": "pw", "channel_count": 1,
       "params": {"nvr_zooe": "1", "nvr_channel": "6", "nvr_auto_5g": "1", "nvr_channel_5g": "149"}},
      {"id": "DSTL01", "kind": "nvr", "password": "pw", "channel_count": 1,
       "params": {"nvr_zooe": "5", "nvr_channel": "0", "nvr_auto_5g": "0", "nvr_channel_5g": "40"},
       "families": {"nvr:ap_setinfo": {"refuse": true}}},
      {"id": "DSTZ01", "kind": "nvr", "password": "pw", "channel_count": 1, "devinfo": {"support_timeset": 1}},
      {"id": "DSTY01", "kind": "nvr", "password": "pw", "channel_count": 1, "devinfo": {"support_timeset": 1},
       "families": {"nvr:time_set": {"refuse": true}}},
      {"id": "DSTP01", "kind": "nvr", "password": "pw", "channel_count": 1, "disk_space": 1000,
       "params": {"disk_remain": "375"}, "disk_format_ms": 1500},
      {"id": "DSTO01", "kind": "nvr", "password": "pw", "channel_count": 1, "disk_status": 4,
       "disk_format_password": 0, "disk_format_ms": 600000},
      {"id": "DSTE01", "kind": "nvr", "password": "pw", "channel_count": 1, "disk_count": 0},
      {"id": "DSTI01", "password": "pw", "status": {"sys_ver": "3.2.1", "mac": "AA:BB:CC:00:11:22"}},
      {"id": "DSTM01", "password": "pw", "status": {"mac": "AA:BB:CC:00:11:33"}, "lan": {}},
      {"id": "DSTM02", "password": "pw", "lan": {"address": "127.0.0.2"}}]})"));
  }
  void SetUp() override {
    // The fixture is set up before the logic is made, and TearDown drops the logic before the
    // fixture goes, so the logic lives wholly within the fixture's environment. Derived fixtures
    // keep the same nesting.
    CamsimPageFixture::SetUp();
    logic_ = std::make_shared<AppDeviceSettingLogic>();
  }
  void TearDown() override {
    // The snack does not belong to the logic and would outlive it. It is hidden here so that the
    // next test's takeSnack cannot read a message this test caused.
    core::Snack::hide();
    logic_.reset();
    CamsimPageFixture::TearDown();
  }

  // A listed NVR with a connected session, its host selected on the page; the store
  // keeps its channel models (channel 0 holds a camera).
  std::shared_ptr<model::DeviceDesktop> selectNvr(const std::string& id) {
    // Builds by hand what the page expects of a selected NVR: a live session, a host model, one
    // channel model and the desktop model around them. Returns null when the entry cannot be
    // listed, so callers assert on the result before using it.
    auto info = listedEntry(id, "NVR", "NVR8");
    if (!info) return nullptr;
    auto session = info->device();
    // The fixture's list keeps the session, and the newest one is at its end. NvrTimeCamsimTest
    // relies on this and takes sessions_.back() right after this method returns.
    sessions_.push_back(session);
    // EXPECT and not ASSERT, since googletest's fatal assertions need a function returning void. A
    // failed connection is therefore recorded, but the method goes on and marks the host connected
    // all the same; look at this failure first when the later checks of a test fail too.
    EXPECT_EQ(await(session->connectNVRDevice()).value_or(CameraConnectState::none), CameraConnectState::connected);
    auto host = std::make_shared<model::DeviceModel>(id, info);
    host->connectState.set(model::DeviceConnectState::connected);
    // Host and channel share one list entry. The channel's id is the host's id, an underscore and
    // the channel number, so DSTN01 gets a channel DSTN01_0, and nvrId holds the same text.
    auto channel = std::make_shared<model::DeviceModel>(id + "_0", info);
    channel->nvrId = id + "_0";
    channel->connectState.set(model::DeviceConnectState::connected);
    devices().addDeviceModelMap(id, {channel});
    auto desktop = std::make_shared<model::DeviceDesktop>(host);
    desktop->isNvr = true;
    desktop->nvrList = {channel};
    // The selection is set last, when isNvr and nvrList are filled in, so whatever reacts to the
    // change finds a complete desktop model.
    manage_->state.deviceModel.set(desktop);
    return desktop;
  }

  // The texts camsim logged for the device but the session's keep-alive, which a
  // connected camera sends every 5 s whatever the page does (a case that runs past its
  // tick under load saw it among a cell's texts).
  std::vector<std::string> texts(const std::string& device) {
    // Entries come back in the log's order, and one without a command counts as an empty text. The
    // order and the count both matter, because freshTexts uses a position in this list as its
    // bookmark.
    std::vector<std::string> all;
    for (const auto& entry : camsim_->commands(device)) {
      std::string text = entry.value("command", "");
      if (text != device::WakeupCommand::kKeepAliveText) all.push_back(std::move(text));
    }
    return all;
  }

  // The texts camsim logged for the device since `seen` (moved on to the end).
  std::vector<std::string> freshTexts(const std::string& device, size_t& seen) {
    // The short wait runs the event loop and gives a text just sent time to appear in the log. A
    // command that arrives later still is not lost: it lies beyond the bookmark and turns up in
    // the next call's result.
    QTest::qWait(30);
    const auto now = texts(device);
    // With seen at 5 and seven texts now, the last two are returned and seen becomes 7. The min
    // keeps the start within the list should it be shorter than the bookmark, and the result is
    // then empty.
    std::vector<std::string> fresh(now.begin() + static_cast<std::ptrdiff_t>(std::min(seen, now.size())), now.end());
    seen = now.size();
    return fresh;
  }

  QString takeSnack() {
    // The text is read before the snack is hidden, and hiding it makes each table row start clean:
    // a row that expects no message would otherwise read the one left by the row before it.
    const QString text = snackText();
    core::Snack::hide();
    return text;
  }

  std::shared_ptr<AppDeviceSettingLogic> logic_;
};

// Used for failure messages. Each text goes on a line of its own, and an empty list gives "
// nothing", so the output tells that no command was logged at all.
std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += "\n  " + text;
  return all.empty() ? std::string(" nothing") : all;
}

// Cell action → the exact text camsim logs → camsim's value at the next read.
TEST_F(DeviceSettingCamsimTest, EachCellActionSendsItsTextAndTheNextReadReportsIt) {
  auto cam = select("DSTA01");
  ASSERT_TRUE(cam);
  AppDeviceSettingLogic& logic = *logic_;
  // The two flags are set before updateVolumeRange, which works out the speaker slider's range.
  // The assertion pins its top at 100, because the speaker row below counts on that scale: 100 on
  // the slider is sent as 32.
  cam->haveHorn.set(true);
  cam->isSupportBabyCare.set(true);
  logic.volume().updateVolumeRange();
  ASSERT_EQ(logic.volume().volumeValueMax.value(), 100);

  // The action is held as a function, so nothing in it happens while the table is built. Model
  // changes written inside a row take place when the loop reaches that row, with the camera in the
  // state the earlier rows left.
  struct Row {
    const char* what;
    std::function<QCoro::Task<void>()> act;
    std::vector<std::string> sent;  // in order, among what the action sent
  };
  // The order of the rows is part of the test. Several write the same parameter, and the read
  // after the loop sees the last value: param=14 is set to 1 by two rows and ends at 3 through the
  // last one. Moving or adding a row can change the values expected further down.
  const Row rows[] = {
      {"microphone at its fourth mark",
       [&] { return logic.volume().saveMicVolume(18); },
       {"camera_control.cgi?param=24&value=18&"}},
      {"speaker at 100 on the 0-100 slider",
       [&] { return logic.volume().saveSpeakerVolume(100); },
       {"camera_control.cgi?param=25&value=32&"}},
      {"flip upside down",
       [&] { return logic.screenFlipping().verticalMode(); },
       {"camera_control.cgi?param=5&value=3&"}},
      {"60 Hz", [&] { return logic.lightInterference().clickCell(true); }, {"camera_control.cgi?param=3&value=1&"}},
      {"brightness 128",
       [&] {
         // As with a dragged slider, the new value is already in the model when setBright is
         // called, and that is what is sent: 128. The argument, 100, is the value from before the
         // change; the refusal test shows the model returning to it when the camera says no.
         cam->bright.set(128.0);
         return logic.otherSetting().setBright(100.0);
       },
       {"camera_control.cgi?param=1&value=128&"}},
      {"time display off", [&] { return logic.otherSetting().setTime(false); }, {"set_misc.cgi?osdenable=0&"}},
      {"12-hour clock",
       [&] { return logic.otherSetting().onClickTimeMode(true); },
       {"trans_cmd_string.cgi?cmd=4109&command=1&osd_12h_mode=1&"}},
      {"boot sound off",
       [&] { return logic.otherSetting().setBootSound(false); },
       {"trans_cmd_string.cgi?cmd=4102&command=1&ctrl=1&"}},
      {"indicator light hidden",
       [&] { return logic.pilotLamp().handleOptionTap(true); },
       {"trans_cmd_string.cgi?cmd=2125&command=0&hide_led_disable=1&"}},
      {"black and white",
       [&] { return logic.videoManage().heibaiClick(); },
       {"camera_control.cgi?param=33&value=0&", "camera_control.cgi?param=14&value=1&"}},
      {"always-on full colour",
       [&] { return logic.videoManage().changliangClick(); },
       {"camera_control.cgi?param=33&value=1&", "camera_control.cgi?param=37&value=0&fullcolormode=1&"}},
      {"timed with the stored 20 to 8 period, at once",
       [&] { return logic.videoManage().dinshiClick(); },
       {"camera_control.cgi?param=33&value=1&", "camera_control.cgi?param=37&value=0&fullcolormode=2&"}},
      {"timed, light only at night",
       [&] {
         // With full_color_select true, determine sends the period choice as fullcolordefault=1
         // without hours, and then the two texts that switch the timed mode on. The next row takes
         // the other branch, where fullcolordefault=0 comes with a start and a stop hour.
         logic.videoManage().full_color_select.set(true);
         return logic.videoManage().determine();
       },
       {"camera_control.cgi?param=37&value=0&fullcolormode=2&fullcolordefault=1&",
        "camera_control.cgi?param=33&value=1&", "camera_control.cgi?param=37&value=0&fullcolormode=2&"}},
      {"timed, custom 22 to 6",
       [&] {
         // The chosen period runs over midnight, from 22 to 6, and both hours are sent as they
         // are. This period text has no closing "&", unlike the others; the comparison is exact,
         // so the difference matters.
         logic.videoManage().full_color_select.set(false);
         logic.videoManage().startHour.set(22);
         logic.videoManage().endHour.set(6);
         return logic.videoManage().determine();
       },
       {"camera_control.cgi?param=37&value=0&fullcolormode=2&fullcolordefault=0&fullcolorstart=22&fullcolorstop=6",
        "camera_control.cgi?param=33&value=1&", "camera_control.cgi?param=37&value=0&fullcolormode=2&"}},
      {"follow-light full colour",
       [&] { return logic.videoManage().suiguangClick(); },
       {"camera_control.cgi?param=33&value=1&", "camera_control.cgi?param=37&value=0&fullcolormode=0&",
        "camera_control.cgi?param=14&value=1&"}},
      {"smart white light",
       [&] { return logic.videoManage().choose(NightVisionOption::smartWhite); },
       {"camera_control.cgi?param=14&value=3&"}},
  };
  cam->support_full_color_night_vision_mode.set(1);
  // The bookmark is taken after the selection, which leaves out whatever was sent up to here. The
  // first row is then judged by its own commands.
  size_t seen = texts("DSTA01").size();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(await(row.act()));
    const auto fresh = freshTexts("DSTA01", seen);
    // The expected texts must appear in this order, but others may stand between them: each search
    // goes on from the previous hit. Once one is not found the position is at the end, so the
    // texts after it in the row fail as well; the first failure is the one that tells the cause.
    auto at = fresh.begin();
    for (const auto& text : row.sent) {
      at = std::find(at, fresh.end(), text);
      EXPECT_NE(at, fresh.end()) << text << " among:" << joined(fresh);
    }
    // The message itself is not checked in this test; the call just clears the snack before the
    // next row.
    takeSnack();
  }

  // The next read: camsim reports what the cells set, not what the model holds.
  cam->inVolume.set(0);
  // Every field is first set to something other than what the cells sent, for instance
  // full_color_mode to 2 where 0 is expected and full_color_default to 1 where 0 is expected. A
  // read that failed to fill a field would leave the wrong value and be noticed.
  cam->outVolume.set(0);
  cam->cameraDirection.set(model::CameraVideoDirection::none);
  cam->hzmode.set(false);
  cam->bright.set(0.0);
  cam->night_vision_mode.set(0);
  cam->full_color_mode.set(2);
  cam->ircut.set(0);
  cam->full_color_default.set(1);
  cam->full_color_start.set(0);
  cam->full_color_end.set(0);
  QTest::qWait(2100);  // the parameter read's throttle
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  ASSERT_TRUE(await(provider->getCameraParams(cam)).value_or(false));
  EXPECT_EQ(cam->inVolume.value(), 18);
  EXPECT_EQ(cam->outVolume.value(), 32);
  EXPECT_EQ(cam->cameraDirection.value(), model::CameraVideoDirection::mirrorAndFlip);
  EXPECT_TRUE(cam->hzmode.value());
  EXPECT_EQ(cam->bright.value(), 128.0);
  // These values follow from the last row that touched each parameter. The follow-light row left
  // param=33 at 1 and fullcolormode at 0, the smart white light row left param=14 at 3, and the
  // custom period row left fullcolordefault at 0 with the hours 22 and 6, which the later mode
  // changes did not disturb.
  EXPECT_EQ(cam->night_vision_mode.value(), 1);
  EXPECT_EQ(cam->full_color_mode.value(), 0);
  EXPECT_EQ(cam->ircut.value(), 3);
  EXPECT_EQ(cam->full_color_default.value(), 0);
  EXPECT_EQ(cam->full_color_start.value(), 22);
  EXPECT_EQ(cam->full_color_end.value(), 6);
  // The light has a read of its own, apart from the parameter read. True here means hidden: the
  // row tapped the option with true and hide_led_disable=1 was sent, so the model is set to false
  // first and must come back true. The 12-hour clock is checked in the same way.
  cam->ledLight.set(false);
  ASSERT_TRUE(await(provider->getLedStatus(cam)).value_or(false));
  EXPECT_EQ(cam->ledLight.value(), true);
  cam->osd12hourMode.set(0);
  ASSERT_TRUE(await(provider->get12HourMode(cam)).value_or(false));
  EXPECT_EQ(cam->osd12hourMode.value(), 1);

  // No custom period stored: the timed selector opens the sheet and sends nothing.
  int sheets = 0;
  // The sheet's opening is replaced by a counter that answers nullopt, as a sheet closed without a
  // choice. With no choice made, dinshiClick has nothing to send, which the empty list of fresh
  // texts then confirms.
  logic.videoManage().timingSheetScreen = [&sheets]() -> QCoro::Task<std::optional<bool>> {
    ++sheets;
    co_return std::nullopt;
  };
  // Both hours at 0 stand for "no period stored". Earlier in this test the same dinshiClick, with
  // 20 to 8 stored, sent its commands at once and needed no sheet.
  cam->full_color_start.set(0);
  cam->full_color_end.set(0);
  // The bookmark is taken again, since the three reads above have added their own commands to the
  // log and would otherwise be counted against this click.
  seen = texts("DSTA01").size();
  ASSERT_TRUE(await(logic.videoManage().dinshiClick()));
  EXPECT_EQ(sheets, 1);
  const auto fresh = freshTexts("DSTA01", seen);
  EXPECT_TRUE(fresh.empty()) << joined(fresh);
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// A camera that refuses: each cell shows what the camera still holds and says so (the
// flip cell is left out: its provider answers true whatever the camera says).
TEST_F(DeviceSettingCamsimTest, ARefusedChangeShowsWhatTheCameraHoldsAndSaysSo) {
  auto cam = select("DSTR01");
  ASSERT_TRUE(cam);
  AppDeviceSettingLogic& logic = *logic_;
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  // The read comes first, so the values kept just below are the camera's own. They are what the
  // cells must show again once a change has been refused.
  ASSERT_TRUE(await(provider->getCameraParams(cam)).value_or(false));
  const std::optional<int64_t> mic = cam->inVolume.value();
  const std::optional<double> bright = cam->bright.value();
  cam->haveHorn.set(true);
  cam->isSupportBabyCare.set(false);
  cam->outVolume.set(40);
  logic.volume().updateVolumeRange();
  // The speaker's value is taken after updateVolumeRange and not simply assumed to be 40, so
  // anything the range update does to the number is already part of the expected value.
  const std::optional<int64_t> speaker = cam->outVolume.value();
  cam->osd12hourMode.set(0);
  cam->disable_audio.set(0);
  cam->support_full_color_night_vision_mode.set(1);
  // The night mode is loaded and then turned into the page's selection, in this order, before the
  // selection is remembered. Every refused night vision row is compared with this one value.
  ASSERT_TRUE(await(logic.videoManage()._initNightMode()));
  logic.videoManage().videoManageUpdateDeviceSettings();
  const NightVisionMode before = logic.videoManage().selectedNightVisionMode.value();
  // The comparison with true turns an unset value into false, so the row below always has a
  // definite "other" frequency to tap: from 60 Hz it sends value=0, from anything else value=1.
  const bool sixtyHz = cam->hzmode.value() == true;
  // The hours are kept now because two rows further down change the period, one of them directly
  // in the model. Taken later, they would no longer be the camera's.
  const auto heldStart = cam->full_color_start.value();
  const auto heldEnd = cam->full_color_end.value();
  takeSnack();
  size_t seen = texts("DSTR01").size();

  // Each row names one text that must be among those sent, then what the page must show. The
  // message defaults to the usual failure snack; a row with an empty QString expects no snack,
  // either because nothing is said or because its check looks for a toast instead.
  struct Row {
    const char* what;
    std::function<QCoro::Task<void>()> act;
    std::string sent;
    std::function<void()> check;  // what the page shows afterwards
    QString says = "设置失败";
  };
  const Row rows[] = {
      {"microphone", [&] { return logic.volume().saveMicVolume(18); }, "camera_control.cgi?param=24&value=18&",
       [&] { EXPECT_EQ(cam->inVolume.value(), mic); }},
      {"speaker dragged below 32 on the 0-100 slider", [&] { return logic.volume().saveSpeakerVolume(20); },
       "camera_control.cgi?param=25&value=6&",
       [&] {
         // On the 0-100 slider, 20 stands for 20 × 32 / 100 = 6.4, and 6 is what is sent. After
         // the refusal the old value is back and the scale is still 0-100: a low number must not
         // make the page take the slider for one that ends at 32.
         EXPECT_EQ(cam->outVolume.value(), speaker);
         EXPECT_EQ(logic.volume().volumeValueMax.value(), 100);
       },
       QString()},
      {"brightness",
       [&] {
         // The model is moved to 128 first and the value the camera holds is passed as the one to
         // return to. The check then finds that value in the model and not 128.
         cam->bright.set(128.0);
         return logic.otherSetting().setBright(bright);
       },
       "camera_control.cgi?param=1&value=128&", [&] { EXPECT_EQ(cam->bright.value(), bright); }},
      {"12-hour clock", [&] { return logic.otherSetting().onClickTimeMode(true); },
       "trans_cmd_string.cgi?cmd=4109&command=1&osd_12h_mode=1&", [&] { EXPECT_EQ(cam->osd12hourMode.value(), 0); }},
      {"boot sound", [&] { return logic.otherSetting().setBootSound(false); },
       "trans_cmd_string.cgi?cmd=4102&command=1&ctrl=1&", [&] { EXPECT_EQ(cam->disable_audio.value(), 0); }},
      {"always-on full colour", [&] { return logic.videoManage().changliangClick(); },
       "camera_control.cgi?param=33&value=1&",
       [&] { EXPECT_EQ(logic.videoManage().selectedNightVisionMode.value(), before); }},
      {"indicator light hidden",
       [&] {
         // The row sets the starting state itself: the light is supported and not hidden. A tap on
         // "hidden" that is refused must therefore end at false, whatever the camera's earlier
         // reads had put in the model.
         cam->isSupportledLight.set(true);
         cam->ledLight.set(false);
         return logic.pilotLamp().handleOptionTap(true);
       },
       "trans_cmd_string.cgi?cmd=2125&command=0&hide_led_disable=1&",
       [&] {
         EXPECT_EQ(cam->ledLight.value(), std::optional<bool>(false)) << "the opposite of the tap";
         EXPECT_TRUE(QTest::qWaitFor([] { return textShown("设置失败"); }, 3000)) << "its toast";
       },
       QString()},
      {"the other power frequency, reported by nothing",
       [&] { return logic.lightInterference().clickCell(!sixtyHz); },
       std::string("camera_control.cgi?param=3&value=") + (sixtyHz ? "0" : "1") + "&",
       [&] { EXPECT_EQ(cam->hzmode.value(), std::optional<bool>(sixtyHz)); }, QString()},
      {"timed with a stored 20 to 8 period",
       [&] {
         // A period must be in the model for dinshiClick to send at once; with both hours at 0 it
         // would open the sheet instead and the expected command would be missing.
         cam->full_color_start.set(20);
         cam->full_color_end.set(8);
         return logic.videoManage().dinshiClick();
       },
       "camera_control.cgi?param=33&value=1&", [&] { EXPECT_EQ(logic.videoManage().selectedNightVisionMode.value(), before); }},
      {"timed, custom 22 to 6",
       [&] {
         logic.videoManage().full_color_select.set(false);
         logic.videoManage().startHour.set(22);
         logic.videoManage().endHour.set(6);
         return logic.videoManage().determine();
       },
       "camera_control.cgi?param=37&value=0&fullcolormode=2&fullcolordefault=0&fullcolorstart=22&fullcolorstop=6",
       [&] {
         EXPECT_EQ(logic.videoManage().selectedNightVisionMode.value(), before);
         // The camera's read again: its period is what the camera kept, not the hours chosen.
         EXPECT_EQ(cam->full_color_start.value(), heldStart);
         // The hours compared here were kept before any row ran. Finding 22 and 6 would mean that
         // the refused choice stayed on the page; finding the kept ones shows that the camera's
         // answer replaced it.
         EXPECT_EQ(cam->full_color_end.value(), heldEnd);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A refused change is no failed wait: the coroutine must still finish, and the assertion is
    // about that. Whether the refusal was handled is decided by the row's check and by the snack,
    // which is read last because reading it also hides it.
    ASSERT_TRUE(await(row.act()));
    const auto fresh = freshTexts("DSTR01", seen);
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), row.sent), fresh.end()) << row.sent << " among:" << joined(fresh);
    row.check();
    EXPECT_EQ(takeSnack(), row.says);
  }
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// The name reaches the camera once: through the record's update for a connected camera
// of the user's own, through the page's own send for a shared one.
TEST_F(DeviceSettingCamsimTest, ARenameSendsTheNameToTheCameraOnce) {
  auto cam = select("DSTA01");
  ASSERT_TRUE(cam);
  const struct {
    const char* name;
    bool shared;
  } cases[] = {{"Front porch", false}, {"Back porch", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag decides which of the two ways the name takes. Both rows use the same camera with
    // different names, so the text of the first cannot be taken for that of the second.
    cam->isSharedDevice.set(c.shared);
    size_t seen = texts("DSTA01").size();
    ASSERT_TRUE(await(logic_->deviceName().saveDeviceName(c.name)));
    // Without this pause a second send that starts a little later would fall outside the texts
    // looked at. The count below is compared with exactly 1, so both a missing name and a repeated
    // one fail.
    QTest::qWait(300);
    const auto fresh = freshTexts("DSTA01", seen);
    const std::string alias = std::string("set_alias.cgi?alias=") + c.name + "&";
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), alias), 1) << joined(fresh);
    takeSnack();
  }
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// The NVR's own rows: its indicator light, its volume pair and a channel's push go to
// the NVR and come back at its next read; the call mode and the reminder interval are
// the client's own, kept in the preference file under their keys.
TEST_F(DeviceSettingCamsimTest, TheNvrRowsReachTheNvrAndTheLocalChoicesReachTheFile) {
  locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  auto& window = MainWindowServices::instance();
  // The window services are one object shared by the whole process. The notification service is
  // kept aside here and put back by the scope guard below, which also runs when a failed ASSERT
  // leaves the test early.
  const auto savedNotifications = window.notifications;
  ::services::DesktopNotificationEnvironment environment;
  // The user id is fixed to "7" because it becomes part of the key under which the reminder
  // interval is stored. The check of the file further down depends on it.
  environment.currentUserId = []() -> QCoro::Task<std::optional<std::string>> { co_return std::string("7"); };
  window.notifications = std::make_shared<::services::DesktopNotificationService>(std::move(environment));
  const auto restore = qScopeGuard([&] { window.notifications = savedNotifications; });
  auto desktop = selectNvr("DSTN01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  AppDeviceSettingLogic& logic = *logic_;
  auto& st = logic.state();
  size_t seen = texts("DSTN01").size();
  // Each call uses up the fresh texts, as it moves the bookmark to the end of the log. It must
  // follow directly after the action it checks; a text sent before an earlier call would not be
  // found any more.
  const auto nvrSent = [&](const std::string& text) {
    const auto fresh = freshTexts("DSTN01", seen);
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), text), fresh.end()) << text << " among:" << joined(fresh);
  };

  // The indicator light's other option, then the NVR's read.
  ASSERT_TRUE(await(logic.getNvrLed()));
  // The test takes the light as it finds it and taps the other option, so it does not depend on
  // the simulator's starting state. If the light is held on, the tap is false and the text carries
  // enable 0; if it is off or not known, the text carries 1.
  const bool held = host->ledLight.value() == true;
  ASSERT_TRUE(await(logic.pilotLamp().handleOptionTap(!held)));
  nvrSent(std::string(R"({"led_setstatus":{"enable":)") + (held ? "0" : "1") + "}}");
  // The model is put back to the old value on purpose. The read that follows must bring the new
  // one from the NVR, or the comparison fails.
  host->ledLight.set(held);
  ASSERT_TRUE(await(logic.getNvrLed()));
  EXPECT_EQ(host->ledLight.value(), std::optional<bool>(!held));

  // The volume pair: read first (both sliders wait for it), then sent whole.
  EXPECT_FALSE(logic.volume().nvrVolumeRead.value());
  ASSERT_TRUE(await(logic.volume().getNvrVolume()));
  ASSERT_TRUE(logic.volume().nvrVolumeRead.value());
  // Only the microphone value is changed. The NVR takes the pair in one command, so the speaker
  // value has to be the one just read; the expected text has aivalue 7 with that unchanged
  // aovalue.
  const int speaker = st.tempOutVolume.value();
  st.tempInVolume.set(7);
  ASSERT_TRUE(await(logic.volume().setNvrVolume()));
  nvrSent(R"({"general_setconf":{"aivalue":7,"aovalue":)" + std::to_string(speaker) + "}}");
  // Both values are cleared before the second read, so the 7 and the old speaker value can only
  // have come back from the NVR.
  st.tempInVolume.set(0);
  st.tempOutVolume.set(0);
  ASSERT_TRUE(await(logic.volume().getNvrVolume()));
  EXPECT_EQ(st.tempInVolume.value(), 7);
  EXPECT_EQ(st.tempOutVolume.value(), speaker);

  // Channel 0's push off, then its read.
  desktop->deviceManageSelectedNvrChannel.set(0);
  host->isNvrSupportChnPush.set(true);
  ASSERT_TRUE(await(logic.eventNotification().setEventNotificationPushEnabled(false)));
  nvrSent(R"({"ipc_setpush":{"chn":0,"push_enable":0}})");
  // The state is turned on again locally, so that the false expected after the refresh has to come
  // from the NVR, which stored push_enable 0.
  st.nvrChannelPushEnabled.set(true);
  ASSERT_TRUE(await(logic.refreshEventNotificationPushState()));
  EXPECT_EQ(st.nvrChannelPushEnabled.value(), std::optional<bool>(false));

  // The channel's reminder interval and a camera's call mode: the file holds them.
  ASSERT_TRUE(await(logic.eventNotification().setLocalNotificationIntervalSeconds(1800)));
  auto cam = select("DSTA01");
  ASSERT_TRUE(cam);
  st.currentIntercom.set(true);
  ASSERT_TRUE(await(logic.callMode().clickSave()));
  QTest::qWait(100);
  // The preference file is opened by its path and asked by key, so the test sees what was stored
  // and not just what the page holds in its state.
  const auto file = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
  ASSERT_TRUE(file);
  // The key is built from the user, the NVR and the channel: "7", "DSTN01" and "0" after the fixed
  // beginning. A change in how the key is put together would lose the intervals users have already
  // stored, and this line would show it.
  EXPECT_EQ(file->getInt("desktop_notification_device_interval_7_DSTN01_0"), std::optional<int64_t>(1800));
  EXPECT_EQ(file->getBool("DSTA01_current_intercom"), std::optional<bool>(true));
  // The way back is checked too: the state is cleared, the same NVR desktop with its channel 0 is
  // selected again, and the refresh must find the 1800 seconds under that key.
  st.localNotificationIntervalSeconds.set(0);
  manage_->state.deviceModel.set(desktop);
  ASSERT_TRUE(await(logic.refreshLocalNotificationIntervalState()));
  EXPECT_EQ(st.localNotificationIntervalSeconds.value(), 1800);
  takeSnack();
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// An NVR that refuses its rows: each shows what the NVR still holds and says so.
TEST_F(DeviceSettingCamsimTest, AnNvrRefusingItsRowsLeavesWhatItHoldsAndSaysSo) {
  locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  auto desktop = selectNvr("DSTF01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  AppDeviceSettingLogic& logic = *logic_;
  auto& st = logic.state();
  size_t seen = texts("DSTF01").size();
  // Checks two things for a refused row: the change did reach the NVR, and the page said that it
  // failed. The toast is waited for, up to 3 s, since it may appear after the awaited task has
  // ended.
  const auto refused = [&](const std::string& text) {
    const auto fresh = freshTexts("DSTF01", seen);
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), text), fresh.end()) << text << " among:" << joined(fresh);
    EXPECT_TRUE(QTest::qWaitFor([] { return textShown("设置失败"); }, 3000)) << "no toast";
  };

  ASSERT_TRUE(await(logic.getNvrLed()));
  const bool held = host->ledLight.value() == true;
  ASSERT_TRUE(await(logic.pilotLamp().handleOptionTap(!held)));
  refused(std::string(R"({"led_setstatus":{"enable":)") + (held ? "0" : "1") + "}}");
  EXPECT_EQ(host->ledLight.value(), std::optional<bool>(held)) << "the option the NVR holds";

  ASSERT_TRUE(await(logic.volume().getNvrVolume()));
  ASSERT_TRUE(logic.volume().nvrVolumeRead.value());
  const int mic = st.tempInVolume.value();
  const int speaker = st.tempOutVolume.value();
  // The new value is 7, or 8 when the NVR already holds 7, so the change is a real one either way
  // and the return to the old value can be told from it.
  st.tempInVolume.set(mic == 7 ? 8 : 7);
  const int chosen = st.tempInVolume.value();
  ASSERT_TRUE(await(logic.volume().setNvrVolume()));
  refused(R"({"general_setconf":{"aivalue":)" + std::to_string(chosen) + R"(,"aovalue":)" + std::to_string(speaker) +
          "}}");
  // The old value comes back through another read of the NVR, which may still be under way when
  // setNvrVolume has finished. Hence a wait of up to 5 s instead of a direct comparison.
  EXPECT_TRUE(QTest::qWaitFor([&] { return st.tempInVolume.value() == mic; }, 5000))
      << "the pair read again: " << st.tempInVolume.value();
  EXPECT_EQ(st.tempOutVolume.value(), speaker);

  desktop->deviceManageSelectedNvrChannel.set(0);
  host->isNvrSupportChnPush.set(true);
  ASSERT_TRUE(await(logic.refreshEventNotificationPushState()));
  // Push must be on before it is switched off. Were it already off, the final check could not tell
  // a refused change from an accepted one.
  ASSERT_EQ(st.nvrChannelPushEnabled.value(), std::optional<bool>(true));
  ASSERT_TRUE(await(logic.eventNotification().setEventNotificationPushEnabled(false)));
  refused(R"({"ipc_setpush":{"chn":0,"push_enable":0}})");
  EXPECT_EQ(st.nvrChannelPushEnabled.value(), std::optional<bool>(true));
  // The loading flag has to be cleared on the refused path as well; left set, the state would go
  // on saying that a change is running.
  EXPECT_FALSE(st.nvrChannelPushLoading.value());
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// A camera of the device list (the device provider's own model, whose connection state
// follows its session), connected through the provider and selected on the page.
model::ModelPtr selectListedCamera(model::DeviceProvider& provider, const std::string& id,
                                   widgets::AppDeviceManageState& manage,
                                   std::vector<std::shared_ptr<device::CameraDevice>>& sessions) {
  // Unlike selectNvr, which makes its models by hand, this goes the way of the application: an
  // entry in the device store, a model from the provider and a connection through the provider.
  // Each step that fails returns null, so callers assert on the result.
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = "pw";
  entry.name = id;
  entry.type = "IPC";
  entry.model = "C1";
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  auto info = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
  if (!info) return nullptr;
  sessions.push_back(info->device());
  auto model = provider.getOrCreateModel(info);
  if (testsupport::awaitTask(provider.connectDevice(model), std::chrono::seconds(20)) !=
      model::DeviceConnectState::connected)
    return nullptr;
  // The status read makes the session's feature commands (the Wi-Fi ones among them).
  if (!testsupport::awaitTask(info->device()->layer<device::CameraCommand>()->getStatus(false, std::nullopt, 0s),
                              std::chrono::seconds(20))
           .value_or(nullptr))
    return nullptr;
  // Set after the status read and before the model is selected, so the page meets a camera with
  // Wi-Fi from the start. The cameras of the SIM tests pass through here as well, though their
  // entries in the roster say nothing about Wi-Fi.
  model->isSupportWifi.set(true);
  manage.deviceModel.set(std::make_shared<model::DeviceDesktop>(model));
  return model;
}

// Adds a controllable clock and a registered device provider to the settings fixture. Long waits
// of the code under test then run on clock_, which the tests either let follow real time or push
// forward by hand. The SIM, firmware and information page suites build on it.
class DeviceWifiCamsimTest : public DeviceSettingCamsimTest {
 protected:
  void SetUp() override {
    DeviceSettingCamsimTest::SetUp();
    provider_ = std::make_shared<model::DeviceProvider>();
    locator_->put<model::IDeviceProvider>(provider_);
  }
  void TearDown() override {
    // The loading indicator is shared by all tests, like the snack. It is dismissed before the
    // next test can read its text as a result of its own.
    core::LoadingIndicator::dismiss();
    DeviceSettingCamsimTest::TearDown();
  }

  bool run(QCoro::Task<bool>&& task, bool& result) {
    // The result lives on the heap and is shared with the callback. If the wait gives up first, a
    // task that finishes later still writes to valid memory and not to a variable of a function
    // that has returned.
    auto done = std::make_shared<std::optional<bool>>();
    std::move(task).then([done](bool value) { *done = value; });
    const bool finished = testsupport::waitFollowingRealTime(clock_, [&] { return done->has_value(); }, 60000);
    // On a timeout the method returns false and result is false as well, so the two must be looked
    // at apart: the return value says whether the task ended, result says what it answered.
    result = done->value_or(false);
    return finished;
  }

  // The order of these two members matters. The clock is built before the object that installs it
  // and destroyed after it. Both exist before SetUp runs, so the logic made there already finds
  // this clock.
  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  std::shared_ptr<model::DeviceProvider> provider_;
};

// Describes the network to join, as the page would hand it over. Name and key vary between the
// tests; security and channel are those the roster gives for "garden".
model::WifiMode network(const std::string& ssid, const std::string& password) {
  model::WifiMode mode;
  mode.ssid = ssid;
  mode.security = "1";
  mode.channel = "11";
  mode.pwd = password;
  return mode;
}

// The camera leaves its network without answering the join and refuses sessions for a
// while; the wait reconnects it and sees the new SSID, the list is read again, and the
// key never reached camsim's log.
TEST_F(DeviceWifiCamsimTest, AJoinWhoseAnswerIsLostSucceedsOnceTheCameraIsBackOnTheNewNetwork) {
  auto camera = selectListedCamera(*provider_, "DSTW01", manage_->state, sessions_);
  ASSERT_TRUE(camera);
  DeviceWifiLogic& wifi = logic_->wifi();
  auto& st = logic_->state();
  ASSERT_TRUE(wifi.shouldShowWifiSetting(st.deviceModel.value().get()));
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, wifi.refreshDeviceWifiData(true)));
  EXPECT_EQ(st.currentDeviceWifiName.value(), std::optional<std::string>("home"));
  std::vector<std::string> listed;
  // The scan reports "home" with 40 and then "garden" with 80, and the list has "garden" first.
  // The closing entry "other" was not in the scan; the page's logic adds it for a camera, while
  // the NVR test below gets just the networks reported.
  for (const auto& mode : st.deviceWifiList.value()) listed.push_back(mode.ssid.value_or(""));
  EXPECT_EQ(listed, (std::vector<std::string>{"garden", "home", "other"}));

  bool joined = false;
  ASSERT_TRUE(run(wifi.setDeviceWifi(network("garden", "garden-key-1")), joined));
  EXPECT_TRUE(joined);
  EXPECT_EQ(camera->wifissid.value(), std::optional<std::string>("garden"));
  EXPECT_EQ(st.currentDeviceWifiName.value(), std::optional<std::string>("garden"));
  // After a join that succeeded, nothing may be left of the running state: the flag that holds
  // back a second join, the chosen network on the page and the one on the camera's model are all
  // cleared.
  EXPECT_FALSE(st.deviceWifiSetting.value());
  EXPECT_FALSE(st.currentWifiMode.value());
  EXPECT_FALSE(camera->currentWifiMode.value());
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trKey("设置成功"));
  EXPECT_FALSE(events("DSTW01", "session_close").empty()) << "the camera left the old network";
  // The first opening is the connection made by the selection, the second the one made after the
  // camera dropped the link. Fewer than two would mean that success was reported without reaching
  // the camera again.
  EXPECT_GE(events("DSTW01", "session_open").size(), 2u) << "and was reached again on the new one";
  const auto joins = commandsWith("DSTW01", "set_wifi.cgi");
  // Exactly one join may be logged. Although its answer is lost, the command must not be sent
  // again; the new network is found by watching the camera.
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_NE(joins.front().value("command", "").find("ssid=garden"), std::string::npos) << joins.front().dump();
  for (const auto& entry : camsim_->readLog())
    EXPECT_EQ(entry.dump().find("garden-key-1"), std::string::npos) << entry.dump();
}

// A refusal while the camera is still on the chosen network is final at once; a second
// join while one runs is refused without sending anything.
TEST_F(DeviceWifiCamsimTest, ARefusedJoinOnTheSameNetworkFailsAtOnceAndJoinsRunOneAtATime) {
  auto camera = selectListedCamera(*provider_, "DSTX01", manage_->state, sessions_);
  ASSERT_TRUE(camera);
  DeviceWifiLogic& wifi = logic_->wifi();
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, wifi.refreshDeviceWifiData(false)));
  ASSERT_EQ(camera->wifissid.value(), std::optional<std::string>("home"));
  // Time is taken from the test's clock, on which the switch polling waits. Less than one poll
  // interval between here and the answer proves that the logic did not start to wait for a
  // reconnection.
  const auto before = clock_.monotonic();
  bool joined = true;
  ASSERT_TRUE(run(wifi.setDeviceWifi(network("home", "home-key-12")), joined));
  EXPECT_FALSE(joined);
  EXPECT_LT(clock_.monotonic() - before, DeviceWifiLogic::kSwitchPollInterval) << "no wait";
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trKey("网络配置失败"));
  EXPECT_EQ(commandsWith("DSTX01", "set_wifi.cgi").size(), 1u);

  // The flag is set by hand to act as a join that is still running. The second call must then
  // return false at once, and the log must still hold just the one join from above.
  logic_->state().deviceWifiSetting.set(true);
  ASSERT_TRUE(run(wifi.setDeviceWifi(network("garden", "garden-key-1")), joined));
  EXPECT_FALSE(joined);
  EXPECT_EQ(commandsWith("DSTX01", "set_wifi.cgi", 100).size(), 1u);
}

// An NVR host's uplink: its list through the relay, the join through "wifi_setconf"
// with the chosen network's MAC, and the heart the NVR sends next names the network.
TEST_F(DeviceWifiCamsimTest, AnNvrHostJoinsThroughItsRelayAndItsHeartNamesTheNetwork) {
  auto desktop = selectNvr("DSTU01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  // Both facts are set by hand: the NVR can use Wi-Fi, and Wi-Fi is its present uplink. They are
  // the basis for the row being shown and for the access mode checked below.
  host->isNvrSupportWifi.set(true);
  host->nvrNetType.set(model::NvrNetType::wifi);
  DeviceWifiLogic& wifi = logic_->wifi();
  ASSERT_TRUE(wifi.shouldShowWifiSetting(desktop.get()));
  EXPECT_EQ(wifi.deviceNetworkAccessMode(desktop.get()), DeviceNetworkAccessMode::wifi);
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, wifi.refreshDeviceWifiData(true)));
  const auto list = logic_->state().deviceWifiList.value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ssid, std::optional<std::string>("back"));
  EXPECT_EQ(list[0].dbm0, std::optional<std::string>("90"));
  EXPECT_EQ(list[1].mac, std::optional<std::string>("aa:bb:cc:dd:ee:01"));

  // The chosen network is copied from the list and not written anew, so it keeps the MAC the NVR
  // reported, ending in 02. That address must appear in the command beside the name.
  model::WifiMode chosen = list[0];
  chosen.pwd = "back-key-1";
  bool joined = false;
  ASSERT_TRUE(run(wifi.setDeviceWifi(chosen), joined));
  EXPECT_TRUE(joined);
  const auto sent = commandsWith("DSTU01", "wifi_setconf");
  ASSERT_EQ(sent.size(), 1u);
  const auto body = nlohmann::json::parse(sent.front().value("command", ""), nullptr, false);
  EXPECT_EQ(body["wifi_setconf"]["ssid"], "back") << sent.front().dump();
  EXPECT_EQ(body["wifi_setconf"]["mac"], "aa:bb:cc:dd:ee:02");
  EXPECT_EQ(host->wifissid.value(), std::optional<std::string>("back"));
}

// The dual-SIM switch against camsim's 4G cameras, with the real confirmation dialog
// answered by its "confirm" button.
class DoubleSimCamsimTest : public DeviceWifiCamsimTest {
 protected:
  // The camera's SIM support is set by hand when the selection succeeded; a failed one gives null,
  // which the tests assert on. The window is passed to the logic as the parent for the switch
  // question, which confirmWhenAsked then looks for.
  model::ModelPtr select4g(const std::string& id) {
    auto camera = selectListedCamera(*provider_, id, manage_->state, sessions_);
    if (camera) camera->isSupportSIMCard.set(true);
    logic_->setDialogContext(&window_);
    return camera;
  }
  // Confirms the switch question once it shows.
  static void confirmWhenAsked() {
    // Finds the question by the beginning of its text, then climbs from that label to the nearest
    // parent that holds a "confirm" button. While no question shows the call does nothing, so it
    // may be repeated on each turn of a wait.
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* message : top->findChildren<QLabel*>(QStringLiteral("dialogMessage")))
        if (message->isVisible() && message->text().startsWith(shell::trKey("切换网络将重连设备,确认切换")))
          for (QWidget* parent = message->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* button = parent->findChild<QPushButton*>(QStringLiteral("confirm"))) {
              // The function leaves right after the click. The dialog may close because of it, and
              // the widget lists being walked were taken before that, so going on could touch
              // widgets that are gone.
              QTest::mouseClick(button, Qt::LeftButton);
              return;
            }
  }
  // Runs the switch, answering its question, with the clock following real time.
  bool switchTo(int value, bool& switched) {
    auto done = std::make_shared<std::optional<bool>>();
    logic_->changeCurrentSim(value).then([done](bool result) { *done = result; });
    const bool finished = testsupport::waitFollowingRealTime(
        clock_, [&] {
          // The question is answered inside the wait's condition. The switch cannot finish before
          // the dialog has its answer, and this loop is what keeps events running meanwhile, so a
          // click after the wait would come too late.
          confirmWhenAsked();
          return done->has_value();
        },
        60000);
    switched = done->value_or(false);
    return finished;
  }
  // Counts the queries for the active SIM, recognised by cmd=4119 together with command=3. The
  // switch itself carries command=4 and is not counted, so the number shows how often the logic
  // looked for the new slot.
  size_t currentSimQueries(const std::string& id) {
    size_t count = 0;
    for (const auto& text : texts(id))
      if (text.find("cmd=4119") != std::string::npos && text.find("command=3") != std::string::npos) ++count;
    return count;
  }
};

TEST_F(DoubleSimCamsimTest, TheSlotsAndTheActiveSimAreReadAsTheCameraReportsThem) {
  ASSERT_TRUE(select4g("DSTS01"));
  auto& st = logic_->state();
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, logic_->refreshDoubleSimSupportAndStatus()));
  EXPECT_EQ(st.isSupportDoubleSim.value(), std::optional<bool>(true));
  EXPECT_TRUE(logic_->doubleSim().shouldShowDoubleSimSwitch(st.deviceModel.value().get()));
  // The slot in use and the chosen option are two things. The roster gives this camera current_sim
  // 2 with auto 1, so slot 2 is active while the selection, and the name shown, is "automatic".
  EXPECT_EQ(st.currentSim.value(), 2);
  EXPECT_EQ(st.currentSelectedSim.value(), DoubleSimLogic::kAutomatic);
  EXPECT_EQ(st.simOperator.value(), shell::trKey("自动").toStdString());
  EXPECT_TRUE(st.isShowSim1.value());
  EXPECT_TRUE(st.isShowSim2.value());
  EXPECT_EQ(st.simOperator1.value(), shell::trKey("移动").toStdString());
  EXPECT_FALSE(st.doubleSimSupportLoading.value());
  EXPECT_FALSE(st.simStatusLoading.value());

  // A second camera is read with the same logic object. Its values have to replace those of the
  // first: without the automatic option the selection is its slot number, 1.
  ASSERT_TRUE(select4g("DSTQ01"));
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, logic_->refreshDoubleSimSupportAndStatus()));
  EXPECT_EQ(st.currentSelectedSim.value(), 1);
  EXPECT_EQ(st.simOperator.value(), "SIM 1") << "operator \"0\" has no name";
  EXPECT_EQ(st.simOperator2.value(), shell::trKey("电信").toStdString());
}

// The camera reports the new slot only after a while: the poll sees it, the switch
// succeeds, and 12 s later a further switch is refused with the seconds left.
TEST_F(DoubleSimCamsimTest, ASwitchReportedLateSucceedsAndTheNextWaitsForItsCooldown) {
  ASSERT_TRUE(select4g("DSTT01"));
  auto& st = logic_->state();
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, logic_->refreshDoubleSimSupportAndStatus()));
  ASSERT_EQ(st.currentSelectedSim.value(), 1);
  bool switched = false;
  ASSERT_TRUE(switchTo(2, switched));
  EXPECT_TRUE(switched);
  EXPECT_EQ(st.currentSim.value(), 2);
  EXPECT_EQ(st.simOperator.value(), shell::trKey("电信").toStdString());
  // The switch is over for the page too: no switching flag and no slot marked as the target. Left
  // in place, they would keep the row in its running state after success.
  EXPECT_FALSE(st.simSwitching.value());
  EXPECT_EQ(st.switchingSim.value(), 0);
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trKey("设置成功"));
  const auto sent = commandsWith("DSTT01", "command=4");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent.front().value("command", "").find("sim=2"), std::string::npos) << sent.front().dump();

  // The cool-down counts on the test's clock from the successful switch. It lasts 30 s, so after
  // 12 s the message must say 18S.
  clock_.advance(std::chrono::seconds(12));
  EXPECT_FALSE(await(logic_->changeCurrentSim(DoubleSimLogic::kAutomatic)).value_or(true));
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trParams("@name后再试", {{"name", QStringLiteral("18S")}}))
      << core::LoadingIndicator::text().value_or("none").toStdString();
  EXPECT_EQ(commandsWith("DSTT01", "command=4").size(), 1u) << "nothing sent during the cool-down";
}

// A camera that never reports the chosen slot: 25 queries, then the failure message;
// no cool-down follows.
TEST_F(DoubleSimCamsimTest, ASlotNeverReportedFailsAfterTwentyFiveQueries) {
  ASSERT_TRUE(select4g("DSTV01"));
  auto& st = logic_->state();
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, logic_->refreshDoubleSimSupportAndStatus()));
  // The refresh above has already asked for the active SIM, so that number is subtracted below and
  // only the polling of the switch is compared with kSwitchPasses.
  const size_t before = currentSimQueries("DSTV01");
  auto done = std::make_shared<std::optional<bool>>();
  logic_->changeCurrentSim(2).then([done](bool result) { *done = result; });
  // Each pass waits 5 s on the clock; the clock goes a second per turn of the loop.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The question has to be confirmed here as well, before any polling begins. After that,
        // five turns of the loop make one pass of 5 s, and the 25 passes cover 125 s of the clock
        // within the 60 s of real time allowed.
        confirmWhenAsked();
        clock_.advance(std::chrono::seconds(1));
        return done->has_value();
      },
      60000));
  EXPECT_FALSE(done->value_or(true));
  EXPECT_EQ(currentSimQueries("DSTV01") - before, size_t(DoubleSimLogic::kSwitchPasses));
  EXPECT_EQ(core::LoadingIndicator::text(), shell::trKey("更换SIM卡失败!"));
  EXPECT_FALSE(st.simSwitching.value());
  EXPECT_EQ(logic_->doubleSim()._simSwitchCooldownRemaining(), 0);
}

// Prepares a firmware offer and starts an upgrade the way the pages do. The bar, the polling of an
// NVR and the reconnections run on the fake clock and touch state shared by the process, which is
// why TearDown has more to put back than the fixtures above.
class FirmwareUpgradeCamsimTest : public DeviceWifiCamsimTest {
 protected:
  void SetUp() override {
    DeviceWifiCamsimTest::SetUp();
    // The permitted firmware hosts are a setting of the whole process. The list is limited to the
    // host that offer() uses in its download address; TearDown returns it to its default with
    // nullopt.
    model::settings::setFirmwareHosts(std::vector<std::string>{"fw.example.invalid"});
  }
  void TearDown() override {
    // A bar still running ends with the test, and the reconnections its ticks started
    // run out: each holds its model, which the fake clock would otherwise keep waiting.
    if (const auto desktop = manage_->state.deviceModel.value())
      if (const auto device = desktop->device(); device && device->updateTimer) device->updateTimer->cancel();
    clock_.advance(std::chrono::seconds(1));
    model::settings::setFirmwareHosts(std::nullopt);
    // The upgrade state of NVRs is kept in a global map by device id. It is emptied so that no
    // entry of this test is there when another one starts.
    device::GlobalData::instance().nvrCurrentData.clear();
    DeviceWifiCamsimTest::TearDown();
  }
  // A newer firmware the service offered for the device.
  static void offer(model::DeviceModel& device) {
    device.currentSystemVer.set("3.2.1");
    device.seviceSystemVer.set("3.2.2");
    device.deviceServiceInfo.set(model::DeviceverServiceinfo{"http://fw.example.invalid/files/", "cam-3.2.2.bin", "0a1b", "3.2.2"});
    // The levels these tests meet: 2 is an offered firmware, 10 an upgrade under way, 20 an
    // upgrade that has come through, 0 nothing to do any more, and -1 a failed one.
    device.firmwareLevel.set(2);
  }
  std::optional<bool> start(firmware_upgrade::FirmwareNvrTest test) {
    // The two optionals mean different things. The outer one tells whether the task has finished;
    // the inner one is startUpgrade's answer: true for a command taken, false for one refused,
    // nullopt when nothing was started. A timeout also returns nullopt, but the expectation on the
    // wait has then already failed the test.
    auto done = std::make_shared<std::optional<std::optional<bool>>>();
    firmware_upgrade::startUpgrade(manage_->state.deviceModel.value(), test).then([done](std::optional<bool> value) {
      *done = value;
    });
    EXPECT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return done->has_value(); }, 30000));
    return done->value_or(std::nullopt);
  }
};

// A camera's bar starts before the download command; while it installs a second start
// sends nothing and the bar goes on.
TEST_F(FirmwareUpgradeCamsimTest, ACameraStartsItsBarAndTakesNoSecondCommandWhileItInstalls) {
  auto camera = select("DSTG01");
  ASSERT_TRUE(camera);
  offer(*camera);
  EXPECT_EQ(start(firmware_upgrade::FirmwareNvrTest::deviceTypeIsNvr), std::optional<bool>(true));
  EXPECT_EQ(camera->firmwareLevel.value(), 10);
  ASSERT_TRUE(camera->updateTimer && camera->updateTimer->isActive());
  const auto sent = commandsWith("DSTG01", "auto_download_file.cgi?");
  ASSERT_EQ(sent.size(), 1u);
  const std::string text = sent.front().value("command", "");
  EXPECT_NE(text.find("server=http://fw.example.invalid/files/"), std::string::npos) << text;
  EXPECT_NE(text.find("file=cam-3.2.2.bin"), std::string::npos) << text;

  // The bar has to move before the second start. With progress still at 0, a bar that was set back
  // could not be told from one that went on.
  clock_.advance(std::chrono::seconds(3));
  const int64_t progress = camera->firmwareProgress.value();
  EXPECT_GT(progress, 0);
  EXPECT_EQ(start(firmware_upgrade::FirmwareNvrTest::deviceTypeIsNvr), std::nullopt);
  // The settings page's own start is refused the same way.
  ASSERT_TRUE(testsupport::runFollowingRealTime(clock_, logic_->updateDevice()));
  EXPECT_EQ(commandsWith("DSTG01", "auto_download_file.cgi?").size(), 1u) << "nothing sent while installing";
  EXPECT_EQ(camera->firmwareLevel.value(), 10);
  EXPECT_GE(camera->firmwareProgress.value(), progress) << "the bar was not set back";
}

// An NVR host: its commands go to the NVR itself and the level is 10 at once; a host
// that takes the command is followed by the NVR poll, one that refuses it ("res" -1)
// ends at -1 with progress 0 and no bar.
TEST_F(FirmwareUpgradeCamsimTest, AnNvrHostRunsItsPollOrEndsFailedWhenTheNvrRefuses) {
  struct Case {
    const char* id;
    bool accepted;
  };
  for (const Case& c : {Case{"DSTH01", true}, Case{"DSTJ01", false}}) {
    SCOPED_TRACE(c.id);
    auto desktop = selectNvr(c.id);
    ASSERT_TRUE(desktop);
    auto host = desktop->ownDeviceModel();
    offer(*host);
    // The entry starts at 0, so the -1 expected after the start shows that startUpgrade itself
    // reset it, for the accepting NVR as well as for the refusing one.
    device::GlobalData::instance().nvrCurrentData[c.id] = 0;
    std::vector<int64_t> levels;
    // The listener is added after offer(), so level 2 is not recorded and each list begins with
    // 10. Recording every change proves the order of the steps; looking at the final level could
    // not show that 20 came before 0.
    auto watching = host->firmwareLevel.listen([&](int64_t level) { levels.push_back(level); });
    EXPECT_EQ(start(firmware_upgrade::FirmwareNvrTest::entryIsNvr), std::optional<bool>(c.accepted));
    EXPECT_EQ(device::GlobalData::instance().nvrCurrentData[c.id], -1);
    // The quotes are part of the search text. They keep the "upgrade_progress" queries of the poll
    // out of the count, which must be exactly one command.
    const auto sent = commandsWith(c.id, "\"upgrade\"");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().value("command", "").find("\"chn\""), std::string::npos) << "the host itself";
    if (c.accepted) {
      EXPECT_EQ(levels, (std::vector<int64_t>{10}));
      EXPECT_TRUE(host->updateTimer && host->updateTimer->isActive()) << "the NVR poll runs";
      // The poll follows camsim's progress to the end; the NVR restarts and, reached
      // again, reports the offered version: 20 with the bar full, then 0.
      // Offline, the client estimates the bar until it tries the NVR again: the clock runs
      // ten times faster than real time meanwhile.
      ASSERT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return host->firmwareLevel.value() == 0; }, 30000, 10))
          << host->firmwareLevel.value() << " at " << host->firmwareProgress.value();
      EXPECT_EQ(levels, (std::vector<int64_t>{10, 20, 0}));
      EXPECT_FALSE(host->updateTimer && host->updateTimer->isActive());
      EXPECT_GE(commandsWith(c.id, "upgrade_progress").size(), 4u) << "25 % a query";
      EXPECT_EQ(host->currentSystemVer.value(), std::optional<std::string>("3.2.2"));
      EXPECT_EQ(host->softVersion.value(), "NVR_V3.2.2");
      EXPECT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return !events(c.id, "session_close").empty(); }, 5000))
          << "the NVR restarted";
    } else {
      // The level goes to 10 before the NVR has answered, so even a refused upgrade passes through
      // it. What matters is that it then ends at -1 and does not stay at 10, where a new start
      // would be turned away as already running.
      EXPECT_EQ(levels, (std::vector<int64_t>{10, -1}));
      EXPECT_EQ(host->firmwareProgress.value(), 0);
      EXPECT_FALSE(host->updateTimer && host->updateTimer->isActive());
    }
  }
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// Whether the loading indicator shows the toast of the key now.
bool toastIs(const char* key) { return core::LoadingIndicator::text() == shell::trKey(key); }

// The access point an NVR host runs for its cameras: what "ap_getinfo" shows, the exact
// "ap_setinfo" each change sends (the 5 GHz pair only for an access point with that
// band), and the cells showing what the NVR reports afterwards.
TEST_F(DeviceSettingCamsimTest, TheNvrAccessPointShowsWhatTheNvrReportsAndSendsTheKeysItsBandsTake) {
  locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  auto desktop = selectNvr("DSTK01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  // The flag decides whether the 5 GHz pair is part of what is sent. The first three changes run
  // with it on and carry channel_5g and auto_5g; it is switched off further down for the last two.
  host->isNvrSupportApLink5G.set(true);
  AppDeviceSettingLogic& logic = *logic_;
  auto& st = logic.state();
  const std::string automatic = shell::trKey("自动").toStdString();
  ASSERT_TRUE(await(logic.nvrRelayGetWifiInfo()));
  EXPECT_EQ(st.nvrRelayArea.value(), "FCC");
  EXPECT_EQ(st.nvrRelayWifiChn.value(), "6");
  EXPECT_EQ(st.nvrRelayWifi5GChn.value(), automatic);
  EXPECT_TRUE(st.nvrRelayWifi5GAuto.value());
  // The cell shows the word for automatic, while the channel number the NVR reported is kept
  // beside it. The first change relies on that: it passes 0 as the channel and still sends
  // channel_5g 149.
  EXPECT_EQ(st.nvrRelayWifi5GChannel, 149);

  size_t seen = texts("DSTK01").size();
  // Each change: the text the NVR got, then its toast once the cells were read again.
  const auto sends = [&](const std::function<void()>& change, const std::string& text, const char* toast) {
    SCOPED_TRACE(text);
    // Several changes end with the same toast text. The old one is dismissed first, so the wait
    // below cannot be satisfied by the previous change.
    core::LoadingIndicator::dismiss();
    change();
    // A failed ASSERT in this lambda leaves the lambda and not the test, so the following changes
    // still run. They then start from a state that differs from the one expected, which makes the
    // first failure the one to read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastIs(toast); }, 5000)) << "no toast " << toast;
    const auto fresh = freshTexts("DSTK01", seen);
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), text), 1) << joined(fresh);
  };
  sends([&] { logic.setNvrRelayWifi5GChn(true, 0); },
        R"({"ap_setinfo":{"zooe":1,"channel":6,"adaptive_channel":0,"channel_5g":149,"auto_5g":1}})", "修改成功");
  // Choosing the adaptive channel keeps the number 6 in the command and raises adaptive_channel to
  // 1. The 5 GHz values are sent along unchanged from the step before.
  sends([&] { logic.setNvrRelayWifiChnAdaptive(); },
        R"({"ap_setinfo":{"zooe":1,"channel":6,"adaptive_channel":1,"channel_5g":149,"auto_5g":1}})", "设置成功");
  // A new region replaces the channels as well: 6 becomes 13 and 149 becomes 165, and both
  // automatic choices are switched off. All of it goes in one command, so the NVR is not left with
  // a channel of the old region.
  sends([&] { logic.setNvrRelayArea(2); },
        R"({"ap_setinfo":{"zooe":2,"channel":13,"adaptive_channel":0,"channel_5g":165,"auto_5g":0}})", "修改成功");
  EXPECT_EQ(st.nvrRelayArea.value(), "EU");
  EXPECT_EQ(st.nvrRelayWifiChn.value(), "13");
  EXPECT_EQ(st.nvrRelayWifi5GChn.value(), "165");
  EXPECT_FALSE(st.nvrRelayWifi5GAuto.value());

  // Without a 5 GHz band the pair stays out; MKK's channel 0 reads back as "其他".
  host->isNvrSupportApLink5G.set(false);
  sends([&] { logic.setNvrRelayArea(9); }, R"({"ap_setinfo":{"zooe":0,"channel":0,"adaptive_channel":0}})",
        "修改成功");
  EXPECT_EQ(st.nvrRelayArea.value(), "MKK");
  EXPECT_EQ(st.nvrRelayWifiChn.value(), shell::trKey("其他").toStdString());
  // The channel change sends the region again as it was read back, 0 for MKK, and not the 9 that
  // was passed when the region was chosen.
  sends([&] { logic.setNvrRelayWifiChn(4); }, R"({"ap_setinfo":{"zooe":0,"channel":4,"adaptive_channel":0}})",
        "修改成功");
  EXPECT_EQ(st.nvrRelayWifiChn.value(), "4");
  core::LoadingIndicator::dismiss();
}

// An NVR reporting a region it has no table for is read as MKK; one refusing a change
// keeps every cell and says so.
TEST_F(DeviceSettingCamsimTest, AnUnknownRegionReadsAsMkkAndARefusedChangeKeepsTheCells) {
  locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
  auto desktop = selectNvr("DSTL01");
  ASSERT_TRUE(desktop);
  AppDeviceSettingLogic& logic = *logic_;
  auto& st = logic.state();
  ASSERT_TRUE(await(logic.nvrRelayGetWifiInfo()));
  // The roster gives this NVR region 5 and channel 0. With auto_5g at 0 the 5 GHz cell shows its
  // number, 40, where the NVR of the previous test showed the word for automatic.
  EXPECT_EQ(st.nvrRelayArea.value(), "MKK");
  EXPECT_EQ(st.nvrRelayWifiChn.value(), shell::trKey("其他").toStdString());
  EXPECT_EQ(st.nvrRelayWifi5GChn.value(), "40");

  size_t seen = texts("DSTL01").size();
  core::LoadingIndicator::dismiss();
  logic.setNvrRelayWifiChn(3);
  ASSERT_TRUE(QTest::qWaitFor([] { return toastIs("修改失败"); }, 5000));
  // Since the region was read as MKK, the change is sent with zooe 0 and not with the 5 the NVR
  // reported. The 5 GHz pair is missing, as this test does not mark the NVR as having that band.
  const auto fresh = freshTexts("DSTL01", seen);
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), R"({"ap_setinfo":{"zooe":0,"channel":3,"adaptive_channel":0}})"), 1)
      << joined(fresh);
  EXPECT_EQ(std::count_if(fresh.begin(), fresh.end(),
                          [](const std::string& text) { return text.find("ap_getinfo") != std::string::npos; }),
            0)
      << "no read after a refusal";
  EXPECT_EQ(st.nvrRelayWifiChn.value(), shell::trKey("其他").toStdString());
  core::LoadingIndicator::dismiss();
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// Works with the real clock, unlike the Wi-Fi and storage suites, because the synchronisation test
// compares the time sent with the computer's own.
class NvrTimeCamsimTest : public DeviceSettingCamsimTest {
 protected:
  // The NVR host selected once its session knows it takes "time_set".
  std::shared_ptr<model::DeviceDesktop> selectTimedNvr(const std::string& id) {
    locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
    auto desktop = selectNvr(id);
    if (!desktop) return nullptr;
    // selectNvr has just added this NVR's session at the end of the list. The support flag arrives
    // with the NVR's own information some time after the connection, and a zone set before that
    // would meet a session that does not know the command yet; hence the wait.
    auto* nvr = sessions_.back()->layer<device::WakeupCommandnvr>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return nvr->isNvrSupportTimeSet; }, 5000)) << "no time-set support read";
    return desktop;
  }
  std::vector<std::string> timeSets(const std::string& id) {
    std::vector<std::string> sent;
    for (const auto& text : texts(id))
      if (text.find("time_set") != std::string::npos) sent.push_back(text);
    return sent;
  }
};

// A chosen zone goes to the NVR and closes the sheet; the zone it already has sends
// nothing; the clock sync sends the NVR's zone with the computer's time in ms.
TEST_F(NvrTimeCamsimTest, AZoneIsSentOnceAndTheSyncCarriesItWithTheTime) {
  auto desktop = selectTimedNvr("DSTZ01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  AppDeviceSettingLogic& logic = *logic_;
  int closed = 0;
  const auto close = [&] { ++closed; };
  // Zones are minutes counted from 720 for GMT: 1260 - 720 = 540 minutes, which is nine hours,
  // shown below as GMT+9:00. In the refusal test 1200 is eight hours ahead and 720 is GMT itself.
  const NvrTimeZoneItem tokyo{"Asia/Tokyo", 1260};

  ASSERT_TRUE(await(logic.setNvrTimeZone(tokyo, close)));
  EXPECT_TRUE(toastIs("设置成功")) << core::LoadingIndicator::text().value_or("nothing").toStdString();
  EXPECT_EQ(host->nvrTimeZone.value(), std::optional<int64_t>(1260));
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !timeSets("DSTZ01").empty(); }, 3000));
  EXPECT_EQ(timeSets("DSTZ01"), std::vector<std::string>{R"({"time_set":{"time_zone":1260}})"});
  EXPECT_EQ(logic.timeZone().currentTimeZoneText(), "(GMT+9:00)" + shell::trKey("Asia/Tokyo"));

  core::LoadingIndicator::dismiss();
  // The same zone again. The callback still runs, so the count goes to 2, but nothing is sent:
  // were it sent, the log would hold three commands after the synchronisation below and not two.
  ASSERT_TRUE(await(logic.setNvrTimeZone(tokyo, close)));
  EXPECT_EQ(closed, 2) << "the zone it has closes the sheet";
  EXPECT_FALSE(core::LoadingIndicator::isShowing()) << "and says nothing";

  // The time sent cannot be known in advance, so it is taken before and after the call and the
  // sent value must lie between the two, both ends included.
  const int64_t before = core::Clock::instance().nowMsSinceEpoch();
  ASSERT_TRUE(await(logic.syncNvrTime()));
  const int64_t after = core::Clock::instance().nowMsSinceEpoch();
  EXPECT_TRUE(toastIs("时间同步成功"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return timeSets("DSTZ01").size() == 2; }, 3000)) << joined(timeSets("DSTZ01"));
  const std::string prefix = R"({"time_set":{"time_zone":1260,"sys_time":)";
  const std::string synced = timeSets("DSTZ01").back();
  ASSERT_TRUE(synced.starts_with(prefix)) << synced;
  // The number begins right after the prefix, and stoll stops at the closing brace, so the rest of
  // the text needs no cutting. A value in seconds would be about a thousand times too small and
  // fail the lower bound.
  const int64_t sent = std::stoll(synced.substr(prefix.size()));
  EXPECT_GE(sent, before);
  EXPECT_LE(sent, after);
  core::LoadingIndicator::dismiss();
}

// An NVR refusing "time_set": the zone stays, the sheet stays open, both say so.
TEST_F(NvrTimeCamsimTest, ARefusedZoneOrSyncKeepsTheZoneAndSaysSo) {
  auto desktop = selectTimedNvr("DSTY01");
  ASSERT_TRUE(desktop);
  auto host = desktop->ownDeviceModel();
  // The zone starts at 720 so that it differs from the 1200 asked for. The request is then really
  // sent, and the value found afterwards tells whether the refused zone was kept out of the model.
  host->nvrTimeZone.set(int64_t(720));
  AppDeviceSettingLogic& logic = *logic_;
  int closed = 0;
  ASSERT_TRUE(await(logic.setNvrTimeZone({"Asia/Shanghai", 1200}, [&] { ++closed; })));
  EXPECT_TRUE(toastIs("设置失败"));
  EXPECT_EQ(host->nvrTimeZone.value(), std::optional<int64_t>(720));
  EXPECT_EQ(closed, 0);
  core::LoadingIndicator::dismiss();
  ASSERT_TRUE(await(logic.syncNvrTime()));
  EXPECT_TRUE(toastIs("时间同步失败"));
  // Both requests did reach the NVR. The messages thus come from its refusals and not from a check
  // that stopped the commands on this side.
  EXPECT_EQ(timeSets("DSTY01").size(), 2u) << joined(timeSets("DSTY01"));
  core::LoadingIndicator::dismiss();
}

}  // namespace

namespace {

// Brings its own fake clock, as it does not derive from the Wi-Fi fixture. The disk poll waits on
// this clock, so the tests decide when its next read is due.
class NvrStorageCamsimTest : public DeviceSettingCamsimTest {
 protected:
  std::shared_ptr<model::DeviceDesktop> selectStorageNvr(const std::string& id) {
    locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
    auto desktop = selectNvr(id);
    if (desktop) desktop->ownDeviceModel()->isNvrSupportFormat.set(true);
    return desktop;
  }
  // Counts the texts whose first key is exactly this one. The opening brace and both quotes belong
  // to the comparison, so a key that merely begins with the same letters does not count.
  size_t sent(const std::string& id, const std::string& key) {
    size_t count = 0;
    for (const auto& text : texts(id))
      if (text.starts_with("{\"" + key + "\"")) ++count;
    return count;
  }
  bool run(QCoro::Task<void>&& task) { return testsupport::runFollowingRealTime(clock_, std::move(task)); }

  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
};

// The disk as camsim reports it; a format asked without the password, refused, asked
// again with it from the prompt, then followed every 3 s from 3 to 2 with the disk empty.
TEST_F(NvrStorageCamsimTest, AFormatRefusedForThePasswordRunsFromThePromptAndIsFollowedToTheEnd) {
  auto desktop = selectStorageNvr("DSTP01");
  ASSERT_TRUE(desktop);
  auto& st = logic_->state();
  auto& storage = logic_->storage();
  EXPECT_EQ(st.diskStatus.value(), 2);
  EXPECT_EQ(st.percent.value(), 0) << "until the first read";
  ASSERT_TRUE(run(logic_->getNVRStorageInfo()));
  EXPECT_EQ(st.diskStatus.value(), 2);
  EXPECT_EQ(st.percent.value(), 37) << "375 of 1000 free";
  ASSERT_TRUE(st.storageInfo);
  EXPECT_EQ(st.storageInfo->diskSpace, 1000);
  EXPECT_TRUE(storage.showsFormatButton());

  bool confirm = false;
  int prompts = 0;
  // The warning's answer is read through a reference at the time of asking, so one assignment to
  // confirm below turns a cancelled format into a confirmed one. The second callback counts the
  // password prompts instead of opening them.
  storage.confirmFormat = [&]() -> QCoro::Task<bool> { co_return confirm; };
  storage.showInputPsw = [&] { ++prompts; };
  ASSERT_TRUE(run(logic_->nvrRelayDiskFormat()));
  EXPECT_EQ(sent("DSTP01", "disk_format"), 0u) << "a cancelled warning sends nothing";

  confirm = true;
  ASSERT_TRUE(run(logic_->nvrRelayDiskFormat()));
  EXPECT_EQ(prompts, 1) << "the NVR wants its password";
  EXPECT_TRUE(st.isShowInputPwd);
  EXPECT_EQ(texts("DSTP01").back(), R"({"disk_format":{"userpsw":"****","aovalue":0}})") << "camsim logs no password";

  bool closes = true;
  const auto confirmPassword = [&] {
    // confirmPassword returns a bool while run takes a task without a value, so a small coroutine
    // stands between them and stores the answer in closes. It takes the task and the variable as
    // parameters and captures nothing: the lambda object is gone after this statement, whereas
    // parameters live on with the coroutine.
    auto task = storage.confirmPassword();
    return run([](QCoro::Task<bool> t, bool& out) -> QCoro::Task<void> { out = co_await std::move(t); }(
        std::move(task), closes));
  };
  ASSERT_TRUE(confirmPassword());
  EXPECT_FALSE(closes) << "nothing typed keeps the prompt";
  EXPECT_TRUE(toastIs("请输入密码"));
  // Still 1, which is the attempt made without a password. An empty password is turned away before
  // anything is sent, and closes stays false so that the prompt remains for another try.
  EXPECT_EQ(sent("DSTP01", "disk_format"), 1u);

  st.psw.set("wrong");
  ASSERT_TRUE(confirmPassword());
  EXPECT_TRUE(closes);
  EXPECT_TRUE(toastIs("密码错误"));
  // A refusal while the prompt is open is reported by a toast and must not open another prompt on
  // top. Telling the logic that the prompt has closed, a few lines down, is what allows the next
  // format to ask again.
  EXPECT_EQ(prompts, 1) << "no second prompt";
  EXPECT_EQ(st.psw.value(), "") << "emptied after the attempt";
  EXPECT_EQ(st.diskStatus.value(), 2);
  storage.setPasswordPromptOpen(false);

  ASSERT_TRUE(run(logic_->nvrRelayDiskFormat()));
  EXPECT_EQ(prompts, 2);
  st.psw.set("pw");
  ASSERT_TRUE(confirmPassword());
  storage.setPasswordPromptOpen(false);
  EXPECT_EQ(st.diskStatus.value(), 3);
  EXPECT_TRUE(storage.isPolling());
  EXPECT_FALSE(storage.showsFormatButton());
  EXPECT_EQ(NvrStorageLogic::statusText(st.diskStatus.value()), shell::trKey("硬盘格式化中，请稍后查看"));

  // The poll reads every 3 s of the clock until camsim reports the disk in use again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent("DSTP01", "disk_info") >= 2; }, 5000)) << "the read at once";
  // The starting count is taken once the immediate read after the format has been logged. Three
  // seconds of the clock must then add exactly one more: fewer means that the poll stands still,
  // more that it runs too often.
  const size_t before = sent("DSTP01", "disk_info");
  clock_.advance(3s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent("DSTP01", "disk_info") == before + 1; }, 5000));
  // The roster lets this format last 1500 ms, well within the time allowed here. The poll has to
  // end by itself when the status leaves 3; nothing in the test stops it.
  EXPECT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return !storage.isPolling(); }, 20000));
  EXPECT_EQ(st.diskStatus.value(), 2);
  EXPECT_EQ(st.percent.value(), 100) << "the formatted disk is empty";
  core::LoadingIndicator::dismiss();
}

// A disk that is not formatted needs no password here; once the page closes, the poll
// reads nothing more. A reply without disks changes nothing.
TEST_F(NvrStorageCamsimTest, ThePollEndsWithThePageAndAnEmptyReplyChangesNothing) {
  auto desktop = selectStorageNvr("DSTO01");
  ASSERT_TRUE(desktop);
  auto& st = logic_->state();
  auto& storage = logic_->storage();
  ASSERT_TRUE(run(logic_->getNVRStorageInfo()));
  EXPECT_EQ(st.diskStatus.value(), 4);
  EXPECT_TRUE(storage.showsFormatButton());
  desktop->ownDeviceModel()->isNvrSupportFormat.set(false);
  EXPECT_FALSE(storage.showsFormatButton()) << "an NVR that cannot format";

  int prompts = 0;
  storage.showInputPsw = [&] { ++prompts; };
  // Passing false asks for the format of a disk that is not yet formatted. This NVR accepts it
  // without a password, so no prompt opens and the status goes directly from 4 to 3 with the poll
  // running.
  ASSERT_TRUE(run(logic_->nvrRelayDiskFormat(false)));
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(st.diskStatus.value(), 3);
  ASSERT_TRUE(storage.isPolling());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent("DSTO01", "disk_info") >= 2; }, 5000));
  // The roster makes this format last 600000 ms, so the disk is still being formatted when the
  // page closes. If the poll stops now, it is because of onClose and not because the work is done.
  logic_->onClose();
  EXPECT_FALSE(storage.isPolling());
  const size_t closedAt = sent("DSTO01", "disk_info");
  // Nine seconds are three poll intervals. The short real wait after it gives a read started by
  // them the time to be logged, so an unchanged count means that none was made.
  clock_.advance(9s);
  QTest::qWait(200);
  EXPECT_EQ(sent("DSTO01", "disk_info"), closedAt) << "no read after the page closed";

  auto empty = selectStorageNvr("DSTE01");
  ASSERT_TRUE(empty);
  // This NVR has no disk. 5 and 12 are put in beforehand as recognisable values; a reply without
  // disks that was taken for a status would overwrite them.
  st.diskStatus.set(5);
  st.percent.set(12);
  ASSERT_TRUE(run(logic_->getNVRStorageInfo()));
  EXPECT_EQ(st.diskStatus.value(), 5);
  EXPECT_EQ(st.percent.value(), 12);
  // A status that needs no words gives an empty text: 2, the disk in normal use, and also 9, a
  // number the logic has no text for.
  for (const auto& [status, text] : std::vector<std::pair<int, QString>>{
           {0, shell::trKey("未检测到可用的TF卡/硬盘")}, {2, QString()}, {5, shell::trKey("硬盘异常！")}, {9, QString()}})
    EXPECT_EQ(NvrStorageLogic::statusText(status), text) << status;
}

}  // namespace
}  // namespace pages::device_setting_camsim_test

namespace pages::device_setting_camsim_test {
namespace {

// The information page over a camera camsim serves, with the real settings provider.
class DeviceHealthCamsimTest : public FirmwareUpgradeCamsimTest {
 protected:
  void SetUp() override {
    FirmwareUpgradeCamsimTest::SetUp();
    // The page finds its logic through the locator, so it is put there before a page is built. The
    // LAN address test removes it again by itself, to end the search as leaving the page would.
    locator_->put<AppDeviceHealthLogic>(std::make_shared<AppDeviceHealthLogic>());
  }
  void TearDown() override {
    // The page goes first, while the window and the services it uses still exist. A test that has
    // already deleted it must have set the pointer to null, on which delete does nothing.
    delete page_;
    FirmwareUpgradeCamsimTest::TearDown();
  }
  void openPage() {
    window_.resize(600, 560);
    page_ = new AppDeviceHealthPage(&window_);
    page_->resize(window_.size());
    page_->build();
    page_->show();
  }
  template <typename T>
  static T* openDialog() {
    // Pending events are handled first, since a dialog opened by a click may not be on screen
    // until then. Several dialogs can exist at once; hidden ones are passed over and the first
    // visible one of the type is returned, or null.
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* dialog : top->findChildren<T*>())
        if (dialog->isVisible()) return dialog;
    return nullptr;
  }
  QWidget* row(const char* name) {
    QApplication::processEvents();
    return page_->findChild<QWidget*>(QLatin1String(name));
  }
  QString value(const char* name) {
    auto* label = page_->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  static void click(QWidget* widget) {
    // The assertion leaves this helper and not the test that called it. A click on a missing
    // widget is reported here, and the checks after it run on as if nothing had been pressed.
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
  }
  AppDeviceHealthPage* page_ = nullptr;
};

// The page reads the camera's status itself; the firmware row shows the version, the dot
// of an offered firmware, and opens the shared dialogs whose "后台升级" sends the
// download once; offline the row is grey and opens nothing.
TEST_F(DeviceHealthCamsimTest, TheRowsShowTheCamerasStatusAndTheFirmwareRowStartsTheUpgrade) {
  auto camera = select("DSTI01");
  ASSERT_TRUE(camera);
  // The page treats a camera that is not on line as unavailable, as the end of this test shows, so
  // the camera is marked on line before the page is opened.
  camera->onLineStatus.set(model::DeviceOnLineState::online);
  openPage();
  ASSERT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] {
    QApplication::processEvents();
    return value("firmwareRowVersion") == "3.2.1" && value("healthMacValue") == "AA:BB:CC:00:11:22";
  }, 10000)) << value("firmwareRowVersion").toStdString() << " " << value("healthMacValue").toStdString();
  EXPECT_EQ(value("healthSerialValue"), "DSTI01");
  EXPECT_FALSE(row("healthBatteryTitle")) << "no battery block while low power is unknown";
  EXPECT_FALSE(row("healthLanIp")) << "nor the LAN address";
  // The dot is part of the row from the start and is merely hidden. The test therefore asks first
  // that it exists and then whether it is hidden; a missing widget would otherwise look the same
  // as one not shown.
  ASSERT_TRUE(row("firmwareDot"));
  EXPECT_TRUE(row("firmwareDot")->isHidden());

  offer(*camera);
  ASSERT_TRUE(row("firmwareDot"));
  QApplication::processEvents();
  EXPECT_FALSE(testsupport::grabWidgetPng(&window_, "device_health_camera").isEmpty());
  EXPECT_FALSE(row("firmwareDot")->isHidden()) << "level 2 shows the dot";
  click(row("firmwareRow"));
  auto* dialog = openDialog<firmware_dialogs::FirmwareDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>("latestFirmwareVersion")->text(), "3.2.2");
  click(dialog->findChild<QPushButton*>("upgradeNow"));
  auto* confirm = openDialog<firmware_dialogs::FirmwareConfirmDialog>();
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(confirm->findChild<QLabel*>("confirmWarning")->text().contains(
      shell::trKey("必须保持摄像机全程不断电,不退出程序").toHtmlEscaped()));
  // The acknowledgement is pressed before the upgrade button, in the order a user has to follow.
  // One command in the log afterwards shows that the pair of clicks started a single upgrade.
  click(confirm->findChild<QPushButton*>("firmwareAcknowledge"));
  click(confirm->findChild<QPushButton*>("upgradeInBackground"));
  ASSERT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] {
    return !commandsWith("DSTI01", "auto_download_file.cgi?").empty();
  }, 10000));
  EXPECT_EQ(commandsWith("DSTI01", "auto_download_file.cgi?").size(), 1u);
  EXPECT_EQ(camera->firmwareLevel.value(), 10);
  EXPECT_EQ(openDialog<firmware_dialogs::FirmwareDialog>(), dialog) << "the firmware dialog stays";
  click(dialog->findChild<QPushButton*>("firmwareClose"));
  EXPECT_FALSE(openDialog<firmware_dialogs::FirmwareDialog>());

  // Both states are changed, the connection and the on-line status, so that nothing still speaks
  // for a reachable camera when the row's colour and its click are checked.
  camera->connectState.set(model::DeviceConnectState::none);
  camera->onLineStatus.set(model::DeviceOnLineState::offline);
  auto* title = row("firmwareRowTitle");
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->styleSheet().contains("#BDBDBD")) << "offline the row is grey";
  click(row("firmwareRow"));
  EXPECT_FALSE(openDialog<firmware_dialogs::FirmwareDialog>()) << "offline the row opens nothing";
}

// A mains camera's "局域网IP" row shows the address the camera gives in its answer to
// the page's LAN search (camsim's, on loopback), not a neighbour's; choosing the
// neighbour searches again and shows its address; the search probes every 2 s while the
// page is open and stops when it closes.
TEST_F(DeviceHealthCamsimTest, TheLanAddressRowShowsTheCamerasOwnSearchAnswerUntilThePageCloses) {
  device::LanSearchSettings& search = device::LanSearchSettings::current();
  // The search settings are shared by the process. A copy is taken and put back by the scope
  // guard, also when an ASSERT ends the test early. Until then probes go to the simulator on
  // loopback, and bind port 0 lets the system choose a free local port.
  const device::LanSearchSettings saved = search;
  search.probeHost = "127.0.0.1";
  search.probePort = camsim_->lanPort();
  search.bindPort = 0;
  const auto restore = qScopeGuard([&] { search = saved; });
  // Counts the search probes the simulator has received. They are separate events in its log and
  // not commands of a camera, so the helpers for command texts do not see them.
  const auto probes = [&] {
    size_t count = 0;
    for (const auto& entry : camsim_->readLog()) count += entry.value("event", "") == "lan_probe";
    return count;
  };

  auto camera = select("DSTM01");
  ASSERT_TRUE(camera);
  // The LAN row is shown for a camera known to run on mains power. In the test above low power is
  // unknown and the row is missing, so the flag is set before the page is built.
  camera->isSupportLowPower.set(false);
  openPage();
  ASSERT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return value("healthLanIpValue") == "127.0.0.1"; }, 10000))
      << value("healthLanIpValue").toStdString();
  EXPECT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return probes() >= 2; }, 10000)) << "the probe repeats";
  EXPECT_EQ(value("healthLanIpValue"), "127.0.0.1") << "the neighbour's answer is not taken";
  EXPECT_FALSE(testsupport::grabWidgetPng(&window_, "device_health_mains_camera").isEmpty());

  // Another camera chosen on the kept page: its own address, not the last one's.
  auto neighbour = select("DSTM02");
  ASSERT_TRUE(neighbour);
  neighbour->isSupportLowPower.set(false);
  ASSERT_TRUE(testsupport::waitFollowingRealTime(clock_, [&] { return value("healthLanIpValue") == "127.0.0.2"; }, 10000))
      << value("healthLanIpValue").toStdString();

  // Deleting the page and clearing the pointer belong together, as TearDown deletes page_ once
  // more. The logic is then taken out of the locator, and with it the repeated search has to end.
  delete page_;
  page_ = nullptr;
  EXPECT_TRUE(locator_->deleteInstance<AppDeviceHealthLogic>({}, true));  // the page's route ends
  QApplication::processEvents();
  const size_t closed = probes();
  // Seven seconds would hold three probes at one every 2 s. The real wait after it lets a probe
  // that was sent all the same reach the log before the count is compared.
  clock_.advance(std::chrono::seconds(7));
  QTest::qWait(300);
  EXPECT_EQ(probes(), closed) << "no probe after the page closed";
}

}  // namespace
}  // namespace pages::device_setting_camsim_test
