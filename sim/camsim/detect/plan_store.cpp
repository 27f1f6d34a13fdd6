// cmd 2017 (timed plans) and cmd 2123 (custom detection zones).
//   2017 command 11 "mark=M&type=N": the kind's switches and entries 1..21, "type=N"
//   2017 command N "mark=M": stores the kind's values; a value that is not a whole
//        number refuses the write ("-1"); a kind the device does not know: "-1"
//   2123 even command W "sensor=S": rows <prefix>reign0..17 of W (prefix by W: 2 "pd_",
//        4 "depart_", 6 "face_detect_", 8 "face_recognition_", else "md_");
//        odd command W + 1 reports them (0 for a row never written)
#include "plan_store.h"

#include <mutex>

#include "detect_support.h"

namespace camsim::detect {
namespace {

constexpr int kPlanEntries = 21;
constexpr int kZoneRows = 18;

std::mutex& kindsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<PlanKind>& kinds() {
  static std::vector<PlanKind> list;
  return list;
}

std::optional<PlanKind> findKind(const std::string& mark, int type) {
  std::lock_guard lock(kindsMutex());
  for (const PlanKind& kind : kinds())
    if (kind.mark == mark && kind.type == type) return kind;
  return std::nullopt;
}

std::string scopeOf(const PlanKind& kind) { return "plan/" + kind.mark + "/" + std::to_string(kind.type) + "/"; }

std::vector<std::string> keysOf(const PlanKind& kind) {
  std::vector<std::string> keys;
  for (const auto& entry : kind.entryKeys)
    for (int n = 1; n <= kPlanEntries; ++n) keys.push_back(entry + std::to_string(n));
  for (const auto& [read, written] : kind.switches) keys.push_back(written);
  return keys;
}

int typeOf(const std::string& text) { return smallNumber(text).value_or(-1); }

void readPlan(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const auto kind = findKind(request.param("mark"), typeOf(request.param("type")));
  if (!kind) {
    answer.result = "-1";
    return;
  }
  const std::string scope = scopeOf(*kind);
  answer.values.emplace_back("type", std::to_string(kind->type));
  for (const auto& [read, written] : kind->switches)
    answer.values.emplace_back(read, ctx.device.familyValue(scope + written).value_or("0"));
  for (int n = 1; n <= kPlanEntries; ++n)
    for (const auto& entry : kind->entryKeys) {
      const std::string key = entry + std::to_string(n);
      answer.values.emplace_back(key, ctx.device.familyValue(scope + key).value_or("-1"));
    }
}

const char* zonePrefix(int writeCommand) {
  switch (writeCommand) {
    case 2: return "pd_";
    case 4: return "depart_";
    case 6: return "face_detect_";
    case 8: return "face_recognition_";
    default: return "md_";
  }
}

void zones(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const int command = typeOf(request.param("command"));
  const std::string sensor = request.param("sensor", "0");
  if (command < 0 || !smallNumber(sensor)) {
    answer.result = "-1";
    return;
  }
  const int writeCommand = command % 2 == 0 ? command : command - 1;
  const std::string prefix = std::string(zonePrefix(writeCommand)) + "reign";
  const std::string scope = "zone/" + std::to_string(writeCommand) + "/" + sensor + "/";
  std::vector<std::string> rows;
  for (int row = 0; row < kZoneRows; ++row) rows.push_back(prefix + std::to_string(row));
  if (command == writeCommand) {
    storeNumbers(ctx, request, rows, answer, scope);
    return;
  }
  answer.values.emplace_back("sensor", sensor);
  for (const auto& row : rows) answer.values.emplace_back(row, ctx.device.familyValue(scope + row).value_or("0"));
}

}  // namespace

void addPlanKind(PlanKind kind) {
  std::lock_guard lock(kindsMutex());
  kinds().push_back(std::move(kind));
}

void writePlan(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const auto kind = findKind(request.param("mark"), typeOf(request.param("command")));
  if (!kind) {
    answer.result = "-1";
    return;
  }
  storeNumbers(ctx, request, keysOf(*kind), answer, scopeOf(*kind));
}

CAMSIM_REGISTER_FAMILIES(registerPlanStore) {
  const std::vector<PlanKind> cameraPlans = {
      {"212", 2, {"motion_push_plan"}, {{"motion_push_enable", "motion_push_plan_enable"}}},
      {"212", 1, {"motion_record_plan"}, {{"motion_record_enable", "motion_record_plan_enable"}}},
      {"212", 3, {"record_plan"}, {{"record_plan_enable", "record_plan_enable"}}},
      {"212", 14, {"mode_plan", "mode_type", "wake_interval"}, {{"mode_switch_plan_enable", "mode_switch_plan_enable"}}},
      {"212", 25, {"time_lapse_record_plan"},
       {{"time_lapse_record_plan_enable", "time_lapse_record_plan_enable"}, {"record_plan_enable", "record_plan_enable"}}},
  };
  const std::pair<int, const char*> aiPlans[] = {
      {12, "fire"},          {14, "region_entry"},  {15, "person_stay"},    {16, "car_stay"},  {17, "line_cross"},
      {18, "person_onduty"}, {19, "car_retrograde"}, {20, "package_detect"}, {21, "motorcycle"},
  };
  std::vector<int> writeCommands;
  for (const PlanKind& kind : cameraPlans) {
    addPlanKind(kind);
    writeCommands.push_back(kind.type);
  }
  for (const auto& [command, prefix] : aiPlans) {
    const std::string plan = std::string(prefix) + "_plan";
    addPlanKind({"1", command, {plan}, {{plan + "_enable", plan + "_enable"}}});
    writeCommands.push_back(command);
  }
  registerTransCmd("2017", "11", readPlan);
  for (int command : writeCommands) registerTransCmd("2017", std::to_string(command), writePlan);
  registerTransCmd("2123", zones);
}

}  // namespace camsim::detect
