// DeviceSettingProvider: camera firmware upgrade and progress: the newest firmware from
// the cloud, the upgrade command and the progress bar (firmware_upgrade.h).
#include <QUrl>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "device/records/record_values.h"
#include "device/commands/camera_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/firmware_hosts.h"
#include "model/providers/settings/firmware_upgrade_service.h"
#include "model/providers/settings/setting_call.h"
#include "stores/firmware_manager.h"

namespace model {

namespace settings_firmware {

// The last dotted part as a number; none when it is not one.
std::optional<int64_t> lastPartOf(const std::string& version) {
  const auto dot = version.rfind('.');
  return device::parseWholeNumber(dot == std::string::npos ? version : version.substr(dot + 1));
}

const std::string* textAt(const Json& data, const char* key) {
  if (!data.is_object()) return nullptr;
  const auto found = data.find(key);
  return found != data.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// The session's upgrade bars, which outlive this provider.
settings::FirmwareUpgrade& upgrades() { return settings::FirmwareUpgradeService::session().bars(); }

bool plainCgiText(const std::string& text) { return text.find_first_of("&#\r\n") == std::string::npos; }

}  // namespace settings_firmware

using namespace settings_firmware;

QCoro::Task<bool> DeviceSettingProvider::do_getServiceDevVer(ModelPtr model) {
  const auto current = model->currentSystemVer.value();
  // An NVR channel whose camera has not reported its version holds an empty text: that
  // is no version, and the service would only refuse the question.
  if (!current || current->find_first_not_of(' ') == std::string::npos) co_return false;
  auto api = cloud_api::AppWebApi::getInstance();
  const auto answer = co_await api->requestFirmwareVersion(*current);
  KQLog::file(model->id + "  服务器最新版本固件 结果" + std::to_string(answer.statusCode) + " data" + answer.data.dump(),
              "API");
  if (answer.statusCode != 200) co_return false;
  const Json& data = answer.data;
  const auto* name = textAt(data, "name");
  const auto* file = textAt(data, "download_file");
  const auto* server = textAt(data, "download_server");
  const auto* md5 = textAt(data, "MD5");
  if (!name || !file || !server || !md5) {
    KQLog::warn("getServiceDevVer of " + model->id + ": the firmware answer's fields are not texts");
    co_return false;
  }
  model->seviceSystemVer.set(*name);
  if (!settings::isFirmwareHostAllowed(*server)) {
    // A download server the client does not know is never handed to a camera.
    KQLog::warn("getServiceDevVer of " + model->id + ": the download server is not a configured firmware host");
    model->deviceServiceInfo.set(std::nullopt);
    co_return true;
  }
  model->deviceServiceInfo.set(DeviceverServiceinfo{*server, *file, *md5, *name});
  auto& firmware = stores::FirmwareManager::getInstance();
  const auto stored = firmware.getFirmwareInfo(model->id);
  const bool samePart = lastPartOf(*name) == lastPartOf(*current);
  if (!stored && !samePart) {
    const Json record = {{"original", *current}, {"new", *name}, {"url", *server}, {"fileName", *file},
                         {"did", model->id},     {"level", "1"},  {"remarks", " "},  {"md5", *md5}};
    if (!firmware.saveFirmwareInfo(record)) KQLog::warn("getServiceDevVer: the firmware record of " + model->id + " was not stored");
  } else if (stored && samePart) {
    (void)firmware.removeFirmwareInfo(model->id);  // nothing to remove is no fault
    model->firmwareInfo.set(nullptr);
  }
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_updateDeviceVer(ModelPtr model) {
  const auto info = model->deviceServiceInfo.value();
  auto ref = settings::deviceOf(*model);
  if (!ref || !info) co_return false;
  const auto server = info->server.value_or("");
  const auto file = info->file.value_or("");
  if (!settings::isFirmwareHostAllowed(server)) {
    KQLog::warn("updateDeviceVer of " + model->id + ": the download server is not a configured firmware host");
    co_return false;
  }
  // The server and file go into the device's request as they are: a text that could
  // add or end a parameter is refused.
  if (!plainCgiText(server) || !plainCgiText(file) || !plainCgiText(info->md5.value_or("")) ||
      !plainCgiText(info->version.value_or(""))) {
    KQLog::warn("updateDeviceVer of " + model->id + ": the download information holds a request delimiter");
    co_return false;
  }
  if (ref->isNvrType() && !model->isLocalDevice.value().value_or(false)) {
    auto* nvr = ref->session->layer<device::WakeupCommandnvr>();
    if (!nvr || !info->server || !info->file || !info->md5 || !info->version) co_return false;
    bool ok = false;
    if (ref->isNvrChannel()) {
      const auto channel = device::parseInt(model->nvrId.substr(model->nvrId.rfind('_') + 1));
      if (!channel) co_return false;
      ok = co_await nvr->upgradeByChn(server, file, *channel, *info->md5, *info->version);
    } else {
      ok = co_await nvr->upgradeBynvr(server, file, *info->md5, *info->version);
    }
    KQLog::file(model->id + " 升级设备返回 result" + (ok ? "true" : "false") + " server " + server + " file" + file, "API");
    if (ok) upgrades().startUpdateNVRTimer(model);
    co_return ok;
  }
  auto* camera = ref->session->layer<device::CameraCommand>();
  if (!camera) co_return false;
  const bool local = model->isLocalDevice.value().value_or(false);
  const std::optional<bool> answer = co_await camera->updateFirmware(server, file);
  // Nothing of this provider is used from here on: it may have gone with its page.
  const bool ok = answer.value_or(false);
  KQLog::file(model->id + (local ? " 升级AP设备返回 result" : " 升级设备返回 result") + (ok ? "true" : "false") +
                  " server " + server + " file" + file,
              "API");
  // A refused command must not leave the bar running to a false success; one the
  // camera never answered failed this attempt only, and the offer stays.
  if (!answer) upgrades().upgradeUnanswered(model);
  else if (!ok) upgrades().upgradeRefused(model);
  co_return ok;
}

void DeviceSettingProvider::do_startUpdateTimer(ModelPtr model) { upgrades().startUpdateTimer(model); }

QCoro::Task<bool> DeviceSettingProvider::do_setAppVersionOemId(ModelPtr model, std::string a, std::string b) {
  auto pending = settings::callFamily<device::CameraCommand>(
      model, [mask = &a, version = &b](device::CameraCommand& camera) { return camera.setAppVersionOemId(*mask, *version); });
  co_return co_await std::move(pending);
}

}  // namespace model
