#include "pages/app_device_working_mode/working_mode_layout.h"

#include <string>

#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {
namespace working_mode_layout {
namespace {

using E = WorkingModeEntry;

constexpr const char* kPlanlessFirmware = "63.27.405";
constexpr int64_t kEcoCardBit = 0x01;
constexpr int64_t kContinuousBit = 0x02;
constexpr int64_t kDeepBit = 0x04;
constexpr int64_t kSmartBit = 0x08;

bool startsWith(const std::optional<std::string>& text, const std::string& prefix) {
  return text && text->rfind(prefix, 0) == 0;
}

bool isNvr(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

}  // namespace
}  // namespace working_mode_layout

using namespace working_mode_layout;

const char* objectNameOf(WorkingModeEntry entry) {
  switch (entry) {
    case E::adaptiveCard: return "adaptiveModeCard";
    case E::aovCard: return "AllDayCell";
    case E::ecoCard: return "SleepCell";
    case E::constantCard: return "SleepSmartCell";
    case E::sleepCard: return "SleepModeV2Widget";
    case E::continuousCell: return "SleepContinuCell";
    case E::deepCell: return "SleepDeepCell";
    case E::planCard: return "ModePlanCell";
    case E::featureTitle: return "featurePowerTitle";
    case E::humanCell: return "HumanCell";
    case E::frequencyCell: return "FrequencyCell";
    case E::motionCell: return "MotionCell";
    case E::stayCell: return "StayCell";
    case E::videoCell: return "VideoCell";
    case E::peopleCell: return "PeopleCell";
    case E::autoCell: return "AutoCell";
  }
  return "";
}

bool legacyPlanCardShown(const model::DeviceModel& device) {
  const bool aov = device.aovModeEnable.value().has_value();
  if (!aov && device.supportWorkModePlan.value() != 1) return false;
  if (aov && device.supportAovModePlan.value() == 0) return false;
  return !startsWith(device.currentSystemVer.value(), kPlanlessFirmware);
}

std::vector<WorkingModeEntry> modeSection(const AppDeviceWorkingModeState& state, const model::DeviceModel& device) {
  if (device.supportLowAutoMode.value() && isNvr(device)) return {E::adaptiveCard};
  const bool v2 = state.supportWorkModeV2.value();
  if (!state.sys_setting_power_mode.value() && !v2) return {};
  std::vector<E> entries;
  const auto add = [&entries](bool shown, E entry) {
    if (shown) entries.push_back(entry);
  };
  const bool aov = device.aovModeEnable.value().has_value();
  if (v2) {
    add(state.aovModeV2.value(), E::aovCard);
    add(state.ecoModeV2.value(), E::ecoCard);
    add(state.continuousPowerModeV2.value(), E::constantCard);
    add(state.continuousPowerModeV2.value(), E::sleepCard);
    add(device.supportWorkModePlanV2.value() == 1, E::planCard);
    return entries;
  }
  const bool plan = legacyPlanCardShown(device);
  if (const auto bits = device.supportNewLowPower.value()) {
    add(*bits & kEcoCardBit, E::ecoCard);
    add(aov, E::aovCard);
    add(*bits & kSmartBit, E::constantCard);
    add(*bits & kContinuousBit, E::continuousCell);
    add(*bits & kDeepBit, E::deepCell);
    add(plan, E::planCard);
    return entries;
  }
  const auto lowPower = device.supportLowPower.value();
  add(true, E::ecoCard);
  add(aov, E::aovCard);
  add(device.supportSmartElectricitySleep.value() == 1, E::constantCard);
  add(lowPower != 7 && lowPower != 8, E::continuousCell);
  add(device.isSupportDeepLowPower.value().value_or(false), E::deepCell);
  add(plan, E::planCard);
  return entries;
}

std::vector<WorkingModeEntry> featureSection(const AppDeviceWorkingModeState& state,
                                             const model::DeviceModel& device) {
  if (device.lowMode.value() == model::LowMode::veryLow) return {};
  std::vector<E> entries{E::featureTitle};
  const auto add = [&entries](bool shown, E entry) {
    if (shown) entries.push_back(entry);
  };
  const bool lowPower = device.isSupportLowPower.value().value_or(false);
  if (device.id.rfind("YX", 0) == 0) {
    add(lowPower, E::autoCell);
    return entries;
  }
  add(state.sys_setting_motion_detection.value(), E::humanCell);
  const bool frequency = state.sys_setting_detection_frequency.value();
  if (device.alarmLevel.value().value_or(0) != 0) {
    const bool q = device.supportSleepCheckInterval.value() == 1 || device.triggerInterval.value().has_value();
    if (q && frequency) {
      add(true, E::frequencyCell);
    } else if (device.modelType.value() == std::optional<std::string>("ZLM7")) {
      add(true, E::stayCell);
    } else {
      add(frequency, E::motionCell);
    }
  }
  const auto time = device.alarmTime.value();
  if (device.alarmVideoType.value().value_or(false) && time && *time != -1)
    add(state.sys_setting_recording_length.value(), E::videoCell);
  if (device.supportPeopleDetection.value() >= 1) add(state.sys_setting_human.value(), E::peopleCell);
  if (state.sys_setting_awaken.value()) add(lowPower, E::autoCell);
  return entries;
}

}  // namespace pages
