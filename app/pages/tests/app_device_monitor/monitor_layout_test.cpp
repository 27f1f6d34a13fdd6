// The detection and alarm tab's layout for each kind of camera: the body chosen and the
// rows shown in order (by object name), with the account's row switches and without.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/pc_utils/device_desktop_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"
#include "pages/app_device_monitor/monitor_layout.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::monitor_layout_test {
namespace {

using M = model::DeviceModel;

// One row of the table: set changes a freshly built device, tab state and desktop, then body and
// rows are what monitorLayout must return. The name is more than a label, because the test derives
// the device id from it.
struct Case {
  const char* name;
  std::function<void(M&, AppDeviceMonitorState&, model::DeviceDesktop&)> set;
  MonitorCase body;
  std::vector<std::string> rows;
};

// Keeps order and repeats, so comparing the result with a case's rows also pins where each gap
// sits and how often it occurs.
std::vector<std::string> namesOf(const MonitorLayout& layout) {
  std::vector<std::string> names;
  for (MonitorRow row : layout.rows) names.emplace_back(objectNameOf(row));
  return names;
}

// An AI camera with motion detection on and most capabilities, or a PIR battery camera.
void aiMotionCamera(M& m) {
  m.supportAI.set(1);
  // The value the list A cases vary: 1 gives the full list with MotionSensitivity, 5 swaps in
  // HumanoidSensitivity, 0 drops to the short list A3.
  m.motionPushEnable.set(1);
  // With 1 the cloud slot holds CloudSwitch; cases that set 0 expect VideoEnable there in A1 and
  // nothing in A3.
  m.alarmType.set(1);
  m.supportPirDistanceAdjust.set(1);
  m.triggerInterval.set(300);
  m.supportPeopleDetection.set(3);
  m.supportHumanDetect.set(1);
  m.supportHumanoidFrame.set(1);
  m.alarmVideoType.set(true);
  m.alarmTime.set(15);
  m.haveSiren.set(true);
  m.haveWhiteLight.set(true);
  m.supportMotionArea.set(2);
}

// Leaves the siren, white light and trigger interval unset, so the list B cases built on it show
// those rows only if they set them themselves.
void pirCamera(M& m) {
  m.supportAI.set(0);
  m.alarmType.set(0);
  m.isSupportLowPower.set(true);
  // For this kind of camera the level decides the body: 2 gives B1, 0 gives B2, and an unset level
  // still gives B1.
  m.alarmLevel.set(2);
  m.supportPirDistanceAdjust.set(1);
  m.supportPeopleDetection.set(1);
  m.alarmVideoType.set(true);
  m.alarmTime.set(10);
}

// Built once, on the first call. The lambdas capture nothing and run later, each on its own
// device, so no case depends on another or on the table's order.
const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"AI motion camera: full list A",
       [](M& m, auto&, auto&) { aiMotionCamera(m); },
       MonitorCase::A1,
       {"MotionCell", "DetectionRange", "FrequencyDetection", "HumanoidDetection", "HumanFram", "HumanTrack", "CloudSwitch",
        "monitorThinGap", "VideoTime", "MotionSensitivity", "monitorGap", "monitorThinGap", "SirenWidget", "monitorThinGap",
        "WhiteEnable", "monitorGap", "monitorThinGap", "MotionPlan"}},
      {"human detection: region shows for area 2, humanoid sensitivity",
       [](M& m, auto&, auto&) {
         // The helper has to run first, since it would overwrite the values changed below.
         aiMotionCamera(m);
         m.motionPushEnable.set(5);
         // Without siren and white light their rows vanish along with the thin gaps before them,
         // but both monitorGap entries stay, which is why two stand side by side in the expected
         // list.
         m.haveSiren.set(false);
         m.haveWhiteLight.set(false);
         m.alarmVideoType.set(false);
       },
       MonitorCase::A1,
       {"MotionCell", "DetectionRange", "FrequencyDetection", "HumanoidDetection", "HumanFram", "HumanTrack", "CloudSwitch",
        "HumanoidSensitivity", "monitorGap", "monitorGap", "RegionalCell", "monitorThinGap", "MotionPlan"}},
      {"alarm kind off: short list A3",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         m.motionPushEnable.set(0);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "HumanFram", "HumanTrack", "CloudSwitch"}},
      {"alarm kind unread on a battery camera: no body",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         // Unset is not the same as 0: on a low power camera it gives A2 with MotionCell alone,
         // while 0 in the case above gives A3.
         m.motionPushEnable.set(std::nullopt);
         m.isSupportLowPower.set(true);
       },
       MonitorCase::A2, {"MotionCell"}},
      {"distance switched off by the account: never the full list",
       [](M& m, AppDeviceMonitorState& tab, auto&) {
         aiMotionCamera(m);
         // motionPushEnable is still 1 here, so this switch alone moves the body from A1 to A3. In
         // list B the same switch leaves the body at B1.
         tab.sys_setting_monitor_distance.set(false);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "HumanFram", "HumanTrack", "CloudSwitch"}},
      {"pixel-shift camera in human detection: nothing",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         m.motionPushEnable.set(5);
         // These two values give A0 together with motionPushEnable 5; the next case keeps them,
         // sets 0 and gets A3 without HumanFram and HumanTrack.
         m.support_pixel_shift.set("1");
         m.pixel.set(300);
       },
       MonitorCase::A0, {"MotionCell"}},
      {"pixel-shift camera otherwise: no framing or tracking",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         m.motionPushEnable.set(0);
         m.support_pixel_shift.set("1");
         m.pixel.set(300);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "CloudSwitch"}},
      {"PIR camera in list A: alarm video in the cloud slot",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         // Besides filling the cloud slot with VideoEnable, this removes MotionPlan and its thin
         // gap, so the list ends on a monitorGap.
         m.alarmType.set(0);
       },
       MonitorCase::A1,
       {"MotionCell", "DetectionRange", "FrequencyDetection", "HumanoidDetection", "HumanFram", "HumanTrack", "VideoEnable",
        "monitorThinGap", "VideoTime", "MotionSensitivity", "monitorGap", "monitorThinGap", "SirenWidget", "monitorThinGap",
        "WhiteEnable", "monitorGap"}},
      {"PIR camera in A3: no cloud row",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         m.alarmType.set(0);
         m.motionPushEnable.set(0);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "HumanFram", "HumanTrack"}},
      {"NVR channel: no cloud row",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         // The same settings as the "alarm kind off" case, which does expect CloudSwitch. Only the
         // id NVR1_2, chosen by the test from this case's name, makes the difference, so renaming
         // the case would break it.
         m.motionPushEnable.set(0);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "HumanFram", "HumanTrack"}},
      {"AOV cloud service: no cloud switch",
       [](M& m, auto&, auto&) {
         aiMotionCamera(m);
         m.motionPushEnable.set(0);
         auto info = std::make_shared<model::CloudInfoModel>("CAM1");
         // The only difference from the A3 list with CloudSwitch is this cloud record.
         info->isAovCloud = true;
         m.cloudInfo.set(info);
       },
       MonitorCase::A3, {"MotionCell", "FrequencyDetection", "HumanFram", "HumanTrack"}},
      {"PIR battery camera armed: full list B",
       [](M& m, auto&, auto&) { pirCamera(m); },
       MonitorCase::B1,
       {"AlarmType", "DetectionRange", "LevelSport", "HumanoidDetection", "VideoEnable", "monitorThinGap", "VideoTime",
        "monitorGap", "monitorThinGap", "HumanPlan"}},
      {"list B needs the account's switches: record length, distance, humanoid, frequency, the siren row",
       [](M& m, AppDeviceMonitorState& tab, auto&) {
         pirCamera(m);
         // pirCamera sets no siren, so without this line the missing SirenWidget would prove
         // nothing about the account's switch.
         m.haveSiren.set(true);
         tab.sys_setting_monitor_videoTime.set(false);
         tab.sys_setting_monitor_distance.set(false);
         tab.sys_setting_monitor_humanoid.set(false);
         tab.sys_setting_monitor_frequency.set(false);
         tab.sys_setting_monitor_sire.set(false);
         tab.sys_setting_monitor_alarmTime.set(false);
         tab.sys_setting_monitor_alarmSwith.set(false);
       },
       MonitorCase::B1, {"VideoEnable", "monitorGap", "monitorThinGap", "monitorThinGap"}},
      {"doorbell model: linger judgement in place of the frequency",
       [](M& m, AppDeviceMonitorState& tab, auto&) {
         pirCamera(m);
         // LevelMode takes the place of LevelSport and appears although the frequency switch is
         // turned off below.
         m.modelType.set("ZLM7");
         tab.sys_setting_monitor_frequency.set(false);
       },
       MonitorCase::B1,
       {"AlarmType", "DetectionRange", "LevelMode", "HumanoidDetection", "VideoEnable", "monitorThinGap", "VideoTime",
        "monitorGap", "monitorThinGap", "HumanPlan"}},
      {"PIR camera off: short list B2",
       [](M& m, auto&, auto&) {
         pirCamera(m);
         m.alarmLevel.set(0);
       },
       MonitorCase::B2, {"AlarmType"}},
      {"unset PIR level counts as armed; plan rows hidden by smartdetecttime 0",
       [](M& m, auto&, auto&) {
         pirCamera(m);
         m.alarmLevel.set(std::nullopt);
         // Compared as text, "0" removes HumanPlan together with its thin gap, leaving monitorGap
         // as the last row.
         m.smartdetecttime.set("0");
       },
       MonitorCase::B1,
       {"AlarmType", "DetectionRange", "LevelSport", "HumanoidDetection", "VideoEnable", "monitorThinGap", "VideoTime",
        "monitorGap"}},
      {"motion camera armed by its switch, trigger interval and loitering: both interval rows",
       [](M& m, auto&, auto&) {
         // Starts from a blank device instead of a helper, so supportAI is unset and the result is
         // list B. With alarmType 1, alarmStatus does the arming, and the plan row is MotionPlan
         // rather than HumanPlan.
         m.alarmType.set(1);
         m.alarmStatus.set(true);
         m.triggerInterval.set(60);
         m.supportLingerCheck.set(1);
         m.isSupportBabyCare.set(true);
       },
       MonitorCase::B1,
       {"AlarmType", "FrequencyDetection", "WanderDetection", "HumanSensitivity", "CryDetection", "NoiseDetection",
        "monitorGap", "monitorThinGap", "MotionPlan"}},
  };
  return all;
}

// Supplies the selection state that the tab state is constructed from, without a real top bar.
class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

// Everything is rebuilt for each case, so no setting leaks into the next one. The checks are
// EXPECT, so a mismatch is reported with the case's name and the loop goes on.
TEST(MonitorLayoutTest, EachKindOfCameraGetsItsBodyAndRows) {
  for (const Case& c : cases()) {
    const std::string id = std::string(c.name).find("NVR channel") != std::string::npos ? "NVR1_2" : "CAM1";
    auto info = std::make_shared<model::DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, id);
    auto device = std::make_shared<M>(id, info);
    auto desktop = std::make_shared<model::DeviceDesktop>(device);
    ManageStateHolder manage;
    manage.state.deviceModel.set(desktop);
    AppDeviceMonitorState tab(manage.state);
    // Runs after the device is selected and the tab state exists, and before the layout is
    // computed, so the layout sees the case's changes.
    c.set(*device, tab, *desktop);
    const MonitorLayout layout = monitorLayout(tab, *desktop);
    EXPECT_EQ(layout.body, c.body) << c.name;
    EXPECT_EQ(namesOf(layout), c.rows) << c.name;
  }
}

// The NVR host itself never shows a cloud row in the full lists.
TEST(MonitorLayoutTest, AnNvrShowsNoCloudRowInTheFullList) {
  auto info = std::make_shared<model::DeviceInfo>("NVR1", "pw", "NVR", "C1", QDateTime(), std::nullopt, "", 0, "NVR1", false, "NVR1");
  auto device = std::make_shared<M>("NVR1", info);
  aiMotionCamera(*device);
  auto desktop = std::make_shared<model::DeviceDesktop>(device);
  // The same camera settings give a CloudSwitch row in the first table case; here the device is
  // flagged as the NVR itself.
  desktop->isNvr = true;
  ManageStateHolder manage;
  AppDeviceMonitorState tab(manage.state);
  const auto names = namesOf(monitorLayout(tab, *desktop));
  EXPECT_EQ(std::count(names.begin(), names.end(), "CloudSwitch"), 0);
  // The cloud slot can hold either row depending on alarmType, so both names are checked.
  EXPECT_EQ(std::count(names.begin(), names.end(), "VideoEnable"), 0);
}

}  // namespace
}  // namespace pages::monitor_layout_test
