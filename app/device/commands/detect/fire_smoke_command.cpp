#include "device/commands/detect/fire_smoke_command.h"

#include <QCoroTask>
#include <cstdlib>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/detect_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kFirePlanType = 12;
constexpr int kFireCmd = 2206;
constexpr int kFireSet = 1;
constexpr const char* kCodeVariable = "CORVANE_FIRE_SMOKE_APP_CODE";

std::optional<std::string>& codeSetting() {
  static std::optional<std::string> code;
  return code;
}

}  // namespace

void FireSmokeCommand::setApplicationCode(std::string code) { codeSetting() = std::move(code); }

std::string FireSmokeCommand::applicationCode() {
  if (codeSetting()) return *codeSetting();
  const char* fromEnvironment = std::getenv(kCodeVariable);
  return fromEnvironment ? fromEnvironment : "";
}

QCoro::Task<bool> FireSmokeCommand::getFireSmokePlan() {
  auto text = detect::transCmd(detect::kPlanCmd, detect::kPlanRead).add("mark", detect::kAiPlanMark).add("type", kFirePlanType).build();
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text),
                                 detect::transReply(detect::kPlanCmd, detect::kPlanRead, "type=" + std::to_string(kFirePlanType) + ";"));
  auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (map->contains("fire_plan_enable")) firePlanData = *map;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> FireSmokeCommand::controlSmoke(int firePlace, int smokeSensitivity, int fireType, int enable) {
  const std::string code = applicationCode();
  if (code.size() != kApplicationCodeLength) {
    KQLog::warn("controlSmoke: the fire and smoke application code is not configured; nothing written",
                "FireSmokeCommand");
    co_return false;
  }
  auto text = detect::transCmd(kFireCmd, kFireSet)
                  .add("smoke_sensitivity", smokeSensitivity)
                  .add("fire_type", fireType)
                  .add("fire_place", firePlace)
                  .add("fire_enable", enable)
                  .verbatim("appCode", code)
                  .build();
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text), detect::transReply(kFireCmd, kFireSet));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  fireEnable = enable;
  co_return detect::resultZero(*map);
}

}  // namespace device
