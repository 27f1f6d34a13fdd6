// DeviceSettingProvider: power and working modes of battery cameras and the detection
// intervals.
#include "device/reply_map.h"
#include "device/commands/control/power_command.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_power {

using device::CheckIntervalCommand;
using device::ContinuePowerSwitchCommand;
using device::PowerCommand;
using device::PowerMode;
using device::WorkModeV2Command;

// Gives no value for a number outside the three known modes, which lets copyPowerMode keep the
// model's earlier mode instead of publishing a wrong one.
std::optional<LowMode> lowModeOf(PowerMode mode) {
  switch (mode) {
    case PowerMode::none: return LowMode::none;
    case PowerMode::low: return LowMode::low;
    case PowerMode::veryLow: return LowMode::veryLow;
  }
  return std::nullopt;
}

// An empty optional equals neither low nor veryLow, so a mode that was never read is sent as none.
// The mapping loses smart: if the device later reports the none it was sent, lowModeOf turns that
// into LowMode::none.
PowerMode powerModeOf(std::optional<LowMode> mode) {
  if (mode == LowMode::low) return PowerMode::low;
  if (mode == LowMode::veryLow) return PowerMode::veryLow;
  return PowerMode::none;  // none and smart
}

// Copies just the fields the reply contains; an absent one leaves the model's value alone.
void copyPowerMode(PowerCommand& power, DeviceModel& model) {
  if (power.powerMode)
    if (auto mode = lowModeOf(*power.powerMode)) model.lowMode.set(*mode);
  if (power.chargingNoSleep) model.chargingNoSleep.set(*power.chargingNoSleep);
  // The presence of the field marks AOV as supported, not its value: a reply with AOVModeEnable
  // false sets aovModeEnable to false and isSupportAov to true. Nothing here sets the support flag
  // back to false.
  if (power.AOVModeEnable) {
    model.aovModeEnable.set(*power.AOVModeEnable);
    model.isSupportAov.set(true);
    (void)settings::deviceStore().setSupportAov(model.id, true);
  }
}

// Publishes the working mode and its thresholds, but only for a device that reports a support
// value of at least 1.
void copySupportMode(WorkModeV2Command& work, DeviceModel& model) {
  model.supportWorkModeV2 = work.supportMode;
  (void)settings::deviceStore().setSupportWorkModeV2Value(model.id, work.supportMode);
  // An absent value and 0 both end as -1 on the model, while 1 passes. The store has already taken
  // the raw reply at this point, so the two can differ: for 0 the store call gets 0 and the model
  // holds -1. The thresholds and the current mode keep what they had before.
  if (!work.supportMode || *work.supportMode < 1) {
    model.supportWorkModeV2 = -1;
    return;
  }
  model.aovToSleepBattery.set(work.aovToSleepBattery);
  model.longModeThreshold.set(work.longModeThreshold);
  model.longToSleepBattery.set(work.longToSleepBattery);
  model.ecoToSleepBattery.set(work.ecoToSleepBattery);
  model.smartModeThreshold.set(work.smartModeThreshold);
  model.supportWorkModePlanV2.set(work.supportWorkModePlan);
  // The same field is the input of do_controlWorkMode, so a read replaces a choice that was put
  // there and not yet sent.
  model.currWorkModeV2.set(work.currWorkMode);
  (void)settings::deviceStore().setCurrWorkModeV2Value(model.id, work.currWorkMode);
}

// Shared by both interval readers. The current interval is overwritten by each reply, unlike the
// three presets below it.
void copyTriggerLevels(CheckIntervalCommand& check, DeviceModel& model) {
  model.triggerInterval.set(check.triggerInterval);
  // A preset the reply leaves out keeps what an earlier read gave (or stays absent).
  if (check.triggerIntervalHigh) model.triggerIntervalHigh = check.triggerIntervalHigh;
  if (check.triggerIntervalMiddle) model.triggerIntervalMiddle = check.triggerIntervalMiddle;
  if (check.triggerIntervalLow) model.triggerIntervalLow = check.triggerIntervalLow;
}

// A switch missing from the reply counts as off, while the durations are handed over as the reply
// gave them, with no default.
void copyCheckInterval(CheckIntervalCommand& check, DeviceModel& model) {
  model.sleepCheckIntervalSwitch.set(check.sleepCheckIntervalSwitch.value_or(false));
  model.lingerCheckIntervalSwitch.set(check.lingerCheckIntervalSwitch.value_or(false));
  model.sleepCheckDuration.set(check.sleepCheckIntervalDuration);
  model.lingerCheckDuration.set(check.lingerCheckIntervalDuration);
  copyTriggerLevels(check, model);
}

// Fills the trigger levels like the older read, then the slider's limits, and leaves the sleep and
// linger settings untouched.
void copyCheckIntervalV3(CheckIntervalCommand& check, DeviceModel& model) {
  copyTriggerLevels(check, model);
  model.supportSliderAdjustment.set(check.supportSliderAdjustment);
  // The defaults replace only an absent value: a reply with neither field gives a spacing of 30
  // and a maximum of 600, but a reported 0 stays 0.
  model.sliderSpacing.set(check.sliderSpacing.value_or(30));
  model.triggerIntervalMax.set(check.triggerIntervalMax.value_or(600));
}

}  // namespace settings_power

using namespace settings_power;
using settings::callFamily;

// The first callable issues the request on the session's PowerCommand object, and the copier then
// takes the decoded fields from that same object. The other getters in this file follow the same
// shape.
QCoro::Task<bool> DeviceSettingProvider::do_getLowPowerMode(ModelPtr model) {
  co_return co_await callFamily<PowerCommand>(
      model, [](PowerCommand& power) { return power.getPowerMode(); }, copyPowerMode);
}

// The mode comes from the model and just the AOV switch from the argument, so the caller must put
// the wanted lowMode on the model first. No copier is passed, so this method itself changes
// nothing on the model.
QCoro::Task<bool> DeviceSettingProvider::do_controlLowPowerMode(ModelPtr model, int64_t aov) {
  // Read before the request is built, so a change of lowMode while the command is under way does
  // not alter what is sent.
  const PowerMode mode = powerModeOf(model->lowMode.value());
  const int aovSwitch = static_cast<int>(aov);
  co_return co_await callFamily<PowerCommand>(
      model, [mode, aovSwitch](PowerCommand& power) { return power.controlPower(mode, aovSwitch); });
}

QCoro::Task<bool> DeviceSettingProvider::do_getSupportMode(ModelPtr model) {
  co_return co_await callFamily<WorkModeV2Command>(
      model, [](WorkModeV2Command& work) { return work.getSupportMode(); }, copySupportMode);
}

// Sends the mode found in currWorkModeV2, which therefore has to be set before the call.
QCoro::Task<bool> DeviceSettingProvider::do_controlWorkMode(ModelPtr model) {
  const std::optional<int64_t> mode = model->currWorkModeV2.value();
  // Only a missing mode stops the command; 0 is a value like the others and is sent.
  if (!mode) co_return false;
  const int workMode = static_cast<int>(*mode);
  co_return co_await callFamily<WorkModeV2Command>(
      model, [workMode](WorkModeV2Command& work) { return work.controlWorkMode(workMode); });
}

// A reply without a duration publishes 5, so the page has a number to show even then.
QCoro::Task<bool> DeviceSettingProvider::do_getAOVModeDuration(ModelPtr model) {
  co_return co_await callFamily<PowerCommand>(
      model, [](PowerCommand& power) { return power.getAOVModeDuration(); },
      [](PowerCommand& power, DeviceModel& m) { m.aovDuration.set(power.aov_duration.value_or(5)); });
}

// The setter publishes the value it was given and ignores the command object in its copier; the
// number on the model is the requested one, not one read back.
QCoro::Task<bool> DeviceSettingProvider::do_setAOVModeDuration(ModelPtr model, int64_t value) {
  co_return co_await callFamily<PowerCommand>(
      model, [value](PowerCommand& power) { return power.setAOVModeDuration(static_cast<int>(value)); },
      [value](PowerCommand&, DeviceModel& m) { m.aovDuration.set(value); });
}

// Uses the same fallback of 5 as the AOV duration, but keeps its result in a field of its own.
QCoro::Task<bool> DeviceSettingProvider::do_getOutPlanWakeInterval(ModelPtr model) {
  co_return co_await callFamily<PowerCommand>(
      model, [](PowerCommand& power) { return power.getOutPlanWakeInterval(); },
      [](PowerCommand& power, DeviceModel& m) { m.outPlanWakeInterval.set(power.out_plan_wake_interval.value_or(5)); });
}

QCoro::Task<bool> DeviceSettingProvider::do_setOutPlanWakeInterval(ModelPtr model, int64_t value) {
  co_return co_await callFamily<PowerCommand>(
      model, [value](PowerCommand& power) { return power.setOutPlanWakeInterval(static_cast<int>(value)); },
      [value](PowerCommand&, DeviceModel& m) { m.outPlanWakeInterval.set(value); });
}

// The fallback is 1 here, not the 5 of the two durations above.
QCoro::Task<bool> DeviceSettingProvider::do_getOutPlanMode(ModelPtr model) {
  co_return co_await callFamily<PowerCommand>(
      model, [](PowerCommand& power) { return power.getOutPlanMode(); },
      [](PowerCommand& power, DeviceModel& m) { m.outPlanMode.set(power.out_plan_mode.value_or(1)); });
}

// Publishes the switch alone; the battery threshold that the setter sends is not copied to the
// model here.
QCoro::Task<bool> DeviceSettingProvider::do_getSmartElectricitySleep(ModelPtr model) {
  co_return co_await callFamily<PowerCommand>(
      model, [](PowerCommand& power) { return power.getSmartElectricitySleep(); },
      [](PowerCommand& power, DeviceModel& m) {
        m.smartElectricitySleepSwitch.set(power.electricitySleepSwitch.value_or(false));
      });
}

// Sends switch and threshold together, so a caller that changes one must supply the current value
// of the other. The model's switch is not updated here; do_getSmartElectricitySleep refreshes it.
QCoro::Task<bool> DeviceSettingProvider::do_setSmartElectricitySleep(ModelPtr model, int64_t value,
                                                                    int64_t electricityThreshold) {
  const int on = static_cast<int>(value);
  const int threshold = static_cast<int>(electricityThreshold);
  co_return co_await callFamily<PowerCommand>(
      model, [on, threshold](PowerCommand& power) { return power.setSmartElectricitySleep(on, threshold); });
}

QCoro::Task<bool> DeviceSettingProvider::do_getContinuePowerSwitch(ModelPtr model) {
  co_return co_await callFamily<ContinuePowerSwitchCommand>(
      model, [](ContinuePowerSwitchCommand& family) { return family.getContinuePowerSwitch(); },
      [](ContinuePowerSwitchCommand& family, DeviceModel& m) {
        // One number goes to both the model and the store, so they cannot differ after a reply
        // without the field: both receive 0.
        const int64_t off = family.continuePowerSwitch.value_or(0);
        m.continuePowerSwitch.set(off);
        (void)settings::deviceStore().setCachContinuePowerSwitch(m.id, off);
      });
}

// This read and do_getCheckIntervalV3 use the same command class and write the same trigger
// fields, so the later reply decides the current interval on the model.
QCoro::Task<bool> DeviceSettingProvider::do_getCheckInterval(ModelPtr model) {
  co_return co_await callFamily<CheckIntervalCommand>(
      model, [](CheckIntervalCommand& check) { return check.getCheckInterval(); }, copyCheckInterval);
}

QCoro::Task<bool> DeviceSettingProvider::do_getCheckIntervalV3(ModelPtr model) {
  co_return co_await callFamily<CheckIntervalCommand>(
      model, [](CheckIntervalCommand& check) { return check.getCheckIntervalV3(); }, copyCheckIntervalV3);
}

// Sends the interval without touching the model; the page sees the device's value after the next
// do_getCheckIntervalV3.
QCoro::Task<bool> DeviceSettingProvider::do_setCheckIntervalV3(ModelPtr model, int64_t value) {
  co_return co_await callFamily<CheckIntervalCommand>(
      model, [value](CheckIntervalCommand& check) { return check.setCheckIntervalV3(static_cast<int>(value)); });
}

// The command carries the alarm level too, so the level must have been read before; without it the
// method returns false and sends nothing.
QCoro::Task<bool> DeviceSettingProvider::do_setSleepCheckInterval(ModelPtr model, int64_t a, int64_t b) {
  const std::optional<int64_t> level = model->alarmLevel.value();
  if (!level) co_return false;
  const int on = static_cast<int>(a);
  const int duration = static_cast<int>(b);
  const int alarm = static_cast<int>(*level);
  co_return co_await callFamily<CheckIntervalCommand>(model, [on, alarm, duration](CheckIntervalCommand& check) {
    // The level stands between the switch and the duration, and all three are plain ints, so a
    // swap would still compile. With a = 1, b = 30 and level 2 the call is (1, 2, 30).
    return check.setSleepCheckInterval(on, alarm, duration);
  });
}

// Unlike the first form, this one takes a single value and does not depend on alarmLevel.
QCoro::Task<bool> DeviceSettingProvider::do_setSleepCheckIntervalV2(ModelPtr model, int64_t value) {
  co_return co_await callFamily<CheckIntervalCommand>(
      model, [value](CheckIntervalCommand& check) { return check.setSleepCheckIntervalV2(static_cast<int>(value)); });
}

QCoro::Task<bool> DeviceSettingProvider::do_setLingerCheck(ModelPtr model, int64_t a, Json value) {
  (void)value;  // the device always takes 15
  const std::optional<int64_t> level = model->alarmLevel.value();
  // Needs the alarm level for the same reason as do_setSleepCheckInterval: the command sends it
  // along with the switch.
  if (!level) co_return false;
  const int on = static_cast<int>(a);
  const int alarm = static_cast<int>(*level);
  co_return co_await callFamily<CheckIntervalCommand>(
      model, [on, alarm](CheckIntervalCommand& check) { return check.setLingerCheckInterval(on, alarm); });
}

}  // namespace model
