// First-generation AI rules of a camera: one JSON configuration per rule kind
// (cmd 2400, by AiType code) and one alarm plan per kind (cmd 2017, "mark=1", by plan
// command, keys named with the kind's prefix). The configuration text is carried,
// never read. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/commands/feature_command.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class AiDetect : public FeatureCommand {
 public:
  explicit AiDetect(CameraDevice& command) : FeatureCommand(command, "AiDetect") {}

  // Sends the first 21 plan words and switches the plan on. False, nothing written,
  // for fewer than 21 words or a plan command of no rule kind.
  QCoro::Task<bool> configAiDetectPlan(int planCommand, std::vector<int64_t> plans);
  // A reply carrying the kind's "<prefix>_plan_enable" is kept in the kind's map.
  QCoro::Task<bool> getAiDetectPlan(int planCommand);
  // False, nothing written, for a text holding "&", "#", CR or LF.
  QCoro::Task<bool> setAiDetectData(int aiType, std::string configJson);
  // "AiCfg" decoded into aiConfigMap ({} when missing); a value that is not a JSON
  // object fails (logged) and keeps the earlier map.
  QCoro::Task<bool> getAiDetectData(int aiType);

  std::optional<nlohmann::json> aiConfigMap;
  std::optional<ReplyMap> firePlanData;
  std::optional<ReplyMap> areaIntrusionPlanData;
  std::optional<ReplyMap> personStayPlanData;
  std::optional<ReplyMap> illegalParkingPlanData;
  std::optional<ReplyMap> crossBorderPlanData;
  std::optional<ReplyMap> offPostMonitorPlanData;
  std::optional<ReplyMap> carRetrogradePlanData;
  std::optional<ReplyMap> packageDetectPlanData;
  std::optional<ReplyMap> electricBicyclePlanData;

  // The key prefix of a plan command ("fire" for 12 ...), or null for none.
  static const char* planPrefix(int planCommand);
};

}  // namespace device
