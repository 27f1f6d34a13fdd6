/*
 * Turns one button click into a start command and three delayed calls to the device settings
 * provider. The commands are launched without waiting for a result, and the timer handles are kept
 * so that `cancel` can end what is still pending.
 */
#include "pages/app_video_preview/the_right/optical_zoom_steps.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"

namespace pages {

namespace optical_zoom_steps {

// Looked up at each use, because the provider may be absent, or have changed, by the time a timer
// runs.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace optical_zoom_steps

int OpticalZoomSteps::startCode(OpticalLensStep kind, int step) {
  if (kind == OpticalLensStep::zoom) return step == 1 ? kZoomIn : kZoomOut;
  return step == 1 ? kFocusNear : kFocusFar;
}

void OpticalZoomSteps::click(OpticalLensStep kind, int step, std::shared_ptr<model::DeviceModel> device) {
  using optical_zoom_steps::settings;
  if (!device) return;
  if (auto* provider = settings()) {
    core::launch(provider->multipleOpticalZoomCmd(device, startCode(kind, step), nlohmann::json(kSpeed)),
                 "optical lens start");
  }
  // Timers already run are dropped from the list.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const core::TimerHandle& t) { return !t.isActive(); }),
                timers_.end());
  auto& clock = core::Clock::instance();
  const int stopCode = kind == OpticalLensStep::zoom ? kZoomStop : kFocusStop;
  // The callback holds the device itself, so the stop can still be sent after the device list has
  // dropped it. The stop code is fixed at the click: 15 for zoom, 16 for focus.
  timers_.push_back(clock.singleShot(kStopAfter, context_, [device, stopCode] {
    if (auto* provider = settings()) {
      core::launch(provider->stopMultipleOpticalZoomCmd(device, stopCode), "optical lens stop");
    }
  }));
  for (const auto delay : {kFirstStatusAfter, kSecondStatusAfter}) {
    timers_.push_back(clock.singleShot(delay, context_, [device] {
      if (auto* provider = settings()) core::launch(provider->getStatus(device), "optical lens status");
    }));
  }
}

void OpticalZoomSteps::cancel() {
  // Cancelling before clearing ends the timers without relying on what a handle's destructor does.
  for (auto& timer : timers_) timer.cancel();
  timers_.clear();
}

}  // namespace pages
