// The device provider's cloud-recording and 4G operations: they belong to the account
// services' parts the provider holds (docs/account_services.md).
#include <QDateTime>

#include "model/providers/device/device_provider.h"
#include "model/providers/services/device_cloud_state.h"
#include "model/providers/services/device_service_parts.h"

namespace model {

namespace device_provider_services {

// The low-power hint of the cloud-model operations: a bool when given as one.
std::optional<bool> lowPowerHint(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return std::nullopt;
}

}  // namespace device_provider_services

QCoro::Task<bool> DeviceProvider::is4GDataFlowBindDevice(std::string deviceId) {
  auto bound = serviceParts().is4GDataFlowBindDevice(std::move(deviceId));
  const bool result = co_await bound;
  co_return result;
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::getDeviceCloudInfo(std::string deviceId) {
  auto query = cloudState().getDeviceCloudInfo(std::move(deviceId));
  const std::optional<services::DeviceCloudState::Json> reply = co_await query;
  if (!reply || !reply->is_object()) co_return std::nullopt;
  JsonMap map;
  for (const auto& [key, value] : reply->items()) map.emplace(key, Json(value));
  co_return map;
}

QCoro::Task<std::shared_ptr<CloudInfoModel>> DeviceProvider::getDeviceCloudInfoModel(std::string deviceId, Json value) {
  auto build = cloudState().getDeviceCloudInfoModel(std::move(deviceId), device_provider_services::lowPowerHint(value));
  std::shared_ptr<CloudInfoModel> model = co_await build;
  co_return model;
}

QCoro::Task<std::shared_ptr<AovInfoModel>> DeviceProvider::getDeviceAOVInfoModel(std::string deviceId, Json value) {
  auto build = cloudState().getDeviceAOVInfoModel(std::move(deviceId), device_provider_services::lowPowerHint(value));
  std::shared_ptr<AovInfoModel> model = co_await build;
  co_return model;
}

QCoro::Task<bool> DeviceProvider::getCloudSupport(std::string deviceId) {
  auto query = cloudState().getCloudSupport(std::move(deviceId));
  const bool supported = co_await query;
  co_return supported;
}

QCoro::Task<QDateTime> DeviceProvider::getPayCloudPackageStartTime(std::string deviceId) {
  auto query = cloudState().getPayCloudPackageStartTime(std::move(deviceId));
  const QDateTime start = co_await query;
  co_return start;
}

QCoro::Task<bool> DeviceProvider::controlDeviceCloudSwitch(std::string deviceId, std::string value) {
  auto request = cloudState().controlDeviceCloudSwitch(std::move(deviceId), std::move(value));
  const bool done = co_await request;
  co_return done;
}

}  // namespace model
