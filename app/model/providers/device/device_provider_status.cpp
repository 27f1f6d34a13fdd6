// Device status into the model: the status listener, camera and NVR channel replies,
// and the follow-ups a reply starts. The rows are in status_table.cpp; the store writes
// of replies outside a load or refresh round are gathered into one transaction.
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/params_command.h"
#include "device/records/param_result.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/status_table.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/firmware_manager.h"

namespace model {

namespace device_status {

// Sends the app's edition and version to the device until it accepts them once.
QCoro::Task<void> sendVersionNote(ModelPtr model) {
  auto* client = core::tryFind<IClientProvider>();
  auto* settings = core::tryFind<IDeviceSettingProvider>();
  if (!client || !settings) co_return;
  auto maskTask = client->getClientPushMask();
  const std::string mask = co_await maskTask;
  auto versionTask = client->getClientVersion();
  const std::string version = co_await versionTask;
  auto send = settings->setAppVersionOemId(model, mask, version);
  const bool accepted = co_await send;
  (void)stores::FirmwareManager::getInstance().saveAppVersionOemId(model->id, accepted);
}

// Sends the listed name back to a device whose CPU reports "HS_".
QCoro::Task<void> checkName(std::shared_ptr<device::CameraDevice> session, std::string name, bool bk) {
  auto* params = session->layer<device::ParamsCommand>();
  if (!params) co_return;
  auto read = params->getParams(true, std::chrono::seconds(bk ? 30 : 1));
  const std::optional<device::ParamResult> result = co_await read;
  if (!result || !result->sourceData) co_return;
  const std::string* cpu = result->sourceData->find("CPU");
  if (!cpu || !cpu->starts_with("HS_")) co_return;
  if (auto* camera = session->layer<device::CameraCommand>()) core::launch(camera->setDeviceName(name), "setDeviceName");
}

}  // namespace device_status

bool DeviceProvider::_isBKType(const DeviceModel* model) { return model && (model->isBK.value() || model->isRJ.value()); }

void DeviceProvider::_statusListener(device::P2PBasisDevice& session, std::shared_ptr<const device::StatusResult> result,
                                     const device::DeviceModel*) {
  applyStatus(session, session.id, std::move(result), nullptr);
}

void DeviceProvider::applyStatus(device::P2PBasisDevice& session, const std::string& sessionId,
                                 std::shared_ptr<const device::StatusResult> result, ModelPtr given) {
  if (!result || result->result != std::optional<std::string>("0")) return;
  const std::string realId = result->realdeviceid.value_or("null");
  if (session.id != realId)
    KQLog::file("id != realId id:" + session.id + " realdeviceid:" + realId + " error", "P2P");
  const ModelPtr model = given ? given : getDeviceModel(session.id);
  if (!model) return;
  statusWrites_->gather();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  StatusContext context{*this, session, sessionId, model, *result, devices,
                        model->nvrId.find('_') != std::string::npos};
  runStatusRows(context);

  core::launch(_checkFirmwareUpgrade(model, result), "checkFirmwareUpgrade");
  if (stores::FirmwareManager::getInstance().getAppVersionOemId(model->id) != true)
    core::launch(device_status::sendVersionNote(model), "setAppVersionOemId");
  model->supportAIDetection.set(devices.getSupportAiDetection(model->id));
  model->supportAudio16.set(devices.getSuconnectpportAudio16k(session.id));
  model->supportSmokeAdcSensor.set(
      device::parseWholeNumber(devices.getSupportSmokeAdcSensor(model->id).value_or("0")).value_or(0));

  const std::shared_ptr<DeviceInfo> entry = model->data;
  if (entry && model->connectState.value() == DeviceConnectState::connected &&
      model->isSharedDevice.value() == std::optional<bool>(false) && result->alias != entry->name())
    core::launch(device_status::checkName(entry->device(), entry->name(), _isBKType(given.get())), "name check");
}

device::StatusListener DeviceProvider::statusListener() {
  return device::StatusListener::bind(this, &DeviceProvider::_statusListener);
}

QCoro::Task<bool> DeviceProvider::dealChnResult(std::shared_ptr<StatusResult> result, ModelPtr model) {
  if (!model || !model->data) co_return false;
  const auto session = model->data->device();
  applyStatus(*session, session->id, std::move(result), model);
  co_return true;
}

QCoro::Task<std::shared_ptr<device::StatusResult>> DeviceProvider::askNvrChannel(ModelPtr model, int64_t channel) {
  if (!model || !model->data) co_return std::shared_ptr<device::StatusResult>();
  const auto session = model->data->device();
  auto* ai = session->layer<device::AICommand>();
  if (!ai) co_return std::shared_ptr<device::StatusResult>();
  auto ask = ai->getStatus(false, static_cast<int>(channel), std::chrono::seconds(0));  // always asked afresh
  std::shared_ptr<device::StatusResult> reply = co_await ask;
  co_return reply;
}

QCoro::Task<bool> DeviceProvider::dealNvrChnResult(int64_t value, ModelPtr model) {
  auto self = core::guard(this);
  auto ask = askNvrChannel(model, value);
  const std::shared_ptr<device::StatusResult> reply = co_await ask;
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply || reply->currentChn != value) co_return false;
  // The channel's reply is applied under the channel model's own id.
  const auto session = model->data->device();
  applyStatus(*session, model->id, reply, model);
  co_return true;
}

QCoro::Task<bool> DeviceProvider::getNvrStatusSaveToModel(ModelPtr nvrModel, int64_t channel,
                                                          std::vector<int64_t> statusChannels,
                                                          ModelList channelModels) {
  auto self = core::guard(this);
  auto ask = askNvrChannel(nvrModel, channel);
  const std::shared_ptr<device::StatusResult> reply = co_await ask;
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply || reply->currentChn == -1) co_return false;
  const auto session = nvrModel->data->device();
  bool matched = false;
  const size_t count = std::min(statusChannels.size(), channelModels.size());
  for (size_t i = 0; i < count; ++i) {
    if (statusChannels[i] != reply->currentChn || !channelModels[i]) continue;
    matched = true;
    applyStatus(*session, channelModels[i]->id, reply, channelModels[i]);
  }
  co_return matched;
}

QCoro::Task<bool> DeviceProvider::getNvrDeviceStatus(ModelPtr model) {
  co_return model && model->connectState.value() == DeviceConnectState::connected;
}

}  // namespace model
