#include "device/commands/detect/vehicle_detection_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/detect_request.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kVehicleCmd = 4600;
constexpr int kDefaultSensitive = 2;

// ("name", missing as "0") is the number 1.
bool isNumberOne(const ReplyMap& map, std::string_view name) {
  return parseInt(map.value(name, "0")) == 1;
}

}  // namespace

QCoro::Task<bool> VehicleDetectionCommand::getVehicleDetectionParam() {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kVehicleCmd, 0).build(), detect::transReply(kVehicleCmd, 0));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  isSupportVehicleDetection = isNumberOne(*map, "vehicle_support");
  if (!isSupportVehicleDetection) co_return true;
  if (!map->contains("sensitive")) {
    KQLog::warn("getVehicleDetectionParam: a supporting reply without \"sensitive\"; values kept",
                "VehicleDetectionCommand");
    co_return false;
  }
  isEnableVehicleDetection = isNumberOne(*map, "enable");
  vehicleDetectionSensitive = parseInt(map->value("sensitive")).value_or(kDefaultSensitive);
  isEnableVehicleDetectionFrameOid = isNumberOne(*map, "frame_oid");
  co_return true;
}

QCoro::Task<bool> VehicleDetectionCommand::setVehicleDetectionIsEnable(int enable) {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kVehicleCmd, 1).add("enable", enable).build(),
                                 detect::transReply(kVehicleCmd, 1));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  if (map->contains("enable")) isEnableVehicleDetection = map->value("enable") == "1";
  co_return true;
}

QCoro::Task<bool> VehicleDetectionCommand::setVehicleDetectionIsFrameOid(int frameOid) {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command,
                                 detect::transCmd(kVehicleCmd, 1).add("enable", 1).add("frame_oid", frameOid).build(),
                                 detect::transReply(kVehicleCmd, 1));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !detect::resultZero(*map)) co_return false;
  if (map->contains("frame_oid")) isEnableVehicleDetectionFrameOid = map->value("frame_oid") == "1";
  co_return true;
}

}  // namespace device
