// The device settings page over the device-management page's world on the fake clock:
// the rows per kind of selection, overlapping loads, the name rules, the night-vision
// derivation, the AOV lock-out, the reminder interval labels, number reading, and what
// the page shows after a device refuses a change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "core/overlay_messages.h"
#include "device_setting_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "pages/app_device_manage/device_deletion.h"
#include "pages/app_device_setting/device_setting_selection.h"
#include "pages/app_device_setting/event_notification_logic.h"
#include "pages/app_device_setting/widgets/device_name/device_name.h"
#include "pages/app_device_setting/widgets/video_manage/night_vision_mode.h"
#include "pages/app_device_setting/widgets/video_manage/night_vision_options.h"
#include "pages/app_device_manage/the_lift/the_lift_logic.h"
#include "pages_test_support.h"
#include "shell/startup/ui_language_change.h"
#include "translations/app_translation_service.h"
#include "stores/device_manager.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;
using enum NightVisionMode;

// Searches the children of every top-level window for a snack frame and returns its label's text,
// or an empty string when none shows. It tests isHidden() rather than isVisible(), because a frame
// that was shown inside a window not on screen still counts as not hidden.
QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

// Tests that check messages read them through takeSnack(), which also clears them. The snack lives
// outside the page, so TearDown() hides it as well, before the base fixture is taken down.
class DeviceSettingPageTest : public DeviceSettingTest {
 protected:
  void TearDown() override {
    core::Snack::hide();
    DeviceSettingTest::TearDown();
  }
  // The snack shown now, then gone, so that the next one can show.
  QString takeSnack() {
    // The text is copied before hiding, since a hidden snack no longer counts for snackText().
    const QString text = snackText();
    core::Snack::hide();
    return text;
  }
};

// Each row of the table selects one kind of device and compares the complete list of rows in
// order, so an extra, missing or moved row fails. The LED row depends on the camera's own support,
// and a channel's notification row on its NVR's support for per-channel push.
TEST_F(DeviceSettingPageTest, EachKindOfSelectionShowsItsRows) {
  auto cam = camera("C", "Front door");
  cam->isSupportledLight.set(true);
  auto plain = camera("P", "Porch");
  auto recorder = nvr("N", "Recorder");
  auto pushing = nvr("Q", "Pushing recorder");
  pushing->isNvrSupportChnPush.set(true);
  keepChannels("N", {channel("N", 0, "Yard"), channel("N", 1, "Gate")});
  keepChannels("Q", {channel("Q", 0, "Lane")});
  makeSettings({cam, plain, recorder, pushing});

  // From here on this local hides the fixture's camera() helper, which is why the devices are made
  // above it.
  const std::vector<std::string> camera = {"DeviceName", "Volume", "eventNotificationSettings", "PilotLamp",
                                           "VideoManage", "ScreenFlipping", "LightInterference", "OtherSetting",
                                           "CallMode", "rebootDeleteButton"};
  const std::vector<std::string> cameraWithoutLed = {"DeviceName", "Volume", "eventNotificationSettings",
                                                     "VideoManage", "ScreenFlipping", "LightInterference",
                                                     "OtherSetting", "CallMode", "rebootDeleteButton"};
  const std::vector<std::string> host = {"DeviceName", "Volume", "eventNotificationSettings", "PilotLamp",
                                         "nvrSettings"};
  const std::vector<std::string> channelNoPush = {"DeviceName", "Volume", "VideoManage", "ScreenFlipping",
                                                  "LightInterference", "OtherSetting", "rebootDeleteButton"};
  const std::vector<std::string> channelPush = {"DeviceName", "Volume", "eventNotificationSettings", "VideoManage",
                                                "ScreenFlipping", "LightInterference", "OtherSetting",
                                                "rebootDeleteButton"};
  // The rows are held by reference, so the lists above must outlive this table.
  const struct {
    const char* what;
    std::string id;
    std::optional<int> channel;
    const std::vector<std::string>& rows;
  } cases[] = {
      {"camera", "C", std::nullopt, camera},
      {"camera without LED support", "P", std::nullopt, cameraWithoutLed},
      {"NVR host", "N", std::nullopt, host},
      {"NVR channel without per-channel push", "N", 1, channelNoPush},
      {"NVR channel with per-channel push", "Q", 0, channelPush},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    page_->right().expandedToggledNvrDevice(entryOf(c.id));
    ASSERT_NO_FATAL_FAILURE(select(c.id, c.channel));
    advance(1s);
    EXPECT_EQ(shownRows(), c.rows);
  }
  // The NVR section of a host ends with the reboot and delete buttons.
  ASSERT_NO_FATAL_FAILURE(select("N"));
  // A host has no "rebootDeleteButton" row of its own in the list above. The buttons sit inside
  // its last row, so they are looked up there.
  QWidget* section = settingsView_->row(SettingRow::nvrSettings);
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->findChild<QWidget*>("rebootDeleteButton"));
}

// One deletion of a device at a time, whichever page starts it: the other page's
// delete does nothing meanwhile, the list's item is disabled and the settings page's
// button shows the deletion running.
TEST_F(DeviceSettingPageTest, ADeviceIsDeletedOnceWhicheverPageStartsIt) {
  // Three seconds keep the first deletion running while the checks below are made: one second
  // passes before the second attempt, and that attempt gets at most one more.
  provider_->deleteDelay = 3s;
  AppDeviceSettingLogic& settings = makeSettings({camera("A"), camera("B")});
  view_->resize(1200, 700);  // the list's questions cover its window
  view_->show();
  settingsView_->resize(900, 700);
  settingsView_->show();
  // Looks up to 50 times, as the question may not be open right after the click that asks for it.
  // A false result ends the test through the ASSERT below.
  const auto confirmDialog = [] {
    for (int i = 0; i < 50; ++i) {
      if (auto* dialog = openDialog<DeviceDeleteDialogPage>()) {
        dialog->findChild<QPushButton*>("confirm")->click();
        return true;
      }
    }
    return false;
  };
  auto* button = settingsView_->findChild<QPushButton*>("deleteButton");
  ASSERT_TRUE(button);
  // Each direction uses its own device, because the first round ends with "A" deleted.
  for (const bool fromSettings : {true, false}) {
    const std::string id = fromSettings ? "A" : "B";
    SCOPED_TRACE(fromSettings ? "started on the settings page" : "started in the list");
    ASSERT_NO_FATAL_FAILURE(select(id));
    provider_->deleteLog.clear();
    // The task is kept and awaited last, so that the second attempt falls inside its run.
    auto first = fromSettings ? settings.deleteClick() : page_->right().deleteClick();
    ASSERT_TRUE(confirmDialog());
    advance(1s);
    EXPECT_TRUE(isDeviceBeingDeleted(page_->state(), id)) << "the list's item is disabled";
    // The button shows an ellipsis in both rounds, including the one where the list started the
    // deletion.
    EXPECT_EQ(button->text(), QStringLiteral("\u2026"));
    auto second = fromSettings ? page_->right().deleteClick() : settings.deleteClick();
    QApplication::processEvents();
    EXPECT_EQ(openDialog<DeviceDeleteDialogPage>(), nullptr) << "no second question";
    // The refused attempt has to finish by itself within a second, well before the running
    // deletion ends. Waiting for that deletion would fail here.
    EXPECT_TRUE(runOnClock(std::move(second), 1s));
    EXPECT_TRUE(runOnClock(std::move(first)));
    // The log was cleared at the start of the round, so exactly one start and one end of this
    // device prove that the second attempt reached nothing.
    EXPECT_EQ(provider_->deleteLog, (std::vector<std::string>{"start " + id, "end " + id})) << "one deletion";
    EXPECT_FALSE(isDeviceBeingDeleted(page_->state(), id));
    // Clears the loading overlay so that it does not reach into the next round.
    core::LoadingIndicator::dismiss();
  }
}

TEST_F(DeviceSettingPageTest, ALateAnswerOfAnEarlierSelectionWritesNothing) {
  auto first = nvr("A", "First recorder");
  auto second = nvr("B", "Second recorder");
  keepChannels("A", {channel("A", 0, "A yard")});
  keepChannels("B", {channel("B", 0, "B gate"), channel("B", 1, "B lane")});
  // The answer for "A" comes 30 seconds late, long after "B" is selected. Advancing 40 seconds
  // below makes sure it has arrived, so the checks see what it did, not merely that it is still
  // pending.
  scripted_->delays["getDevInfoByNvr A"] = 30s;
  AppDeviceSettingLogic& logic = makeSettings({first, second});
  ASSERT_NO_FATAL_FAILURE(select("A"));
  ASSERT_NO_FATAL_FAILURE(select("B"));
  advance(40s);
  EXPECT_EQ(logic.deviceName().textFieldControl.value(), "Second recorder");
  auto* field = settingsView_->findChild<QLineEdit*>("deviceNameField");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "Second recorder");
  // A late write would show up as "A_0" in this list, either in place of B's channels or next to
  // them.
  std::vector<std::string> listed;
  for (const auto& channelModel : logic.state().cnlModelList.value()) listed.push_back(channelModel->nvrId);
  EXPECT_EQ(listed, (std::vector<std::string>{"B_0", "B_1"}));
}

TEST_F(DeviceSettingPageTest, ANameIsCheckedBeforeAnythingIsSentAndGoesWhereItsKindSaysByTheRules) {
  auto cam = camera("C", "Front door");
  auto recorder = nvr("N", "Recorder");
  keepChannels("N", {channel("N", 0, "Yard"), channel("N", 1, "Gate")});
  AppDeviceSettingLogic& logic = makeSettings({cam, recorder});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  const std::string chinese10 = "一二三四五六七八九十";
  // The limit fits a count of UTF-8 bytes, not of characters: 31 letters pass and 32 do not, while
  // ten Chinese characters are 30 bytes and pass and eleven are 33 and do not. A name of blanks
  // counts as empty, yet a trailing blank on a real name is kept.
  const struct {
    std::string name;
    bool sent;
    const char* snack;
  } names[] = {
      {std::string(31, 'a'), true, "修改成功"},
      {std::string(32, 'a'), false, "名称太长请重新输入"},
      {chinese10, true, "修改成功"},
      {chinese10 + "一", false, "名称太长请重新输入"},
      {"   ", false, "名称不能为空"},
      {"Front porch ", true, "修改成功"},
  };
  // A shared camera: the record's update leaves the camera alone, so the page sends the
  // name itself.
  cam->isSharedDevice.set(true);
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    scripted_->calls.clear();
    EXPECT_TRUE(runOnClock(logic.deviceName().saveDeviceName(n.name)));
    // An accepted name goes out both ways here, and a refused one neither way. The calls are
    // cleared for each name, so an earlier row cannot satisfy the check.
    EXPECT_EQ(scripted_->called("updateDeviceInfo C name"), n.sent);
    EXPECT_EQ(scripted_->called("changeDeviceName C " + n.name), n.sent);
    EXPECT_EQ(takeSnack(), QString::fromUtf8(n.snack));
    // The save button's state has to return to 0 after a refusal too, not just after a save.
    EXPECT_EQ(logic.state().saveNameBtnState.value(), 0);
  }
  EXPECT_EQ(cam->name.value(), "Front porch ") << "saved as typed";
  // The user's own connected camera gets the name with the record's update only.
  cam->isSharedDevice.set(false);
  // Ownership and connection decide together: with both in place the separate rename command must
  // be left out, or the camera would be sent its name twice.
  cam->connectState.set(model::DeviceConnectState::connected);
  scripted_->calls.clear();
  EXPECT_TRUE(runOnClock(logic.deviceName().saveDeviceName("Porch")));
  EXPECT_TRUE(scripted_->called("updateDeviceInfo C name"));
  EXPECT_FALSE(scripted_->called("changeDeviceName C Porch"));
  takeSnack();

  // A channel is renamed through its NVR only, the host in the account only.
  page_->right().expandedToggledNvrDevice(entryOf("N"));
  ASSERT_NO_FATAL_FAILURE(select("N", 1));
  scripted_->calls.clear();
  EXPECT_TRUE(runOnClock(logic.deviceName().saveDeviceName("Back gate")));
  EXPECT_TRUE(scripted_->called("updateIpcName N 1"));
  EXPECT_FALSE(scripted_->called("updateDeviceInfo N name"));
  takeSnack();
  ASSERT_NO_FATAL_FAILURE(select("N"));
  scripted_->calls.clear();
  EXPECT_TRUE(runOnClock(logic.deviceName().saveDeviceName("Main recorder")));
  EXPECT_TRUE(scripted_->called("updateDeviceInfo N name"));
  EXPECT_FALSE(scripted_->called("changeDeviceName N Main recorder"));
}

TEST_F(DeviceSettingPageTest, TheSaveButtonIsEnabledOnlyForATrimmedTextThatDiffersFromTheName) {
  AppDeviceSettingLogic& logic = makeSettings({camera("C", "Front door")});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  // The comparison uses the trimmed text: " Front door " trims to the present name and leaves the
  // button disabled, while "Front porch" enables it. Blank and empty texts disable it as well.
  const struct {
    const char* text;
    bool disabled;
  } cases[] = {{"   ", true}, {" Front door ", true}, {"Front door", true}, {"Front porch", false}, {"", true}};
  for (const auto& c : cases) {
    logic.deviceName().textFieldControl.set(c.text);
    // The flag is worked out anew here, after the text is set directly on the control instead of
    // being typed.
    logic.deviceName().updateSaveButton();
    EXPECT_EQ(logic.state().isSaveButtonDisabled.value(), c.disabled) << c.text;
  }
}

TEST_F(DeviceSettingPageTest, NightVisionTheSelectionAndTheOfferedSubModesFollowTheCameraValues) {
  // Without full-colour support, night alone decides, and a missing value counts as off. With
  // support, mode picks the branch. The variable is show written as three binary digits: 4 is
  // "100", 6 is "110" and 7 is "111". In mode 1 a single digit picks that sub-mode and clears
  // showView, while 0 and 6 give plain NightVisionQuanCai. Mode 9 is unknown and gives
  // NightVisionNone, and a show of 9 does not fit three digits and gives "000".
  const struct {
    int64_t fullColour;
    int64_t mode;
    std::optional<bool> night;
    int64_t childMode;
    int64_t show;
    NightVisionMode selection;
    const char* variable;
    bool showView;
  } cases[] = {
      {0, 0, true, 2, 7, NightVisionAuto, "111", true},
      {0, 0, false, 2, 7, NightVisionClose, "111", true},
      {0, 0, std::nullopt, 2, 7, NightVisionClose, "111", true},
      {1, 0, std::nullopt, 2, 7, NightVisionHeiBai, "111", true},
      {1, 0, false, 2, 7, NightVisionXingGuang, "111", true},
      {1, 1, true, 0, 4, NightVisionQuanCai_suiguangxian, "100", false},
      {1, 1, true, 1, 2, NightVisionQuanCai_changliang, "010", false},
      {1, 1, true, 2, 1, NightVisionQuanCai_dinshi, "001", false},
      {1, 1, true, 2, 0, NightVisionQuanCai, "000", true},
      {1, 1, true, 5, 6, NightVisionQuanCai, "110", true},
      {1, 2, true, 2, 7, NightVisionZhiNeng, "111", true},
      {1, 9, true, 2, 9, NightVisionNone, "000", true},
  };
  for (const auto& c : cases) {
    auto made = camera("X");
    model::DeviceModel& device = *made;
    device.support_full_color_night_vision_mode.set(c.fullColour);
    device.night_vision_mode.set(c.mode);
    device.nightMode.set(c.night);
    device.full_color_mode.set(c.childMode);
    device.full_color_show.set(c.show);
    // The second argument is the display from before. It starts as "000" with no selection, so any
    // other value in the result was derived from the camera.
    const NightVisionDisplay shown = deriveNightVision(device, NightVisionDisplay{"000", true, true, NightVisionNone});
    // Compared as text, so that a failure prints the names of the modes. The streamed numbers tell
    // which row it was.
    EXPECT_EQ(toString(shown.selection), toString(c.selection)) << c.fullColour << c.mode << c.show;
    EXPECT_EQ(shown.variable, c.variable);
    EXPECT_EQ(shown.showView, c.showView);
  }
}

TEST_F(DeviceSettingPageTest, AovTheLockOutFollowsThePlanSwitchAndItsModes) {
  const auto plan = [](int64_t type) {
    auto entry = std::make_shared<model::PlanModel>();
    entry->modeType = type;
    return entry;
  };
  // With the plan switch at 0, an AOV value of 1 locks, but not when the camera reports no plan
  // switch at all. With the switch at 1, a 2 locks whether it is the mode outside the plans or the
  // type of any one plan: {1, 2} locks although its first plan is a 1.
  const struct {
    std::optional<int64_t> aov;
    std::optional<int64_t> planSwitch;
    int64_t outPlan;
    std::vector<std::shared_ptr<model::PlanModel>> plans;
    bool locked;
  } cases[] = {
      {1, 0, 1, {}, true},
      {1, std::nullopt, 1, {}, false},
      {0, 1, 2, {}, true},
      {std::nullopt, 1, 1, {}, false},
      {std::nullopt, 1, 1, {plan(1), plan(2)}, true},
  };
  for (const auto& c : cases) {
    auto made = camera("X");
    model::DeviceModel& device = *made;
    device.aovModeEnable.set(c.aov);
    device.modeSwitchPlanEnable.set(c.planSwitch);
    device.outPlanMode.set(c.outPlan);
    device.actionPlansWorkMode.assign(c.plans);
    EXPECT_EQ(app_device_setting::aovLockApplies(device), c.locked);
  }
}

TEST_F(DeviceSettingPageTest, IntervalLabelsEachChoiceReadsItsNumberAndUnit) {
  // Zero and negative values read as none. Below a minute the label counts seconds, and from 60 on
  // it counts whole minutes, rounded down: 90 reads as one minute and 1800 / 60 as 30.
  const struct {
    int seconds;
    const char* label;
  } cases[] = {{0, "无"}, {-5, "无"}, {30, "30秒"}, {60, "1分钟"}, {90, "1分钟"}, {1800, "30分钟"}};
  for (const auto& c : cases)
    EXPECT_EQ(EventNotificationLogic::localNotificationIntervalText(c.seconds), QString::fromUtf8(c.label));
}

TEST_F(DeviceSettingPageTest, ReadIntNumbersAndTextsBecomeIntegersAndTheRestNone) {
  // Fractions are cut toward zero, so -7.9 gives -7 and not -8. Texts may carry one sign and a hex
  // prefix: "-0x1F" is -(16 + 15) = -31, while "--4" is refused. A boolean is not taken as 0 or 1,
  // and 1e300 gives none because it does not fit 64 bits.
  const struct {
    model::Json value;
    std::optional<int64_t> read;
  } cases[] = {
      {7, 7},           {-3, -3},          {7.9, 7},           {-7.9, -7},       {"42", 42},
      {"-0x1F", -31},   {"0x1f", 31},      {"+5", 5},          {"abc", std::nullopt},
      {"", std::nullopt}, {"--4", std::nullopt}, {true, std::nullopt}, {nullptr, std::nullopt},
      {1e300, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AppDeviceSettingLogic::_readInt(c.value), c.read) << c.value.dump();
}

TEST_F(DeviceSettingPageTest, ARefusedChangeShowsWhatTheCameraHoldsAndSaysSo) {
  auto cam = camera("C", "Front door");
  cam->connectState.set(model::DeviceConnectState::connected);
  cam->isSupport12Mode.set(true);
  cam->osd12hourMode.set(0);
  cam->disable_audio.set(0);
  cam->inVolume.set(6);
  cam->bright.set(100.0);
  AppDeviceSettingLogic& logic = makeSettings({cam});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  advance(2s);
  // Set again after the selection and its load, so that the commands below find the camera
  // connected whatever the load did to the state.
  cam->connectState.set(model::DeviceConnectState::connected);
  // Commands named here are refused. Clearing the map further down makes the same boot sound
  // change succeed.
  scripted_->answers = {{"controlVolume", false}, {"set12HourMode", false}, {"setDevBootSound", false},
                        {"setBright", false}};
  // Drops any message left from loading, so that the first one read below belongs to the volume
  // change.
  takeSnack();

  EXPECT_TRUE(runOnClock(logic.volume().saveMicVolume(18)));
  // The value is converted for the command, 18 going out as 24, so the check is on what is sent.
  // The stored volume stays at 6 because the command is refused.
  EXPECT_TRUE(scripted_->called("controlVolume C 24"));
  EXPECT_EQ(cam->inVolume.value(), 6);
  EXPECT_EQ(takeSnack(), "设置失败");

  EXPECT_TRUE(runOnClock(logic.otherSetting().onClickTimeMode(true)));
  EXPECT_EQ(cam->osd12hourMode.value(), 0);
  EXPECT_EQ(takeSnack(), "设置失败");

  EXPECT_TRUE(runOnClock(logic.otherSetting().setBootSound(false)));
  // The flag is inverted on the way: switching the sound off sends 1, since the camera's field
  // says whether audio is disabled.
  EXPECT_TRUE(scripted_->called("setDevBootSound C 1"));
  EXPECT_EQ(cam->disable_audio.value(), 0);
  EXPECT_EQ(takeSnack(), "设置失败");

  // The field already holds the new value when setBright() runs. Its argument is the value to fall
  // back to: after the refusal 128 gives way to 100.
  cam->bright.set(128.0);
  EXPECT_TRUE(runOnClock(logic.otherSetting().setBright(100.0)));
  EXPECT_EQ(cam->bright.value(), 100.0);
  EXPECT_EQ(takeSnack(), "设置失败");

  scripted_->answers.clear();
  EXPECT_TRUE(runOnClock(logic.otherSetting().setBootSound(false)));
  EXPECT_EQ(cam->disable_audio.value(), 1);
}

TEST_F(DeviceSettingPageTest, TheSpeakerRangeComesFromTheCameraNotFromADrag) {
  auto cam = camera("C", "Front door");
  cam->connectState.set(model::DeviceConnectState::connected);
  cam->outVolume.set(40);
  AppDeviceSettingLogic& logic = makeSettings({cam});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  cam->connectState.set(model::DeviceConnectState::connected);
  // The reported 40 is above 31, which puts the slider on the 0-100 range.
  EXPECT_EQ(logic.volume().volumeValueMax.value(), 100);
  // Released at 20 on the 0-100 slider: stored 6, the range stays.
  EXPECT_TRUE(runOnClock(logic.volume().saveSpeakerVolume(20)));
  EXPECT_TRUE(scripted_->called("controlVolume C 25"));
  // On this range 20 × 32 / 100 = 6.4 is stored as 6. Working the range out again from that 6
  // would drop the maximum to 31 under the user's hand, so a drag must not touch it.
  EXPECT_EQ(cam->outVolume.value(), 6);
  EXPECT_EQ(logic.volume().volumeValueMax.value(), 100);
  EXPECT_TRUE(runOnClock(logic.volume().saveSpeakerVolume(100)));
  EXPECT_EQ(cam->outVolume.value(), 32);
  // 31 is the last value on the short range and 32 the first on the long one. A camera that
  // reports nothing gets the short range, and baby care support gives the long one even at 5.
  const struct {
    std::optional<int64_t> reported;
    bool babyCare;
    int max;
  } ranges[] = {{31, false, 31}, {32, false, 100}, {std::nullopt, false, 31}, {5, true, 100}};
  for (const auto& r : ranges) {
    cam->isSupportBabyCare.set(r.babyCare);
    cam->outVolume.set(r.reported);
    logic.volume().updateVolumeRange();
    EXPECT_EQ(logic.volume().volumeValueMax.value(), r.max);
  }
}

TEST_F(DeviceSettingPageTest, TheRenameOfAChannelTakesItsNumberFromItsNvrIdAndRefusesOneWithout) {
  auto recorder = nvr("N", "Recorder");
  AppDeviceSettingLogic& logic = makeSettings({recorder});
  auto second = channel("N", 1, "Gate");
  second->id = "N_7";  // the number comes from nvrId, not from id
  auto broken = channel("N", 2, "Lane");
  // "x" is not a number, so this channel has no usable index and the rename has to stop before
  // anything is sent.
  broken->nvrId = "N_x";
  second->data = broken->data = recorder->data;  // a channel carries its NVR's list entry
  // The result has three outcomes: true when the rename was accepted, false when no channel number
  // can be read, and no value when the name itself is refused. A null sent means that no call at
  // all may go out.
  const struct {
    model::ModelPtr device;
    std::string name;
    std::optional<bool> result;
    const char* sent;
  } cases[] = {
      {second, "Back gate", true, "updateIpcName N_7 1"},
      {broken, "Side lane", false, nullptr},
      {second, "", std::nullopt, nullptr},
      {second, std::string(32, 'b'), std::nullopt, nullptr},
      {recorder, "Main recorder", true, "updateDeviceInfo N name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_->calls.clear();
    std::optional<bool> result = std::nullopt;
    // runOnClock() tells only whether the task finished, so the wrapper stores the answer in
    // result. The lambda is a temporary that its coroutine still uses. It lives to the end of this
    // statement, so the coroutine must be run within it.
    EXPECT_TRUE(runOnClock([&]() -> QCoro::Task<void> { result = co_await logic.changeIpcName(c.device, c.name); }()));
    EXPECT_EQ(result, c.result);
    if (c.sent) { EXPECT_TRUE(scripted_->called(c.sent)); }
    if (!c.sent) { EXPECT_TRUE(scripted_->calls.empty()); }
  }
  EXPECT_FALSE(scripted_->called("changeDeviceName N Main recorder")) << "an NVR is not renamed on the device";
}

TEST_F(DeviceSettingPageTest, EachNightVisionOptionSendsItsCommandsInOrderAndARefusalReadsTheCameraAgain) {
  auto cam = camera("C", "Front door");
  cam->support_full_color_night_vision_mode.set(1);
  AppDeviceSettingLogic& logic = makeSettings({cam});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  advance(3s);
  VideoManageLogic& night = logic.videoManage();
  // Keeps just the night-vision commands and the re-reads of the camera, in the order sent, so
  // that unrelated calls do not disturb the comparison.
  const auto sends = [&] {
    std::vector<std::string> sent;
    for (const auto& call : scripted_->calls)
      if (call.rfind("fullColor", 0) == 0 || call.rfind("nightMode", 0) == 0 || call.rfind("getCameraParams", 0) == 0)
        sent.push_back(call);
    return sent;
  };
  // The first command's refusal stops black-and-white at once, but smart mode still sends its
  // second command before the camera is read again. Smart white light sends nightMode alone, so
  // the scripted answer for fullColorNightMode plays no part in its row.
  const struct {
    const char* what;
    NightVisionOption option;
    bool firstAccepted;
    std::vector<std::string> sent;
    NightVisionMode selection;
  } cases[] = {
      {"black-and-white", NightVisionOption::heibai, true, {"fullColorNightMode C", "nightMode C 0"}, NightVisionHeiBai},
      {"black-and-white refused", NightVisionOption::heibai, false, {"fullColorNightMode C", "getCameraParams C"},
       NightVisionHeiBai},
      {"smart refused still switches", NightVisionOption::zhineng, false,
       {"fullColorNightMode C", "nightMode C 0", "getCameraParams C"}, NightVisionZhiNeng},
      {"always on", NightVisionOption::changliang, true, {"fullColorNightMode C", "fullColorChildMode C"},
       NightVisionQuanCai_changliang},
      {"follow light", NightVisionOption::suiguang, true,
       {"fullColorNightMode C", "fullColorChildMode C", "nightMode C 0"}, NightVisionQuanCai_suiguangxian},
      {"smart white light", NightVisionOption::smartWhite, true, {"nightMode C 3"}, NightVisionAuto},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted_->calls.clear();
    scripted_->answers = {{"fullColorNightMode", c.firstAccepted}};
    // Clears the message of the row before, which could otherwise be taken for this row's refusal.
    takeSnack();
    EXPECT_TRUE(runOnClock(night.choose(c.option)));
    EXPECT_EQ(sends(), c.sent);
    if (c.firstAccepted) { EXPECT_EQ(night.selectedNightVisionMode.value(), c.selection); }
    if (!c.firstAccepted) { EXPECT_EQ(takeSnack(), "设置失败"); }
  }
  // Tapping automatic while it is on turns night vision off.
  scripted_->answers.clear();
  // Both the camera's value and the page's selection are set, so that the tap starts from a
  // consistent "automatic is on".
  cam->nightMode.set(true);
  night.selectedNightVisionMode.set(NightVisionAuto);
  EXPECT_TRUE(runOnClock(night.autoClick()));
  EXPECT_EQ(cam->nightMode.value(), false);
  EXPECT_EQ(night.selectedNightVisionMode.value(), NightVisionClose);
}

}  // namespace
}  // namespace pages::device_setting_test

namespace pages::device_setting_test {
namespace {

TEST_F(DeviceSettingPageTest, TheBlackLightSwitchTurnsTheFillLightOverAndARefusalRestoresIt) {
  auto cam = camera("C", "Front door");
  cam->isSupportBlackLightMode.set(true);
  // The click reverses this stored value: 0 becomes 1 although false is passed, and the second
  // click tries to go from 1 to 0.
  cam->blackLightMode.set(0);
  AppDeviceSettingLogic& logic = makeSettings({cam});
  ASSERT_NO_FATAL_FAILURE(select("C"));
  advance(3s);
  VideoManageLogic& night = logic.videoManage();
  takeSnack();
  scripted_->calls.clear();

  EXPECT_TRUE(runOnClock(night.heiguangClick(false)));  // the switch's position is not used
  EXPECT_TRUE(scripted_->called("nightMode C 0"));
  EXPECT_EQ(cam->blackLightMode.value(), 1);
  EXPECT_EQ(cam->nightMode.value(), true);
  // The flag has to be released after the answer, or later clicks would be dropped like the one at
  // the end of this test.
  EXPECT_FALSE(night.isHeiGuangRequesting.value());
  EXPECT_EQ(takeSnack(), "设置成功");

  scripted_->answers = {{"nightMode", false}};
  EXPECT_TRUE(runOnClock(night.heiguangClick(true)));
  // The refusal puts back the light's own field, while nightMode keeps the false that the attempt
  // gave it. The two fields therefore disagree afterwards, and this check pins that down.
  EXPECT_EQ(cam->blackLightMode.value(), 1) << "restored";
  EXPECT_EQ(cam->nightMode.value(), false) << "keeps its new value";
  EXPECT_EQ(takeSnack(), "设置失败");

  // A change while one is sent is ignored.
  night.isHeiGuangRequesting.set(true);
  scripted_->calls.clear();
  EXPECT_TRUE(runOnClock(night.heiguangClick(true)));
  EXPECT_TRUE(scripted_->calls.empty());
}

// The kept settings tab and the information tab switched to English while they show
// (a camera, then an NVR host): no text of either keeps its Chinese, at once.
TEST_F(DeviceSettingPageTest, ALanguageSwitchTurnsEveryRowOfTheKeptTabsAtOnce) {
  const auto previous = shell::AppTranslationService::currentLocale();
  // The locale is shared by the whole process. The guard puts it back even when an ASSERT leaves
  // the test early, so later tests still find their Chinese texts.
  const auto restore = qScopeGuard([&] {
    shell::AppTranslationService::setCurrentLocale(previous);
    shell::retranslateAllWindows();
  });
  // The device and channel names are in Latin letters, so any Chinese found later comes from the
  // page's own texts.
  auto cam = camera("C", "Front door");
  cam->isSupportledLight.set(true);
  auto recorder = nvr("N", "Recorder");
  keepChannels("N", {channel("N", 0, "Yard"), channel("N", 1, "Gate")});
  makeSettings({cam, recorder});
  QWidget* health = page_->lift().tabPage(widgets::DeviceTab::health);
  ASSERT_TRUE(health);
  health->resize(800, 900);
  health->show();
  ASSERT_NO_FATAL_FAILURE(select("C"));
  advance(1s);
  // Without Chinese on both tabs beforehand, the empty results after the switch would prove
  // nothing.
  ASSERT_FALSE(testing::shownHanTexts(settingsView_).empty()) << "Chinese before the switch";
  ASSERT_FALSE(testing::shownHanTexts(health).empty());

  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  shell::retranslateAllWindows();
  // No selection or reload happens in between, so the widgets already on show must have changed
  // their texts themselves.
  advance(100ms);
  EXPECT_EQ(testing::shownHanTexts(settingsView_), std::vector<std::string>{});
  EXPECT_EQ(testing::shownHanTexts(health), std::vector<std::string>{});
  // Rows that first appear after the switch are checked too, since they may be filled on a
  // different path from those already on show.
  ASSERT_NO_FATAL_FAILURE(select("N"));
  advance(1s);
  EXPECT_EQ(testing::shownHanTexts(settingsView_), std::vector<std::string>{}) << "the NVR host's rows";
  EXPECT_EQ(shownRows().back(), "nvrSettings") << "the rows still follow the selection";
}

}  // namespace
}  // namespace pages::device_setting_test
