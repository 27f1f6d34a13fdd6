/*
 * Runs one deletion as a coroutine: the device provider is asked under a time limit, the result is
 * judged, and a deletion that counts as done goes on to the caller's clean-up and the follow-ups.
 * A missing provider, a refusal or a timeout gives false, except for an NVR that was not connected
 * at the start. The follow-ups look up their services one after another, skip those that are not
 * registered, and have no influence on the answer.
 */
#include "pages/app_device_manage/device_deletion.h"

#include <QString>

#include "core/service_locator.h"
#include "core/timed_wait.h"
#include "device/global_data.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace device_deletion {
namespace {

// Stands in for the provider's task when none is registered, so both cases pass through the same
// timed wait.
QCoro::Task<bool> noAnswer() { co_return false; }

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// The follow-ups of a deletion that counts as done: the account's device languages, the
// kept QR text, a kept plain-text password, the two-lens and zoom keys.
QCoro::Task<void> clearTraces(std::shared_ptr<model::DeviceModel> device) {
  const std::string id = device->id;
  if (auto* user = core::tryFind<model::IUserProvider>()) {
    (void)co_await core::awaitAtMost(user->queryDeviceSupportLan(), DeviceDeletion::kFollowUpLimit,
                                     "device languages after a deletion");
  }
  if (auto* devices = core::tryFind<model::IDeviceProvider>()) {
    (void)co_await core::awaitAtMost(devices->setDeviceScanString(upper(id)), DeviceDeletion::kFollowUpLimit,
                                     "kept QR text after a deletion");
  }
  if (auto* support = core::tryFind<model::IDeviceSupportProvider>()) {
    const auto kept = co_await core::awaitAtMost(support->getPlainTextPassword(id), DeviceDeletion::kFollowUpLimit,
                                                 "kept password after a deletion");
    // Three things must hold: the wait ended with an answer, the answer carries a value, and that
    // value is not empty.
    const bool stored = kept && *kept && !(*kept)->empty();
    // Launched and not awaited, so the deletion's answer does not wait for it.
    if (stored) core::launch(support->savePlainTextPassword(id, std::string()), "clearing a kept password");
  }
  auto& store = stores::DeviceManager::getInstance();
  if (device->supportMutilSensorStream.value() == 1 && device->supportBinocularMutil.value().value_or(false)) {
    (void)store.setBinocularMutilSingleCameraFlag(id);     // best effort: a stale key only
    (void)store.setCurrentSingleCameraSliderDigital(id);  // restores a lens choice
  }
  if (device->supportManualZoom.value() > 0) (void)store.setScaleIndexFlag(id);
}

}  // namespace
}  // namespace device_deletion

using namespace device_deletion;

QCoro::Task<bool> deleteDeviceAndTraces(DeviceDeletion deletion) {
  const std::shared_ptr<model::DeviceModel> device = deletion.device;
  if (!device) co_return false;
  // Taken before the first wait, so a connection change during the deletion does not alter the
  // verdict.
  const bool unreachableNvr =
      deletion.isNvr && device->connectState.value() != model::DeviceConnectState::connected;
  if (deletion.isNvr) device::GlobalData::instance().nvrCurrentData[device->id] = -1;
  auto* provider = core::tryFind<model::IDeviceProvider>();
  auto deleting = provider ? provider->deleteDevice(device, true) : noAnswer();
  const std::optional<bool> answer =
      co_await core::awaitAtMost(std::move(deleting), DeviceDeletion::kDeleteLimit, "deleting a device");
  // For a connected device a timeout becomes false; for an unreachable NVR even an explicit false
  // from the provider becomes true.
  const bool done = answer.value_or(unreachableNvr) || unreachableNvr;
  if (!done) co_return false;
  if (unreachableNvr && deletion.cleanupOfflineNvr) deletion.cleanupOfflineNvr();
  co_await clearTraces(device);
  co_return true;
}

bool isDeviceBeingDeleted(const widgets::AppDeviceManageState& state, const std::string& id) {
  const bool* running = state.deleteFlag.find(id);
  // An id without an entry counts as not being deleted.
  return running && *running;
}

}  // namespace pages
