/*
 * Turns a camera's model and the tab's switches into an ordered list of row kinds, without making
 * a widget. monitorLayout picks a body with chooseBody, writes two flags derived from it back into
 * Facts, then lets a Builder run a fixed sequence of slots, each of which appends the rows whose
 * conditions hold. The order of the slot calls is the order on screen. Values are read once and
 * nothing subscribes, so a later change in the model needs a new call.
 */
#include "pages/app_device_monitor/monitor_layout.h"

#include <array>
#include <utility>

#include "model/pc_utils/device_desktop_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {
namespace monitor_layout {
namespace {

using R = MonitorRow;

// The array size is written by hand: raise it with each new row kind, as a kind left out of the
// table gets an empty object name.
constexpr std::array<std::pair<R, const char*>, 29> kNames{{
    {R::motionCell, "MotionCell"},
    {R::alarmType, "AlarmType"},
    {R::detectionRange, "DetectionRange"},
    {R::frequencyDetection, "FrequencyDetection"},
    {R::wanderDetection, "WanderDetection"},
    {R::motionInterval, "MotionInterval"},
    {R::levelSport, "LevelSport"},
    {R::levelMode, "LevelMode"},
    {R::humanoidDetection, "HumanoidDetection"},
    {R::zoomTrack, "ZoomTrack"},
    {R::humanFram, "HumanFram"},
    {R::humanTrack, "HumanTrack"},
    {R::videoEnable, "VideoEnable"},
    {R::cloudSwitch, "CloudSwitch"},
    {R::videoTime, "VideoTime"},
    {R::humanoidSensitivity, "HumanoidSensitivity"},
    {R::motionSensitivity, "MotionSensitivity"},
    {R::humanSensitivity, "HumanSensitivity"},
    {R::cryDetection, "CryDetection"},
    {R::noiseDetection, "NoiseDetection"},
    {R::vehicleDetection, "VehicleDetection"},
    {R::sirenWidget, "SirenWidget"},
    {R::whiteEnable, "WhiteEnable"},
    {R::redBlue, "RedBlue"},
    {R::regionalCell, "RegionalCell"},
    {R::humanPlan, "HumanPlan"},
    {R::motionPlan, "MotionPlan"},
    {R::gap, "monitorGap"},
    {R::thinGap, "monitorThinGap"},
}};

// What the slots read, taken once per build.
struct Facts {
  // Borrowed references: monitorLayout keeps the device alive while they are in use.
  const AppDeviceMonitorState& tab;
  const model::DeviceDesktop& desktop;
  const model::DeviceModel& m;
  bool listA = false;  // the full list A or the short list A3
  // True for the bodies A3 and B2. Like listA it is only meaningful once the body has been chosen.
  bool shortList = false;

  bool pixelShift() const { return m.support_pixel_shift.value() == std::optional<std::string>("1") && m.pixel.value() == 300; }
  // Pixel-shift cameras count as 0 here and in humanoidFrame, which drops their tracking and
  // framing rows whatever the model reports.
  int64_t humanDetect() const { return pixelShift() ? 0 : m.supportHumanDetect.value(); }
  int64_t humanoidFrame() const { return pixelShift() ? 0 : m.supportHumanoidFrame.value(); }
  bool battery() const { return m.isSupportLowPower.value() == true; }
  bool nvrChannel() const { return m.id.find('_') != std::string::npos; }
  // Only the string "0" hides the plans; an unset value still shows them.
  bool plansShown() const { return m.smartdetecttime.value() != std::optional<std::string>("0"); }
};

class Builder {
 public:
  explicit Builder(const Facts& facts) : f_(facts), m_(facts.m), tab_(facts.tab) {}
  std::vector<R> rows;

  // Returns void so that a slot can write "return add(...)" to append a row and leave in one
  // statement.
  void add(R row, bool when = true) {
    if (when) rows.push_back(row);
  }

  void range() { add(R::detectionRange, m_.supportPirDistanceAdjust.value() == 1 && (f_.listA || tab_.sys_setting_monitor_distance.value())); }

  // Takes the first case that fits. With supportSleepCheckInterval 1 and supportLingerCheck 1 a
  // new BK camera gets the frequency and wander rows; with supportLingerCheck 0 it gets
  // motionInterval instead.
  void interval() {
    const bool sleepCheck = m_.supportSleepCheckInterval.value() == 1;
    const bool p = sleepCheck || m_.triggerInterval.value().has_value();
    const bool l = m_.supportLingerCheck.value() == 1;
    const bool listA = f_.listA;
    const bool frequency = listA || tab_.sys_setting_monitor_frequency.value();
    const bool wandering = listA || tab_.sys_setting_monitor_wandering.value();
    // Leaves here even when both switches are off, so such a camera never reaches the battery rows
    // below.
    if (p && l) {
      add(R::frequencyDetection, frequency);
      add(R::wanderDetection, wandering);
      return;
    }
    // A case whose switch is off does not end the search: the later cases, down to the battery
    // rows, are still tried.
    if (sleepCheck && m_.isNewBKDevice() && frequency) return add(R::motionInterval);
    if (p && frequency) return add(R::frequencyDetection);
    if (l && wandering) return add(R::wanderDetection);
    if (!f_.battery()) return;
    const bool levelMode = m_.modelType.value() == std::optional<std::string>("ZLM7") || m_.haveDoorBell.value().has_value();
    if (levelMode) return add(R::levelMode);
    add(R::levelSport, frequency);
  }

  void humanDetection() {
    add(R::humanoidDetection, m_.supportPeopleDetection.value() > 0 && !m_.isBK.value() &&
                                  (f_.listA || tab_.sys_setting_monitor_humanoid.value()));
  }
  void zoom() { add(R::zoomTrack, m_.supportHumanoidZoom.value() == 1); }
  // Detection values 1 and 2 exclude framing here, while framingLoose, used by the short bodies,
  // ignores them.
  void framingStrict() {
    const int64_t people = m_.supportPeopleDetection.value();
    add(R::humanFram, f_.humanoidFrame() == 1 && people != 1 && people != 2 && tab_.sys_setting_pinpoint.value());
  }
  void framingLoose() { add(R::humanFram, f_.humanoidFrame() == 1 && tab_.sys_setting_pinpoint.value()); }
  void tracking() { add(R::humanTrack, f_.humanDetect() == 1 && tab_.sys_setting_track.value()); }
  void frequency() { add(R::frequencyDetection, m_.triggerInterval.value().has_value()); }

  void cloud() {
    if (!tab_.sys_setting_monitor_cloudVideo.value()) return;
    if (f_.listA && f_.nvrChannel()) return;
    // The short bodies pass this test on an NVR; for A3 the last line of the slot still keeps the
    // cloud switch out.
    if (!f_.shortList && f_.desktop.isNvr) return;
    // Returns in either case, so with alarmType 0 body A3 gets no cloud row at all.
    if (m_.alarmType.value() == 0) return add(R::videoEnable, !f_.shortList);
    if (!f_.listA) return;
    const auto& info = m_.cloudInfo.value();
    if (m_.is4GDataFlowBind.value()) return;
    if (info && (info->isAovCloud == true || info->isUniteCloud == true)) return;
    add(R::cloudSwitch, !f_.desktop.isNvr);
  }

  // The gap and the row share one condition, so no stray gap is left. An unset time and -1 both
  // hide them.
  void recordLength(bool needsFlag) {
    const std::optional<int64_t> time = m_.alarmTime.value();
    if (m_.alarmVideoType.value() == true && time && *time != -1 && !m_.isBK.value() &&
        (!needsFlag || tab_.sys_setting_monitor_videoTime.value())) {
      add(R::thinGap);
      add(R::videoTime);
    }
  }

  // Runs for body A1 only, where chooseBody has found the kind set and not 0; a kind such as 2
  // therefore ends at humanSensitivity.
  void sensitivityA() {
    if (f_.battery()) return;
    const std::optional<int64_t> kind = m_.motionPushEnable.value();
    if (kind == 5) return add(R::humanoidSensitivity);
    if (kind == 1 || kind == 6) return add(R::motionSensitivity);
    add(R::humanSensitivity);
  }
  void sensitivityB() { add(R::humanSensitivity, !f_.battery()); }

  void babyCare() {
    add(R::cryDetection, m_.isSupportBabyCare.value());
    add(R::noiseDetection, m_.isSupportBabyCare.value());
  }
  void vehicle() {
    if (!tab_.isSupportVehicleDetection.value()) return;
    add(R::gap);
    add(R::vehicleDetection);
  }
  void lights() {
    if (tab_.sys_setting_monitor_devalarmsound.value() && m_.haveSiren.value() && m_.supportVoiceTypedef.value() != 1) {
      add(R::thinGap);
      add(R::sirenWidget, tab_.sys_setting_monitor_sire.value());
    }
    if (tab_.sys_setting_monitor_whiteLight.value() && m_.haveWhiteLight.value()) {
      add(R::thinGap);
      add(R::whiteEnable);
    }
    if (tab_.sys_setting_monitor_redBlue.value() && m_.haveRedBlueLight.value()) {
      add(R::thinGap);
      add(R::redBlue);
    }
  }
  void region() {
    const int64_t area = m_.supportMotionArea.value();
    // Area 1 shows the row for every detection kind, area 2 only for kind 5.
    add(R::regionalCell, tab_.sys_setting_monitor_alarmZoom.value() &&
                             (area == 1 || (area == 2 && m_.motionPushEnable.value() == 5)));
  }
  void plans() {
    if (m_.supportPeopleDetection.value() == 1 && f_.plansShown()) {
      add(R::thinGap);
      add(R::humanPlan, tab_.sys_setting_monitor_alarmTime.value());
    }
    if (m_.alarmType.value() == 1 && f_.plansShown()) {
      add(R::thinGap);
      add(R::motionPlan, tab_.sys_setting_monitor_alarmTime.value());
    }
  }

 private:
  const Facts& f_;
  const model::DeviceModel& m_;
  const AppDeviceMonitorState& tab_;
};

// The tests run from narrow to wide. With AI, kind 2 and the distance switch on give A1; with that
// switch off the same camera gets A2 on battery and A3 otherwise.
MonitorCase chooseBody(const Facts& f) {
  const model::DeviceModel& m = f.m;
  const std::optional<int64_t> kind = m.motionPushEnable.value();
  if (m.supportAI.value() == 1) {
    // Must come before the A1 test, which kind 5 would also pass.
    if (f.pixelShift() && kind == 5) return MonitorCase::A0;
    if (kind && *kind != 0 && f.tab.sys_setting_monitor_distance.value()) return MonitorCase::A1;
    if (f.battery()) return MonitorCase::A2;
    return MonitorCase::A3;
  }
  // An unset level counts as armed.
  const bool alarmOn = m.alarmType.value() == 1 ? m.alarmStatus.value() == true : m.alarmLevel.value() != 0;
  // For alarmType 1 an unset status compares unequal to true and gives B2.
  return alarmOn ? MonitorCase::B1 : MonitorCase::B2;
}

}  // namespace
}  // namespace monitor_layout

using namespace monitor_layout;

const char* objectNameOf(MonitorRow row) {
  for (const auto& [known, name] : kNames)
    if (known == row) return name;
  // Kinds missing from the table end here, so callers get an empty string and not null.
  return "";
}

MonitorLayout monitorLayout(const AppDeviceMonitorState& state, const model::DeviceDesktop& desktop) {
  MonitorLayout layout;
  // Held until the function returns, because Facts and Builder only refer to the device.
  const std::shared_ptr<model::DeviceModel> device = desktop.device();
  if (!device) return layout;
  Facts facts{state, desktop, *device};
  layout.body = chooseBody(facts);
  // Both flags have to be set before the first slot runs, since the slots read them through Facts.
  facts.listA = layout.body == MonitorCase::A1 || layout.body == MonitorCase::A3;
  facts.shortList = layout.body == MonitorCase::A3 || layout.body == MonitorCase::B2;
  Builder b(facts);
  // Added ahead of the switch, so A0 and A2 consist of this row alone, or of nothing when its
  // switch is off.
  if (state.sys_setting_monitor_alarmSwith.value()) b.add(device->supportAI.value() == 1 ? R::motionCell : R::alarmType);
  switch (layout.body) {
    case MonitorCase::A0:
    case MonitorCase::A2: break;
    case MonitorCase::A1:
    case MonitorCase::B1: {
      const bool a = layout.body == MonitorCase::A1;
      b.range();
      b.interval();
      b.humanDetection();
      b.zoom();
      b.framingStrict();
      b.tracking();
      b.cloud();
      // B1 also asks for the account's videoTime switch; A1 does not.
      b.recordLength(!a);
      if (a) b.sensitivityA(); else b.sensitivityB();
      b.babyCare();
      b.vehicle();
      b.add(R::gap);
      b.lights();
      if (a) b.add(R::gap);
      b.region();
      b.plans();
      break;
    }
    case MonitorCase::A3:
    case MonitorCase::B2:
      // Unlike interval, this looks at triggerInterval alone and asks no account switch.
      b.frequency();
      b.zoom();
      b.framingLoose();
      b.tracking();
      if (layout.body == MonitorCase::A3) b.cloud();
      b.babyCare();
      break;
  }
  layout.rows = std::move(b.rows);
  return layout;
}

}  // namespace pages
