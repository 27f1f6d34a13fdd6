// The V2 work-mode cards' part of the working-mode controller: a click moves the
// selection mark at once and the device gets the new mode; a refusal puts the earlier
// mode back (none when there was none), unless another click has moved it since.
#pragma once

#include <QCoroTask>
#include <cstdint>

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

 private:
  AppDeviceWorkingModeState& state_;
};

}  // namespace pages
