/*
 * Answers questions about the management window's selection by going from the registered state to
 * the selected entry and its model. Both capability rules take a missing model as unsupported.
 */
#include "widgets/management/app_device_manage_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"

namespace widgets {

AppDeviceManageState& registeredManageState() {
  return core::Locator::global().find<TopBarLogic>(AppDeviceManageState::kTypeName).manageState();
}

std::shared_ptr<model::DeviceModel> AppDeviceManageState::selectedDeviceModel() const {
  const auto& entry = deviceModel.value();
  return entry ? entry->device() : nullptr;
}

bool deviceSupportsTfRecordSetting(const AppDeviceManageState& state) {
  const std::shared_ptr<model::DeviceModel> model = state.selectedDeviceModel();
  if (!model) return false;
  if (!state.isNvr) return !model->notShowTF.value();
  // The flag is the host's, not the channel's. The entry cannot be null here, since a null one
  // gave a null model above.
  if (state.isNvrChild) return state.deviceModel.value()->ownDevice().isNvrSupportRecmode.value();
  return false;
}

bool deviceSupportsWorkingMode(const model::DeviceModel* model) {
  if (!model) return false;
  return model->isSupportLowPower.value().value_or(false) || model->supportWorkModeV2.value_or(0) > 0;
}

}  // namespace widgets
