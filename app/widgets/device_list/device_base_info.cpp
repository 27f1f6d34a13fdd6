// The base information of a device for the native player and the recording-day
// summary of one device.
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "device/commands/status_command.h"
#include "device/records/status_result.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/record_cache_scan.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets {

nlohmann::ordered_json AppDeviceLogic::getBaseInfo(const model::DeviceModel& model, bool isNvr) const {
  nlohmann::ordered_json info;
  info["id"] = model.id;
  info["devType"] = model.devType.value();
  info["name"] = model.name.value();
  info["doubleCheck"] = model.doubleCheck.value().value_or(-1);
  info["isNvr"] = isNvr;
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(model.id);
  if (!entry) return info;
  std::shared_ptr<device::StatusResult> status;
  if (auto session = entry->device()) {
    if (auto* command = session->layer<device::StatusCommand>()) status = command->statusResult();
  }
  const auto supported = [&status](const std::optional<std::string> device::StatusResult::*field) {
    if (!status) return false;
    const auto& value = (*status).*field;
    return value.has_value() && *value != "0";
  };
  const bool g711 = isNvr || supported(&device::StatusResult::support_audio_g711a);
  const bool bothWay = supported(&device::StatusResult::EchoCancellationVer);
  info["support_g711a"] = g711 ? "1" : "0";
  info["support_audio_g711a"] = g711 ? "1" : "0";
  info["supportG711"] = g711;
  info["EchoCancellationVer"] = bothWay ? "1" : "0";
  info["supportBothWay"] = bothWay;
  return info;
}

QCoro::Task<void> AppDeviceLogic::updateRecordTypeSearchDate(std::string deviceId) {
  auto self = core::guard(this);
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  if (!entry) co_return;
  auto session = entry->device();
  if (entry->type() == "NVR") {
    core::launch(updateRecordTypeSearchDateNvrSummary(deviceId), "updateRecordTypeSearchDateNvrSummary");
    co_return;
  }
  auto* card = session ? session->layer<device::CardCommand>() : nullptr;
  if (!card) co_return;
  auto read = card->getRecordTypeSearchDate();
  const auto days = co_await std::move(read);
  CORE_GUARD_OR_RETURN(self);
  auto& s = state();
  s.listDates[deviceId] = days;
  core::launch(updateLocalRecordTypeSearchDate(deviceId, false), "updateLocalRecordTypeSearchDate");
  if (const auto code = record_cache::presenceFromDays(s, deviceId)) setRecordPresence(deviceId, *code);
}

}  // namespace widgets
