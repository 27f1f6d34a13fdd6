#include "device/commands/detect/ai_detect.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/ai_config_text.h"
#include "device/commands/detect/detect_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kConfigCmd = 2400;
constexpr int kConfigSet = 0;
constexpr int kConfigRead = 1;

struct AiRuleKind {
  int aiType;
  int planCommand;
  const char* prefix;
  std::optional<ReplyMap> AiDetect::*planData;
};

constexpr AiRuleKind kAiRuleKinds[] = {
    {7, 12, "fire", &AiDetect::firePlanData},
    {0, 14, "region_entry", &AiDetect::areaIntrusionPlanData},
    {1, 15, "person_stay", &AiDetect::personStayPlanData},
    {2, 16, "car_stay", &AiDetect::illegalParkingPlanData},
    {3, 17, "line_cross", &AiDetect::crossBorderPlanData},
    {4, 18, "person_onduty", &AiDetect::offPostMonitorPlanData},
    {5, 19, "car_retrograde", &AiDetect::carRetrogradePlanData},
    {6, 20, "package_detect", &AiDetect::packageDetectPlanData},
    {9, 21, "motorcycle", &AiDetect::electricBicyclePlanData},
};

const AiRuleKind* kindOfPlan(int planCommand) {
  for (const AiRuleKind& kind : kAiRuleKinds)
    if (kind.planCommand == planCommand) return &kind;
  return nullptr;
}

}  // namespace

const char* AiDetect::planPrefix(int planCommand) {
  const AiRuleKind* kind = kindOfPlan(planCommand);
  return kind ? kind->prefix : nullptr;
}

QCoro::Task<bool> AiDetect::configAiDetectPlan(int planCommand, std::vector<int64_t> plans) {
  const AiRuleKind* kind = kindOfPlan(planCommand);
  if (!kind || plans.size() < detect::kPlanSlots) {
    KQLog::warn("configAiDetectPlan: plan command " + std::to_string(planCommand) + " with " +
                    std::to_string(plans.size()) + " words; nothing written",
                "AiDetect");
    co_return false;
  }
  const std::string prefix = std::string(kind->prefix) + "_plan";
  auto builder = detect::transCmd(detect::kPlanCmd, planCommand);
  builder.add("mark", detect::kAiPlanMark);
  for (size_t n = 1; n <= detect::kPlanSlots; ++n) builder.add(prefix + std::to_string(n), plans[n - 1]);
  builder.add(prefix + "_enable", 1);
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, builder.build(), detect::transReply(detect::kPlanCmd, planCommand));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return map && detect::statusOrResultZero(*map);
}

QCoro::Task<bool> AiDetect::getAiDetectPlan(int planCommand) {
  auto text = detect::transCmd(detect::kPlanCmd, detect::kPlanRead).add("mark", detect::kAiPlanMark).add("type", planCommand).build();
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text),
                                 detect::transReply(detect::kPlanCmd, detect::kPlanRead, "type=" + std::to_string(planCommand) + ";"));
  auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  const AiRuleKind* kind = kindOfPlan(planCommand);
  if (kind && map->contains(std::string(kind->prefix) + "_plan_enable")) this->*(kind->planData) = *map;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> AiDetect::setAiDetectData(int aiType, std::string configJson) {
  auto text = detect::transCmd(kConfigCmd, kConfigSet).add("AiType", aiType).verbatim("AiCfg", configJson).build();
  if (!text) {
    KQLog::warn("setAiDetectData: a configuration that cannot go into a command; nothing written", "AiDetect");
    co_return false;
  }
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text), detect::transReply(kConfigCmd, kConfigSet));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return map && detect::resultZero(*map);
}

QCoro::Task<bool> AiDetect::getAiDetectData(int aiType) {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kConfigCmd, kConfigRead).add("AiType", aiType).build(),
                                 detect::transReply(kConfigCmd, kConfigRead));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  auto decoded = detect::decodeAiConfig(map->value("AiCfg", "{}"));
  if (!decoded) {
    KQLog::warn("getAiDetectData: \"AiCfg\" of AiType " + std::to_string(aiType) +
                    " is not a JSON object; the earlier configuration is kept",
                "AiDetect");
    co_return false;
  }
  aiConfigMap = std::move(*decoded);
  co_return detect::resultZero(*map);
}

}  // namespace device
