// Deleting or unsharing the selected device from its row's menu.
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "pages/app_device_manage/device_deletion.h"
#include "pages/app_device_manage/the_right/the_right_logic.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::app_device_manage {
namespace the_right_delete {
namespace {

// The entry counts as an NVR when it is one selected as itself, or when its device's
// list entry is of the NVR type.
bool deletesAnNvr(const model::DeviceDesktop& entry, const model::DeviceModel& device) {
  if (entry.isNvr && entry.deviceManageSelectedNvrChannel.value() == -1) return true;
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(device.id);
  return info && info->type() == "NVR";
}

}  // namespace
}  // namespace the_right_delete

using namespace the_right_delete;

QCoro::Task<void> TheRightLogic::deleteClick() {
  const Entry entry = state_.deviceModel.value();
  if (!entry) co_return;
  const ModelPtr device = entry->device();
  if (!device) co_return;
  const std::string id = device->id;
  if (isDeviceBeingDeleted(state_, id)) co_return;
  if (!state_.deleteFlag.find(id)) state_.deleteFlag.put(id, false);
  auto self = core::guard(this);
  const bool shared = device->isSharedDevice.value().value_or(false);
  auto asking = askDeviceDelete(dialogContext_.data(), deletesAnNvr(*entry, *device), shared);
  const std::optional<bool> confirmed = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  if (confirmed != true) co_return;
  // The answer may come after another request of the same device has started.
  if (isDeviceBeingDeleted(state_, id)) co_return;
  core::LoadingIndicator::showStatus({}, std::nullopt, dialogContext_ ? dialogContext_->window() : nullptr);
  state_.deleteFlag.put(id, true);
  const QPointer<TheRightLogic> guardForCleanup = self;
  DeviceDeletion deletion{device, deletesAnNvr(*entry, *device), [guardForCleanup, entry] {
                            if (guardForCleanup) guardForCleanup->_cleanupOfflineNvrDevice(entry);
                          }};
  const bool done = co_await deleteDeviceAndTraces(std::move(deletion));
  core::LoadingIndicator::dismiss();
  CORE_GUARD_OR_RETURN(self);
  if (done) {
    state_.selectedDeviceIndex.set(-1);
    state_.deviceModel.set(nullptr);
    if (deviceLogic_) core::launch(deviceLogic_->refreshData(), "device list after a deletion");
  }
  state_.deleteFlag.put(id, false);
}

void TheRightLogic::_cleanupOfflineNvrDevice(const Entry& entry) {
  if (!entry) return;
  auto& store = stores::DeviceManager::getInstance();
  const std::string id = entry->device() ? entry->device()->id : entry->ownDevice().id;
  store.deleteModelMap(id);
  (void)store.removeDevice(id);
  (void)store.onDeviceDelete(id);  // the pet feeders' clean-up reports nothing we act on
}

}  // namespace pages::app_device_manage
