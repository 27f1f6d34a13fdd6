// Operations still to come.
#include <nlohmann/json.hpp>

#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {

// The task is complete as soon as it is called, so a caller that awaits it goes straight on, with
// the device list unchanged whatever the flag says.
QCoro::Task<void> AppDeviceLogic::loadDevices(bool) { co_return; }
QCoro::Task<void> AppDeviceLogic::connectDevice(ModelPtr) { co_return; }
QCoro::Task<void> AppDeviceLogic::connectApDevice(ModelPtr) { co_return; }
bool AppDeviceLogic::_shouldReconnectP2p(const model::DeviceModel&) { return false; }
// No value comes back for any text, so callers must handle the case without a channel number.
std::optional<int> AppDeviceLogic::_parseNvrChannel(const std::string&) { return std::nullopt; }
QCoro::Task<std::string> AppDeviceLogic::_ensureCurrentUserCoverDirLive() { co_return std::string(); }
QCoro::Task<void> AppDeviceLogic::checkTurkishLimit(ModelList) { co_return; }
QCoro::Task<void> AppDeviceLogic::refreshData() { co_return; }
QCoro::Task<void> AppDeviceLogic::refreshAllDevice() { co_return; }
bool AppDeviceLogic::refreshLoopRunning() { return false; }
// The JSON is not read, so a payload of any shape is accepted and the model keeps its present
// values; the same holds for the channel variant below.
void AppDeviceLogic::_applyNvrHeartStatus(model::DeviceModel&, const nlohmann::json&) {}
void AppDeviceLogic::_applyNvrChannelNetworkStatus(model::DeviceModel&, const nlohmann::json&) {}
QCoro::Task<void> AppDeviceLogic::sortDevicesRefresh() { co_return; }
void AppDeviceLogic::scrollToSelectedDevice(int, bool) {}
void AppDeviceLogic::scrollToReplayDevice(const model::DeviceModel&) {}
std::string AppDeviceLogic::getDeviceStatusText(model::DeviceOnLineState, model::DeviceConnectState) const { return {}; }
std::string AppDeviceLogic::getStateStr(model::DeviceModel&) { return {}; }
std::string AppDeviceLogic::_getText(model::DeviceModel&, model::DeviceOnLineState, model::DeviceConnectState) {
  return {};
}
QCoro::Task<void> AppDeviceLogic::getShowAOVMode(ModelPtr) { co_return; }
int AppDeviceLogic::_simCardOffLine(std::optional<double>, const std::optional<std::string>&, std::optional<int64_t>) {
  return 0;
}
// Empty braces default-construct the JSON, which gives null and not an empty object: contains()
// answers false on it and a loop over it runs zero times.
nlohmann::ordered_json AppDeviceLogic::getBaseInfo(const model::DeviceModel&, bool) const { return {}; }
QCoro::Task<void> AppDeviceLogic::updateRecordTypeSearchDate(std::string) { co_return; }

}  // namespace widgets
