/*
 * Turns either flip choice into a direction in the device model and then passes the device to the
 * setting provider. The provider call takes no direction argument, so the model has to be written
 * first.
 */
#include "pages/app_device_setting/widgets/screen_flipping/screen_flipping_logic.h"

#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

QCoro::Task<void> ScreenFlippingLogic::verticalMode() { co_await send(true); }

QCoro::Task<void> ScreenFlippingLogic::horizontalMode() { co_await send(false); }

QCoro::Task<void> ScreenFlippingLogic::send(bool upsideDown) {
  auto device = state_.device();
  // Without a device nothing is set or sent.
  if (!device) co_return;
  device->cameraDirection.set(upsideDown ? model::CameraVideoDirection::mirrorAndFlip
                                         : model::CameraVideoDirection::none);
  if (auto* provider = settingProvider()) (void)co_await provider->horizontalMode(device);
}

}  // namespace pages
