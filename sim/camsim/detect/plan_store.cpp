// cmd 2017 (timed plans) and cmd 2123 (custom detection zones).
//   2017 command 11 "mark=M&type=N": the kind's switches and entries 1..21, "type=N"
//   2017 command N "mark=M": stores the kind's values; a value that is not a whole
//        number, or a plan word that is none (bit 31 set, a start or end minute above
//        1499; -1, 0 and 1 are empty slots), refuses the write ("-1"); a kind the
//        device does not know: "-1". A fault set for the kind (setPlanFault) refuses
//        the write ("refuse") or carries it out without answering ("unanswered").
//   Seeds: families."trans_cmd_string.cgi".plans, a list of {"mark", "type",
//        "values": {entry key: [numbers in slot order], switch name: number}}, are
//        what the device keeps until a write changes them.
//   2123 even command W "sensor=S": rows <prefix>reign0..17 of W (prefix by W: 2 "pd_",
//        4 "depart_", 6 "face_detect_", 8 "face_recognition_", else "md_"), all 18 and
//        each 0..4194303, or the write is refused; odd command W + 1 reports them
//        (4194303, every cell watched, for a row never written). A sensor the camera
//        does not have (status "support_mutil_sensor_stream": none or 0 one sensor,
//        1 or 2 two, 3 three, more four) is refused ("-1"), and so is a zone command
//        whose plan fault "zone/<command>/<sensor>" is "refuse". The off-post zone
//        (4, 5) needs status "support_departDetect" "1", the face zones (6 to 9)
//        "support_Face_Recognition" "1"; without it both commands are refused.
//   Zone seeds: families."trans_cmd_string.cgi".zones, a list of {"command": W,
//        "sensor": S, "rows": [18 numbers]}; a row given as text is reported as that
//        text (a firmware's unreadable word).
#include "plan_store.h"

#include <cstdint>
#include <mutex>

#include "detect_support.h"

namespace camsim::detect {
namespace {

constexpr int kPlanEntries = 21;
constexpr int kZoneRows = 18;
constexpr int64_t kWatchedRow = 0x3fffff;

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

constexpr int64_t kMaxPlanMinute = 1499;

// A slot value the device takes: an empty slot (-1, 0, 1) or a word with bit 31 clear
// whose start and end minutes are at most 1499.
bool isPlanWord(const std::string& text) {
  if (!isWholeNumber(text)) return false;
  const int64_t word = std::stoll(text);
  if (word == -1 || word == 0 || word == 1) return true;
  if (word < 0 || word > INT32_MAX) return false;
  return (word & 0xFFF) <= kMaxPlanMinute && ((word >> 12) & 0xFFF) <= kMaxPlanMinute;
}

std::string kindName(const std::string& mark, int type) { return mark + "/" + std::to_string(type); }
std::string faultKey(const std::string& kind) { return "plan_fault/" + kind; }

std::mutex& seedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Puts the fixture's plan seeds into the device once, before anything reads or
// writes a plan.
// The fixture's seed list `key` under families."trans_cmd_string.cgi", the first time
// `mark` is asked for on the device (the caller holds seedMutex()); null afterwards or
// when the fixture has none.
const nlohmann::ordered_json* firstSeeds(Device& device, const std::string& mark, const char* key) {
  if (device.familyValue(mark)) return nullptr;
  device.setFamilyValue(mark, "1");
  const auto& settings = device.familySettings("trans_cmd_string.cgi");
  if (!settings.is_object() || !settings.contains(key) || !settings.at(key).is_array()) return nullptr;
  return &settings.at(key);
}

void seed(Device& device) {
  std::lock_guard lock(seedMutex());
  const auto* plans = firstSeeds(device, "plan/seeded", "plans");
  if (!plans) return;
  for (const auto& entry : *plans) {
    if (!entry.is_object() || !entry.contains("values") || !entry.at("values").is_object()) continue;
    const std::string mark = entry.value("mark", "");
    const int type = entry.contains("type") && entry.at("type").is_number_integer() ? entry.at("type").get<int>() : -1;
    const std::string scope = "plan/" + mark + "/" + std::to_string(type) + "/";
    for (const auto& [name, value] : entry.at("values").items()) {
      if (value.is_number_integer()) device.setFamilyValue(scope + name, std::to_string(value.get<int64_t>()));
      if (!value.is_array()) continue;
      for (size_t n = 0; n < value.size() && n < kPlanEntries; ++n)
        if (value[n].is_number_integer())
          device.setFamilyValue(scope + name + std::to_string(n + 1), std::to_string(value[n].get<int64_t>()));
    }
  }
}

void readPlan(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  seed(ctx.device);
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

// The zone kinds by write command, and the status flag a camera reports "1" for when it
// has the kind (none: every camera).
struct ZoneKind {
  int writeCommand;
  const char* prefix;
  const char* capability;
};
constexpr ZoneKind kZoneKinds[] = {
    {0, "md_", nullptr},
    {2, "pd_", nullptr},
    {4, "depart_", "support_departDetect"},
    {6, "face_detect_", "support_Face_Recognition"},
    {8, "face_recognition_", "support_Face_Recognition"},
};

const ZoneKind& zoneKindOf(int writeCommand) {
  for (const ZoneKind& kind : kZoneKinds)
    if (kind.writeCommand == writeCommand) return kind;
  return kZoneKinds[0];
}

const char* zonePrefix(int writeCommand) { return zoneKindOf(writeCommand).prefix; }

bool hasZoneKind(const Device& device, int writeCommand) {
  const char* capability = zoneKindOf(writeCommand).capability;
  return !capability || statusValue(device, capability).value_or("0") == "1";
}

// How many image sensors the camera has, by what its status reports.
int sensorCountOf(const Device& device) {
  const int stream = smallNumber(statusValue(device, "support_mutil_sensor_stream").value_or("0")).value_or(0);
  if (stream <= 0) return 1;
  if (stream <= 2) return 2;
  return stream == 3 ? 3 : 4;
}

std::string zoneScope(int writeCommand, const std::string& sensor) {
  return "zone/" + std::to_string(writeCommand) + "/" + sensor + "/";
}

// Puts the fixture's zone seeds into the device once.
void seedZones(Device& device) {
  std::lock_guard lock(seedMutex());
  const auto* zones = firstSeeds(device, "zone/seeded", "zones");
  if (!zones) return;
  for (const auto& entry : *zones) {
    if (!entry.is_object() || !entry.contains("rows") || !entry.at("rows").is_array()) continue;
    const int writeCommand = entry.value("command", 0);
    const std::string scope = zoneScope(writeCommand, std::to_string(entry.value("sensor", 0)));
    const std::string prefix = std::string(zonePrefix(writeCommand)) + "reign";
    const auto& rows = entry.at("rows");
    for (size_t row = 0; row < rows.size() && row < static_cast<size_t>(kZoneRows); ++row) {
      // A text seed is reported as it stands: the word of a camera whose firmware sends
      // one a client cannot take.
      if (rows[row].is_number_integer())
        device.setFamilyValue(scope + prefix + std::to_string(row), std::to_string(rows[row].get<int64_t>()));
      else if (rows[row].is_string())
        device.setFamilyValue(scope + prefix + std::to_string(row), rows[row].get<std::string>());
    }
  }
}

bool isZoneRow(const std::string& text) {
  if (!isWholeNumber(text)) return false;
  const int64_t word = std::stoll(text);
  return word >= 0 && word <= kWatchedRow;
}

void zones(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  seedZones(ctx.device);
  const int command = typeOf(request.param("command"));
  const std::string sensor = request.param("sensor", "0");
  const auto sensorNumber = smallNumber(sensor);
  if (command < 0 || !sensorNumber || *sensorNumber < 0 || *sensorNumber >= sensorCountOf(ctx.device)) {
    answer.result = "-1";
    return;
  }
  if (ctx.device.familyValue(faultKey("zone/" + std::to_string(command) + "/" + sensor)).value_or("") == "refuse") {
    answer.result = "-1";
    return;
  }
  const int writeCommand = command % 2 == 0 ? command : command - 1;
  if (!hasZoneKind(ctx.device, writeCommand)) {
    answer.result = "-1";
    return;
  }
  const std::string prefix = std::string(zonePrefix(writeCommand)) + "reign";
  const std::string scope = zoneScope(writeCommand, sensor);
  std::vector<std::string> rows;
  for (int row = 0; row < kZoneRows; ++row) rows.push_back(prefix + std::to_string(row));
  if (command == writeCommand) {
    for (const auto& row : rows)
      if (!request.has(row) || !isZoneRow(request.param(row))) {
        answer.result = "-1";
        return;
      }
    storeNumbers(ctx, request, rows, answer, scope);
    return;
  }
  answer.values.emplace_back("sensor", sensor);
  for (const auto& row : rows)
    answer.values.emplace_back(row, ctx.device.familyValue(scope + row).value_or(std::to_string(kWatchedRow)));
}

}  // namespace

void addPlanKind(PlanKind kind) {
  std::lock_guard lock(kindsMutex());
  kinds().push_back(std::move(kind));
}

void writePlan(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  seed(ctx.device);
  const auto kind = findKind(request.param("mark"), typeOf(request.param("command")));
  if (!kind) {
    answer.result = "-1";
    return;
  }
  const std::string fault = ctx.device.familyValue(faultKey(kindName(kind->mark, kind->type))).value_or("");
  if (fault == "refuse") {
    answer.result = "-1";
    return;
  }
  // The first entry key holds the plan words (a work-mode kind's others are its modes
  // and intervals).
  for (int n = 1; n <= kPlanEntries; ++n) {
    const std::string key = kind->entryKeys.front() + std::to_string(n);
    if (request.has(key) && !isPlanWord(request.param(key))) {
      answer.result = "-1";
      return;
    }
  }
  storeNumbers(ctx, request, keysOf(*kind), answer, scopeOf(*kind));
  if (fault == "unanswered") answer.unanswered = true;
}

bool setPlanFault(Device& device, const std::string& kind, const std::string& fault) {
  if (fault != "refuse" && fault != "unanswered" && fault != "none") return false;
  device.setFamilyValue(faultKey(kind), fault);
  return true;
}

nlohmann::ordered_json familyValuesOf(Device& device) {
  seed(device);
  seedZones(device);
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [name, value] : device.familyValues())
    if (name != "plan/seeded" && name != "zone/seeded" && name.rfind("plan_fault/", 0) != 0 && name.rfind("trans_fault/", 0) != 0)
      values[name] = value;
  return values;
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
