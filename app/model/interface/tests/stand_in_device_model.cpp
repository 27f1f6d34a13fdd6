/*
 * Builds the models with and without a list entry, choosing at compile time between the real
 * DeviceModel, when its header can be found, and a minimal class of the same name.
 */
#include "stand_in_device_model.h"

#if __has_include("model/view_model/device_model.h")
#include "model/view_model/device_model.h"

namespace model::testing {
ModelPtr modelWithoutEntry() { return std::make_shared<DeviceModel>("D1", nullptr); }
ModelPtr modelWithEntry() { return nullptr; }
}  // namespace model::testing

#else
#include "model/interface/i_device_setting_provider.h"

namespace model {
class DeviceInfo {};
class DeviceModel {
 public:
  std::shared_ptr<DeviceInfo> data;
};
// A null model counts as having no entry, just like a model whose data is null.
bool holdsDeviceInfo(const DeviceModel* model) { return model != nullptr && model->data != nullptr; }
}  // namespace model

namespace model::testing {
ModelPtr modelWithoutEntry() { return std::make_shared<DeviceModel>(); }
ModelPtr modelWithEntry() {
  auto model = std::make_shared<DeviceModel>();
  model->data = std::make_shared<DeviceInfo>();
  return model;
}
}  // namespace model::testing
#endif
