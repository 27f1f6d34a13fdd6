// The DeviceProvider operations that its parts DeviceEditing, NvrRelay and
// DeviceSmallState carry out.
#include "model/providers/device/device_provider.h"

#include "model/providers/device/device_editing.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/nvr_relay.h"
#include "model/records/small_feature_models.h"

namespace model {

QCoro::Task<bool> DeviceProvider::getNVRListInfo(ModelPtr) {
  co_return false;
}

QCoro::Task<IDeviceProvider::OptionalText> DeviceProvider::getNVRDeviceSnapshot(ModelPtr, int64_t, int64_t, Json) {
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceProvider::is4GDataFlowBindDevice(std::string) {
  co_return false;
}

QCoro::Task<void> DeviceProvider::getAddress2(std::function<void(std::string)>, std::string) {
  co_return;
}

QCoro::Task<bool> DeviceProvider::checkApLocalDevceHas() {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::uploadAPDeviceToServer() {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::deleteAllApDevice() {
  co_return false;
}

QCoro::Task<void> DeviceProvider::cleanDevice() {
  co_return;
}

QCoro::Task<AddDeviceState> DeviceProvider::addDevice(std::string, std::string, DeviceTypeModel, std::string, bool) {
  co_return AddDeviceState{};
}

QCoro::Task<IDeviceProvider::OptionalText> DeviceProvider::getCheckErrorUserName(std::string, Json, DeviceTypeModel) {
  co_return std::nullopt;
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::mqttBindIPCDevice(std::string, AddDeviceScene, std::string) {
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceProvider::setDeviceBindSuc(std::string, std::string, ModelPtr) {
  co_return false;
}

QCoro::Task<int64_t> DeviceProvider::addNVRDevice(std::string, std::string) {
  co_return int64_t{};
}

QCoro::Task<ModelPtr> DeviceProvider::findNVRDevice(std::string, Json) {
  co_return ModelPtr{};
}

QCoro::Task<std::string> DeviceProvider::getNVRBBinding(std::string) {
  co_return std::string{};
}

QCoro::Task<std::string> DeviceProvider::setNVRBBinding(std::string) {
  co_return std::string{};
}

QCoro::Task<bool> DeviceProvider::setDeviceScanString(std::string) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::deleteDevice(ModelPtr, Json) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayAutoAdd(Json, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayDelChn(int64_t, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetWifiChn(Json, Json, int64_t, Json, ModelPtr, int64_t) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnGetpush(int64_t, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnSetpush(int64_t, Json, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnVideoPlanGet(int64_t, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnVideoPlanSet(Json, int64_t, ModelPtr, std::string, Json) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayGetLed(ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetLed(Json, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayGetSetConf(ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetConf(int64_t, int64_t, ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayGetWifiInfo(ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayWifiSacnList(ModelPtr) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayWifiSetconf(std::string, ModelPtr, std::string, std::string) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelayDiskFormat(Json, ModelPtr, std::string) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetTimeZone(ModelPtr, OptionalText, OptionalText) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::controlNVRMotorDirection(MotorDirection, ModelPtr, int64_t) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::setNVRPTZ(ModelPtr, int64_t, int64_t, int64_t) {
  co_return false;
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::getDeviceCloudInfo(std::string) {
  co_return std::nullopt;
}

QCoro::Task<std::shared_ptr<CloudInfoModel>> DeviceProvider::getDeviceCloudInfoModel(std::string, Json) {
  co_return std::shared_ptr<CloudInfoModel>{};
}

QCoro::Task<std::shared_ptr<AovInfoModel>> DeviceProvider::getDeviceAOVInfoModel(std::string, Json) {
  co_return std::shared_ptr<AovInfoModel>{};
}

QCoro::Task<bool> DeviceProvider::getCloudSupport(std::string) {
  co_return false;
}

QCoro::Task<QDateTime> DeviceProvider::getPayCloudPackageStartTime(std::string) {
  co_return QDateTime{};
}

QCoro::Task<bool> DeviceProvider::controlDeviceCloudSwitch(std::string, std::string) {
  co_return false;
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::requestPresetImage(Json) {
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceProvider::requestPresetTokenUpload(std::string, std::string, std::string) {
  co_return false;
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::requestDeletePresetImage(Json, std::string) {
  co_return std::nullopt;
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::getDeviceKanShou(std::string) {
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceProvider::configDeviceKanShou(std::string, Json) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::getCurrentIntercomState(std::string) {
  co_return false;
}

QCoro::Task<bool> DeviceProvider::setCurrentIntercomState(std::string, Json) {
  co_return false;
}

QCoro::Task<int64_t> DeviceProvider::getDeviceAlarmWhiteLightMode(std::string) {
  co_return int64_t{};
}

QCoro::Task<bool> DeviceProvider::setDeviceAlarmWhiteLightMode(std::string, int64_t) {
  co_return false;
}

}  // namespace model
