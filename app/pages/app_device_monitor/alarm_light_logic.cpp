#include "pages/app_device_monitor/alarm_light_logic.h"

#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"

namespace pages {
namespace alarm_light {
namespace {

using namespace std::chrono_literals;
constexpr auto kSettle = 500ms;

}  // namespace
}  // namespace alarm_light

using namespace alarm_light;

QCoro::Task<bool> AlarmLightLogic::controlWhiteLightEnable(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !settings || whiteEnableLoading.value()) co_return false;
  whiteEnableLoading.set(true);
  const int64_t mode = on ? kWhiteOn : kWhiteOff;
  device->whiteLightMode.set(mode);
  const bool accepted = co_await settings->controlLightMode(device);
  if (!alive) co_return false;
  if (accepted) {
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      core::launch(devices->setDeviceAlarmWhiteLightMode(device->id, mode), "white-light mode");
  } else {
    device->whiteLightMode.set(on ? kWhiteOff : kWhiteOn);
  }
  co_await core::sleepFor(kSettle);
  if (!alive) co_return accepted;
  whiteEnableLoading.set(false);
  co_return accepted;
}

QCoro::Task<bool> AlarmLightLogic::clickRedBlueCell(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !settings || redBlueLoading.value()) co_return false;
  redBlueLoading.set(true);
  device->redBlueMode.set(on);
  const bool accepted = co_await settings->controlRedBlueLightMode(device);
  if (!alive) co_return false;
  co_await core::sleepFor(kSettle);
  if (!alive) co_return accepted;
  if (!accepted) device->redBlueMode.set(!on);
  redBlueLoading.set(false);
  co_return accepted;
}

}  // namespace pages
