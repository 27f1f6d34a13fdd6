#include "pages/app_device_monitor/wander_detection_logic.h"

#include <chrono>

#include "core/clock.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"

namespace pages {
namespace wander_detection {
namespace {

constexpr auto kWanderSettle = std::chrono::milliseconds(500);
constexpr int64_t kLingerSeconds = 15;

}  // namespace
}  // namespace wander_detection

using namespace wander_detection;

QCoro::Task<bool> WanderDetectionLogic::clickWanderDetection(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return false;
  wanderDetectionLoading.set(true);
  const bool before = device->lingerCheckIntervalSwitch.value();
  device->lingerCheckIntervalSwitch.set(on);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  const bool accepted = provider && co_await provider->setLingerCheck(device, on ? 1 : 0, kLingerSeconds);
  if (!alive) co_return false;
  co_await core::sleepFor(kWanderSettle);
  if (!alive) co_return false;
  // The camera's verdict decides: a loitering read answered while the change was out
  // (the load's own read) may have put the camera's old switch back meanwhile.
  device->lingerCheckIntervalSwitch.set(accepted ? on : before);
  wanderDetectionLoading.set(false);
  co_return accepted;
}

}  // namespace pages
