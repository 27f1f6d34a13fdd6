// DeviceSettingProvider: image and light: the picture parameters into the model, night
// vision and the full-colour modes, white light, indicator LED, contrast, brightness,
// mains frequency and orientation.
#include <cmath>

#include "device/commands/camera_command.h"
#include "device/commands/control/video_command.h"
#include "device/commands/light_commands.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/settings_family_helpers.h"

namespace model {

namespace settings_image {



// Widens an optional int to the 64-bit optional the model fields take. An absent value stays
// absent instead of turning into 0, so a volume or light mode the device did not report can be
// told from one set to 0.
std::optional<int64_t> optionalOf(const std::optional<int>& value) {
  return value ? std::optional<int64_t>(*value) : std::nullopt;
}

// The copy step do_getCameraParams hands to callFamily: it moves what the command object holds
// into the model in one go. Several later writes, such as do_fullColorTimingMode and do_nightMode,
// start from the fields filled here.
void copyImageParams(device::VideoCommand& video, DeviceModel& m) {
  m.bright.set(static_cast<double>(video.brightness));
  m.contrast.set(static_cast<double>(video.contrast));
  // One device value feeds two fields: ircut 1 gives nightMode true, while 0 or 2 gives false and
  // only the ircut field keeps the difference.
  m.nightMode.set(video.ircut == 1);
  m.ircut.set(video.ircut);
  m.night_vision_mode.set(video.night_vision_mode);
  m.full_color_mode.set(video.full_color_mode);
  m.full_color_show.set(video.full_color_show);
  m.full_color_default.set(video.full_color_default);
  m.full_color_start_hw.set(video.full_color_start_hw);
  m.full_color_end_hw.set(video.full_color_end_hw);
  m.full_color_start.set(video.full_color_start);
  m.full_color_end.set(video.full_color_end);
  // The two-way switch is on for exactly 1. do_hzMode sends the reverse mapping, true as 1 and
  // false as 0, so both places have to change together.
  m.hzmode.set(video.lightMode == 1);
  m.inVolume.set(optionalOf(video.involume));
  m.outVolume.set(optionalOf(video.outvolume));
  m.blackLightMode.set(video.blackLightMode);
  m.humanBlackLightMode.set(optionalOf(video.humanBlackLightMode));
  m.logoOsdEnable.set(video.logoOsdEnable);
  // The two direction enumerations are separate types joined only by their number, hence the step
  // through int. Reordering either one would turn the picture the wrong way; do_horizontalMode
  // relies on the same numbering on the way back.
  m.cameraDirection.set(static_cast<CameraVideoDirection>(static_cast<int>(video.direction())));
}

}  // namespace settings_image

using namespace settings_image;

QCoro::Task<bool> DeviceSettingProvider::do_getCameraParams(ModelPtr model) {
  // BK types get a window of two seconds, the others one.
  const auto window = std::chrono::seconds(_isBKType(*model) ? 2 : 1);
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [window](device::VideoCommand& video) { return video.getCameraParams(window); }, copyImageParams);
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_nightMode(ModelPtr model, int64_t vcolor) {
  // The value to send comes from one of three sources. A non-zero vcolor wins; with 0, BK models
  // repeat their stored ircut and the others derive it from nightMode. For example, vcolor 0 with
  // ircut 2 sends 2 on a BK model, while on another model with nightMode true it sends 1.
  int value = 0;
  const auto bk = model->bkType.value();
  if (vcolor != 0) {
    value = static_cast<int>(vcolor);
  } else if (bk == BKType::bk || bk == BKType::bk3 || model->isBK.value()) {
    // On BK models an unset ircut stops the call before anything is sent, since 0 would be a real
    // setting and not a neutral default. The other branch does accept an unset nightMode and
    // treats it as off.
    if (!model->ircut.value()) co_return settings::missingValue(*model, "nightMode", "ircut");
    value = static_cast<int>(*model->ircut.value());
  } else {
    value = model->nightMode.value().value_or(false) ? 1 : 0;
  }
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [value](device::VideoCommand& video) { return video.changeNightVision(value); });
  const bool ok = co_await std::move(pending);
  // Always: the session keeps the sent value on success and the earlier one otherwise.
  auto ref = settings::deviceOf(*model);
  // The device is looked up anew after the wait, and both the device and its video layer may be
  // gone by then; in that case ircut stays as it was and only the result is returned.
  if (auto* video = ref ? ref->session->layer<device::VideoCommand>() : nullptr) model->ircut.set(video->ircut);
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_fullColorNightMode(ModelPtr model) {
  // The wish travels through the model: the caller stores night_vision_mode first and this method
  // sends whatever is there. The number is copied out before the call, so a later change of the
  // field does not alter what is sent.
  const int mode = static_cast<int>(model->night_vision_mode.value());
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [mode](device::VideoCommand& video) { return video.fullColorChangeNightVision(mode); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_fullColorChildMode(ModelPtr model) {
  // Same pattern as do_fullColorNightMode, but for the mode below it: full_color_mode has to be in
  // the model before the call.
  const int mode = static_cast<int>(model->full_color_mode.value());
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [mode](device::VideoCommand& video) { return video.fullColorChangeNightVisionChild(mode); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_fullColorTimingMode(ModelPtr model) {
  // Start and end go out together in one command, so changing only one of them still resends the
  // other from the model. Both should therefore hold current values, normally from
  // do_getCameraParams.
  const int start = static_cast<int>(model->full_color_start.value());
  const int end = static_cast<int>(model->full_color_end.value());
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [start, end](device::VideoCommand& video) { return video.fullColorTiming(start, end); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_fullColorTimingDefaultMode(ModelPtr model) {
  // Nothing is taken from the model and no copy step is passed; the new times reach the model's
  // start and end fields with the next do_getCameraParams.
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [](device::VideoCommand& video) { return video.fullColorTimingDefault(); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getLightMode(ModelPtr model) {
  // The member pointer selects the light feature of the camera command, and the last callback
  // carries the mode read from the device into whiteLightMode.
  co_return co_await settings::cameraFeatureCall(
      model, "getLightMode", &device::CameraCommand::lightCommand,
      [](device::LightCommand& light) { return light.getLightSirenMode(); },
      [](const device::LightCommand& light, DeviceModel& m) { m.whiteLightMode.set(light.lightMode); });
}

QCoro::Task<bool> DeviceSettingProvider::do_controlLightMode(ModelPtr model) {
  // whiteLightMode is both input and output: the wanted mode is read from it here, and the copy
  // step later writes the command's own lightMode back into it.
  const auto mode = model->whiteLightMode.value();
  if (!mode) co_return settings::missingValue(*model, "controlLightMode", "whiteLightMode");
  auto pending = settings::cameraFeatureCall(
      model, "controlLightMode", &device::CameraCommand::lightCommand,
      [value = static_cast<int>(*mode)](device::LightCommand& light) { return light.controlLightMode(value); },
      [](const device::LightCommand& light, DeviceModel& m) { m.whiteLightMode.set(light.lightMode); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_getLedStatus(ModelPtr model) {
  auto* led = settings::cameraFeatureOf(*model, &device::CameraCommand::ledCommand);
  if (!led) co_return false;
  const bool ok = co_await led->getLedState();
  // The feature is fetched a second time because the pointer from before the wait may no longer be
  // valid once the coroutine resumes. A reading whose feature has vanished counts as failed, even
  // if the device answered.
  auto* after = settings::cameraFeatureOf(*model, &device::CameraCommand::ledCommand);
  // "hide_led_disable" 1: hiding is off, the LED shows.
  if (ok && after) model->ledLight.set(after->hideLed);
  co_return ok && after;
}

QCoro::Task<bool> DeviceSettingProvider::do_setDeviceLedlight(ModelPtr model) {
  // The caller has already put the wanted state into ledLight, so the model runs ahead of the
  // device until the answer arrives.
  const auto on = model->ledLight.value();
  if (!on) co_return settings::missingValue(*model, "setDeviceLedlight", "ledLight");
  auto* led = settings::cameraFeatureOf(*model, &device::CameraCommand::ledCommand);
  const bool ok = led ? co_await led->controlLed(*on) : false;
  // Takes the early change back. If the page wrote true and the device refused, or there is no LED
  // feature, ledLight returns to false. This restores the earlier state only because the caller
  // toggled the field beforehand.
  if (!ok) model->ledLight.set(!*on);
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_setContrast(ModelPtr model) {
  const auto contrast = model->contrast.value();
  if (!contrast) co_return settings::missingValue(*model, "setContrast", "contrast");
  // Fractions are cut toward zero, not rounded: 49.9 is sent as 49. The model keeps the fractional
  // number.
  const int value = static_cast<int>(std::trunc(*contrast));
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [value](device::VideoCommand& video) { return video.changeContrast(value); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_setBright(ModelPtr model) {
  const auto bright = model->bright.value();
  if (!bright) co_return settings::missingValue(*model, "setBright", "bright");
  // Cut toward zero as in do_setContrast, so 50.7 goes out as 50.
  const int value = static_cast<int>(std::trunc(*bright));
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [value](device::VideoCommand& video) { return video.changeBrightness(value); });
  co_return co_await std::move(pending);
}

QCoro::Task<bool> DeviceSettingProvider::do_hzMode(ModelPtr model) {
  const auto mode = model->hzmode.value();
  if (!mode) co_return settings::missingValue(*model, "hzMode", "hzmode");
  const int value = *mode ? 1 : 0;
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [value](device::VideoCommand& video) { return video.changeLightMode(value); });
  const bool ok = co_await std::move(pending);
  // Undoes the caller's toggle as do_setDeviceLedlight does: a refused true becomes false again.
  if (!ok) model->hzmode.set(!*mode);
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_horizontalMode(ModelPtr model) {
  // Positions above 3 are capped, so 4 is sent as 3 and the cast below does not receive a higher
  // number. The cap applies to the command only; cameraDirection itself is left alone.
  const int position = std::min(static_cast<int>(model->cameraDirection.value()), 3);
  const auto direction = static_cast<device::VideoDirection>(position);
  auto pending = settings::callFamily<device::VideoCommand>(
      model, [direction](device::VideoCommand& video) { return video.changeDirection(direction); });
  (void)co_await std::move(pending);  // the page shows the orientation whatever the device said
  co_return true;
}

}  // namespace model
