// The frame of DeviceProvider: its process-wide state, its parts, and the look-ups
// that hand the list out.
#include "model/providers/device/device_provider.h"

#include <set>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_editing.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/nvr_relay.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/providers/services/device_cloud_state.h"
#include "model/providers/services/device_service_parts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace device_provider {
// Holds the bloc in a function-local static, built on first call. The pointer itself comes back by
// reference, so deviceBloc() can fill it and resetSharedState() can empty it.
std::unique_ptr<DeviceBloc>& blocSlot() {
  static std::unique_ptr<DeviceBloc> bloc;
  return bloc;
}
}  // namespace device_provider

DeviceProvider::DeviceProvider() : DeviceProvider(std::make_unique<services::DeviceServiceParts>()) {}

// Members are built in the header's declaration order. The parts receive the provider while it is
// still under construction, so their constructors may keep the reference but must not reach
// members declared after them, such as serviceParts_.
DeviceProvider::DeviceProvider(std::unique_ptr<services::DeviceServiceParts> serviceParts)
    : _deviceRebindHistoryManager(std::make_unique<stores::DeviceRebindHistoryManager>()),
      statusWrites_(std::make_shared<StatusWriteBatcher>(this)),
      editing_(std::make_unique<DeviceEditing>(*this)),
      nvrRelay_(std::make_unique<NvrRelay>(*this)),
      smallState_(std::make_unique<DeviceSmallState>(*this)),
      cloudState_(std::make_unique<services::DeviceCloudState>()),
      serviceParts_(std::move(serviceParts)) {}

// Defined here because the header only forward-declares the parts, and unique_ptr needs their
// complete types to delete them.
DeviceProvider::~DeviceProvider() = default;

ModelList& DeviceProvider::deviceList() {
  static ModelList list;
  return list;
}

DeviceBloc& DeviceProvider::deviceBloc() {
  auto& bloc = device_provider::blocSlot();
  if (!bloc) bloc = std::make_unique<DeviceBloc>();
  return *bloc;
}

// References handed out by deviceBloc() dangle after this call. The local device list and its read
// flag are static, so dropping the bloc does not clear them; they are reset separately, and
// together.
void DeviceProvider::resetSharedState() {
  deviceList().clear();
  device_provider::blocSlot().reset();
  DeviceBloc::localDevices().clear();
  DeviceBloc::localDevicesRead() = false;
}

ModelPtr DeviceProvider::getDeviceModel(const std::string& deviceId) {
  for (const ModelPtr& model : deviceList())
    if (model && model->id == deviceId) return model;
  return nullptr;
}

ModelPtr DeviceProvider::getOrCreateModel(const std::shared_ptr<DeviceInfo>& entry) {
  // A listed model is returned unchanged: its data stays as it was and is not replaced by the
  // given entry.
  if (ModelPtr listed = getDeviceModel(entry->id())) return listed;
  auto model = std::make_shared<DeviceModel>(entry->id(), entry);
  deviceList().push_back(model);
  return model;
}

namespace device_provider {
// Cloud-listed devices of the "APC" prefix (local flag set and false).
void dropCloudApc(ModelList& list) {
  // An unset flag keeps the model; just an explicit false removes it. Each model is dereferenced,
  // so null entries must be gone first, which the pass in getDevices() sees to.
  std::erase_if(list, [](const ModelPtr& model) {
    const auto local = model->isLocalDevice.value();
    return model->id.starts_with("APC") && local.has_value() && !*local;
  });
}
}  // namespace device_provider

ModelList DeviceProvider::getDevices(bool languageNoSupportAPC) {
  ModelList& list = deviceList();
  if (!list.empty()) {
    std::set<std::string> seen;
    ModelList kept;
    // The first model of an id wins and keeps its place: A, B, null, A becomes A, B. The shared
    // list itself is rewritten.
    for (const ModelPtr& model : list)
      if (model && seen.insert(model->id).second) kept.push_back(model);
    list = std::move(kept);
  }
  // Not awaited, so the copy returned below may still have the order from before the sort.
  core::launch(newDeviceSort(), "newDeviceSort");
  if (languageNoSupportAPC) device_provider::dropCloudApc(list);
  return list;
}

QCoro::Task<std::optional<TextList>> DeviceProvider::getDevicesListForServer() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return std::nullopt;
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestDevice(user->id, user->authKey, false);
  const cloud_api::HttpAnswer answer = co_await request;
  // No value means the request failed; an empty list means the cloud answered without any usable
  // id.
  if (answer.statusCode != 200 || !answer.data.is_array()) co_return std::nullopt;
  TextList ids;
  for (const auto& element : answer.data)
    if (element.is_object() && element.contains("did") && element["did"].is_string())
      ids.push_back(element["did"].get<std::string>());
  co_return ids;
}

}  // namespace model
