// The V2 work-mode cards' part of the working-mode controller: a click moves the
// selection mark at once and the device gets the new mode; a refusal puts the earlier
// mode back (none when there was none), unless another click has moved it since.
#pragma once

#include <QCoroTask>
#include <cstdint>

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeState;

class PowerModeV2Logic {
 public:
  static constexpr const char* kTypeName = "PowerModeV2Logic";

  // The V2 work-mode numbers.
  static constexpr int64_t kEco = 1;
  static constexpr int64_t kAov = 2;
  static constexpr int64_t kConstantPower = 3;
  static constexpr int64_t kSleep = 6;

  explicit PowerModeV2Logic(AppDeviceWorkingModeState& state) : state_(state) {}

  QCoro::Task<bool> controlECOModeV2() { return switchTo(kEco); }
  // Nothing when AOV is the mode already.
  QCoro::Task<bool> controlAOVModeV2() { return switchTo(kAov); }
  QCoro::Task<bool> controlContinuePowerModeV2() { return switchTo(kConstantPower); }
  QCoro::Task<bool> controlSleepMode() { return switchTo(kSleep); }

  // True when the device answered yes.
  QCoro::Task<bool> switchTo(int64_t mode);

  // The AOV interval dialog (500 x 350) on the interval page, the choice sent as the
  // AOV wake interval; completes when it closed.
  QCoro::Task<void> clickTimeSpace();
  // The position of `duration` among the device's intervals (0 when absent), after
  // taking the list the device reported.
  static int getSelectedIndexAOV(model::DeviceModel& device, int64_t duration);

 private:
  AppDeviceWorkingModeState& state_;
};

// Replaces the device's interval list by the one it reported ("aov_interval"), if any.
void takeReportedIntervals(model::DeviceModel& device);

}  // namespace pages
