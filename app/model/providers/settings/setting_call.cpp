#include "model/providers/settings/setting_call.h"

namespace model::settings {

std::optional<DeviceRef> deviceOf(const DeviceModel& model) {
  if (!model.data) return std::nullopt;
  std::shared_ptr<device::CameraDevice> session = model.data->device();
  if (!session) return std::nullopt;
  return DeviceRef{model.data, std::move(session), model.id};
}

}  // namespace model::settings
