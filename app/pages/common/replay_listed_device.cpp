#include "pages/common/replay_listed_device.h"

#include <algorithm>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_state.h"

namespace pages::replay_command {

bool isListedDevice(const widgets::AppDeviceLogic& devices, const std::string& mainId) {
  const auto& state = devices.state();
  const auto& models = state.devices.value();
  if (std::any_of(models.begin(), models.end(), [&](const auto& model) { return model && model->id == mainId; }))
    return true;
  return devices.getDModelById(mainId) != nullptr;
}

}  // namespace pages::replay_command
