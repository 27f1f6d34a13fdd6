/*
 * Maps the slider's four stops to seconds and keeps the slider, the selected camera's model and
 * the camera itself in step. The read path fills motionIntervalLevel from the model; the change
 * path writes slider and model first, then sends, and undoes the interval if the send is not
 * accepted.
 */
#include "pages/app_device_monitor/motion_interval_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace motion_interval {
namespace {

// Indexed by stop minus one, so stop 3 means 180 seconds.
constexpr int64_t kStopSeconds[] = {30, 60, 180, 300};
constexpr int64_t kDefaultSeconds = 60;

}  // namespace
}  // namespace motion_interval

using namespace motion_interval;

int64_t MotionIntervalLogic::secondsOf(int stop) {
  return stop >= 1 && stop <= 4 ? kStopSeconds[stop - 1] : kDefaultSeconds;
}

// Only exact values match: 180 gives stop 3, while 45 falls through to stop 2, whose 60 seconds is
// also the default.
int MotionIntervalLogic::stopOf(int64_t seconds) {
  for (int stop = 1; stop <= 4; ++stop)
    if (kStopSeconds[stop - 1] == seconds) return stop;
  return 2;
}

void MotionIntervalLogic::updateMotionInterval() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || device->supportSleepCheckInterval.value() != 1) return;
  // triggerInterval wins when the camera has one, then sleepCheckDuration, then 60 seconds.
  const int64_t seconds =
      device->triggerInterval.value().value_or(device->sleepCheckDuration.value().value_or(kDefaultSeconds));
  motionIntervalLevel.set(stopOf(seconds));
}

QCoro::Task<bool> MotionIntervalLogic::changeMotionInterval(int stop) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  const int previous = motionIntervalLevel.value();
  if (!device || stop == previous) co_return false;
  const int64_t seconds = secondsOf(stop);
  motionIntervalLevel.set(stop);
  device->sleepCheckDuration.set(seconds);
  device->sleepCheckIntervalSwitch.set(true);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  const bool accepted = provider && co_await provider->setSleepCheckInterval(device, 1, seconds);
  // The owner may be destroyed during the await, and this object's fields must not be touched
  // after that.
  if (!alive) co_return false;
  if (accepted) co_return true;
  // The switch stays on; the interval goes back on the camera's own model.
  device->sleepCheckDuration.set(secondsOf(previous));
  // If another camera was selected while the send ran, the slider now belongs to that one and
  // keeps its value.
  if (state_.device() == device) motionIntervalLevel.set(previous);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
  co_return false;
}

}  // namespace pages
