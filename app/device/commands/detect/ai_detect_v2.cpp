#include "device/commands/detect/ai_detect_v2.h"

#include <QCoroTask>
#include <array>
#include <cstring>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/detect_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kV2Cmd = 4500;
constexpr int kSupport = 0;
constexpr int kSwitches = 1;

struct KindRow {
  int readCommand;  // the setting command is the next number
  std::optional<bool> AiDetectV2::*enabled;
  std::optional<ReplyMap> AiDetectV2::*kept;
};

// Indexed by AiDetectV2::Kind.
constexpr std::array<KindRow, 5> kV2Kinds{{
    {10, &AiDetectV2::supportAIDetectionHuman, &AiDetectV2::aiV2HumanConfigMap},
    {12, &AiDetectV2::supportAIDetectionCar, &AiDetectV2::aiV2VehicleConfigMap},
    {14, &AiDetectV2::supportAIDetectionPet, &AiDetectV2::aiV2PetConfigMap},
    {16, &AiDetectV2::supportAIDetectionPackage, &AiDetectV2::aiV2PackageConfigMap},
    {18, &AiDetectV2::supportAIDetectionArea, &AiDetectV2::aiV2NearbyConfigMap},
}};

struct SwitchName {
  const char* name;
  std::optional<bool> AiDetectV2::*field;
};
constexpr SwitchName kSwitchNames[] = {
    {"human_detect", &AiDetectV2::supportAIDetectionHuman},
    {"car_detect", &AiDetectV2::supportAIDetectionCar},
    {"pet_detect", &AiDetectV2::supportAIDetectionPet},
    {"package_detect", &AiDetectV2::supportAIDetectionPackage},
    {"area_intrusion_detection", &AiDetectV2::supportAIDetectionArea},
};

const KindRow& rowOf(AiDetectV2::Kind kind) { return kV2Kinds[static_cast<size_t>(kind)]; }

}  // namespace

QCoro::Task<bool> AiDetectV2::checkNewAIServiceSupport() {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kV2Cmd, kSupport).build(), detect::transReply(kV2Cmd, kSupport));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || map->value("support") != "1") co_return false;
  supportAIDetection = true;
  co_return true;
}

QCoro::Task<bool> AiDetectV2::getAIAllDetectionSwitchStatus() {
  auto self = core::guard(&_command);
  auto pending =
      detect::request(_command, detect::transCmd(kV2Cmd, kSwitches).build(), detect::transReply(kV2Cmd, kSwitches));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  for (const SwitchName& entry : kSwitchNames) this->*(entry.field) = parseDetectionSwitch(*map, entry.name);
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AiDetectV2::readKind(Kind kind) {
  const KindRow& row = rowOf(kind);
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kV2Cmd, row.readCommand).build(),
                                 detect::transReply(kV2Cmd, row.readCommand));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  this->*(row.enabled) = map->value("enable") == "1";
  this->*(row.kept) = *map;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AiDetectV2::setKind(Kind kind, const char* name, int value) {
  const int command = rowOf(kind).readCommand + 1;
  auto text = detect::withoutTrailingAmp(detect::transCmd(kV2Cmd, command).add(name, value).build());
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text), detect::transReply(kV2Cmd, command));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (std::strcmp(name, "enable") == 0) this->*(rowOf(kind).enabled) = map->value("enable") == "1";
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AiDetectV2::setArea(Kind kind, std::string area) {
  if (!isAreaText(area)) {
    KQLog::warn("an AI area that is not six points of whole numbers; nothing written", "AiDetectV2");
    co_return false;
  }
  const int command = rowOf(kind).readCommand + 1;
  auto text = detect::transCmd(kV2Cmd, command).build();
  if (text) *text += area;
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text), detect::transReply(kV2Cmd, command));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return map && detect::resultZero(*map);
}

QCoro::Task<bool> AiDetectV2::getAIHumanDetectionParams() { return readKind(Kind::human); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionEnable(int v) { return setKind(Kind::human, "enable", v); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionSensitivity(int v) { return setKind(Kind::human, "sensitivity", v); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionFrame(int v) { return setKind(Kind::human, "frame", v); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionTrack(int v) { return setKind(Kind::human, "track", v); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionAlarmSound(int v) { return setKind(Kind::human, "alarm_sound", v); }
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionAlarmSoundVolume(int v) {
  return setKind(Kind::human, "alarm_sound_volume", v);
}
QCoro::Task<bool> AiDetectV2::setAIHumanDetectionAlarmLight(int v) { return setKind(Kind::human, "alarm_light", v); }

QCoro::Task<bool> AiDetectV2::getAIVehicleDetectionParams() { return readKind(Kind::vehicle); }
QCoro::Task<bool> AiDetectV2::setAIVehicleDetectionEnable(int v) { return setKind(Kind::vehicle, "enable", v); }
QCoro::Task<bool> AiDetectV2::setAIVehicleDetectionSensitivity(int v) {
  return setKind(Kind::vehicle, "sensitivity", v);
}

QCoro::Task<bool> AiDetectV2::getAIPetDetectionParams() { return readKind(Kind::pet); }
QCoro::Task<bool> AiDetectV2::setAIPetDetectionEnable(int v) { return setKind(Kind::pet, "enable", v); }
QCoro::Task<bool> AiDetectV2::setAIPetDetectionSensitivity(int v) { return setKind(Kind::pet, "sensitivity", v); }

QCoro::Task<bool> AiDetectV2::getAIPackageDetectionParams() { return readKind(Kind::package); }
QCoro::Task<bool> AiDetectV2::setAIPackageDetectionEnable(int v) { return setKind(Kind::package, "enable", v); }
QCoro::Task<bool> AiDetectV2::setAIPackageDetectionSensitivity(int v) {
  return setKind(Kind::package, "sensitivity", v);
}
QCoro::Task<bool> AiDetectV2::setAIPackageDetectionArea(std::string area) {
  return setArea(Kind::package, std::move(area));
}

QCoro::Task<bool> AiDetectV2::getAIAreaDetectionParams() { return readKind(Kind::area); }
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionEnable(int v) { return setKind(Kind::area, "enable", v); }
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionDetectType(int v) { return setKind(Kind::area, "detect_type", v); }
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionAlarmSound(int v) { return setKind(Kind::area, "alarm_sound", v); }
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionAlarmSoundVolume(int v) {
  return setKind(Kind::area, "alarm_sound_volume", v);
}
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionAlarmLight(int v) { return setKind(Kind::area, "alarm_light", v); }
QCoro::Task<bool> AiDetectV2::setAIAreaDetectionArea(std::string area) { return setArea(Kind::area, std::move(area)); }

}  // namespace device
