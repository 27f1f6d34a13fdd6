#include "device/commands/detect/plan_command.h"

#include <QCoroTask>
#include <array>
#include <string>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/detect_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kPlanMark = 212;
constexpr int kZoneCmd = 2123;

struct PlanFamily {
  int type;                  // read type, and write command
  const char* entryKey;      // "record_plan" → record_plan1 .. record_plan21
  const char* readSwitch;    // the switch key a read reply carries
  const char* readSwitch2;   // a second accepted read switch key, or null
  const char* writeSwitch;   // the switch key a write sends
};

// Indexed by PlanCommand::Family.
constexpr std::array<PlanFamily, 5> kFamilies{{
    {2, "motion_push_plan", "motion_push_enable", nullptr, "motion_push_plan_enable"},
    {1, "motion_record_plan", "motion_record_enable", nullptr, "motion_record_plan_enable"},
    {3, "record_plan", "record_plan_enable", nullptr, "record_plan_enable"},
    {14, "mode_plan", "mode_switch_plan_enable", nullptr, "mode_switch_plan_enable"},
    {25, "time_lapse_record_plan", "time_lapse_record_plan_enable", "record_plan_enable",
     "time_lapse_record_plan_enable"},
}};

struct ZoneKind {
  int writeCommand;
  const char* prefix;
};
constexpr ZoneKind kZoneKinds[] = {
    {0, "md_"}, {2, "pd_"}, {4, "depart_"}, {6, "face_detect_"}, {8, "face_recognition_"},
};

const char* zonePrefix(int writeCommand) {
  for (const ZoneKind& kind : kZoneKinds)
    if (kind.writeCommand == writeCommand) return kind.prefix;
  return "md_";
}

std::string numbered(const char* key, size_t n) { return std::string(key) + std::to_string(n); }

bool tooShort(const std::vector<int64_t>& list, size_t needed, const char* operation) {
  if (list.size() >= needed) return false;
  KQLog::warn(std::string(operation) + ": " + std::to_string(list.size()) + " entries where " +
                  std::to_string(needed) + " are needed; nothing written",
              "PlanCommand");
  return true;
}

}  // namespace

std::optional<ReplyMap>& PlanCommand::dataOf(Family family) {
  switch (family) {
    case Family::motionAlarm: return motionAlarmPlanData;
    case Family::detectionRecord: return detectionRecordPlanData;
    case Family::realTimeRecord: return realTimeRecordPlanData;
    case Family::workMode: return workModePlanData;
    case Family::aovRecord: break;
  }
  return aovRecordPlanData;
}

QCoro::Task<bool> PlanCommand::readPlan(Family family) {
  const PlanFamily& row = kFamilies[static_cast<size_t>(family)];
  auto text = detect::transCmd(detect::kPlanCmd, detect::kPlanRead).add("mark", kPlanMark).add("type", row.type).build();
  auto pending = detect::request(session(), std::move(text),
                                 detect::transReply(detect::kPlanCmd, detect::kPlanRead, "type=" + std::to_string(row.type) + ";"));
  auto map = co_await std::move(pending);
  if (!map) co_return false;
  if (map->contains(row.readSwitch) || (row.readSwitch2 && map->contains(row.readSwitch2))) dataOf(family) = *map;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> PlanCommand::writePlan(Family family, int planSwitch, std::vector<int64_t> plans) {
  const PlanFamily& row = kFamilies[static_cast<size_t>(family)];
  if (tooShort(plans, detect::kPlanSlots, row.entryKey)) co_return false;
  auto builder = detect::transCmd(detect::kPlanCmd, row.type);
  builder.add("mark", kPlanMark);
  for (size_t n = 1; n <= detect::kPlanSlots; ++n) builder.add(numbered(row.entryKey, n), plans[n - 1]);
  builder.add(row.writeSwitch, planSwitch);
  if (family == Family::aovRecord) builder.add("record_plan_enable", 0);
  auto pending = detect::request(session(), builder.build(), detect::transReply(detect::kPlanCmd, row.type));
  const auto map = co_await std::move(pending);
  co_return map && detect::statusOrResultZero(*map);
}

QCoro::Task<bool> PlanCommand::getMotionAlarmPlan() { return readPlan(Family::motionAlarm); }
QCoro::Task<bool> PlanCommand::getDetectionReocrdPlan() { return readPlan(Family::detectionRecord); }
QCoro::Task<bool> PlanCommand::getReocrdPlan() { return readPlan(Family::realTimeRecord); }
QCoro::Task<bool> PlanCommand::getWorkModePlan() { return readPlan(Family::workMode); }
QCoro::Task<bool> PlanCommand::getAovRecordPlan() { return readPlan(Family::aovRecord); }

QCoro::Task<bool> PlanCommand::setMotionAlarmPlan(int planSwitch, std::vector<int64_t> plans) {
  return writePlan(Family::motionAlarm, planSwitch, std::move(plans));
}
QCoro::Task<bool> PlanCommand::setDetectionReocrdPlan(int planSwitch, std::vector<int64_t> plans) {
  return writePlan(Family::detectionRecord, planSwitch, std::move(plans));
}
QCoro::Task<bool> PlanCommand::setReocrdPlan(int planSwitch, std::vector<int64_t> plans) {
  return writePlan(Family::realTimeRecord, planSwitch, std::move(plans));
}
QCoro::Task<bool> PlanCommand::setAovRecordPlan(std::vector<int64_t> plans) {
  return writePlan(Family::aovRecord, 0, std::move(plans));
}

QCoro::Task<bool> PlanCommand::setWorkModePlan(int planSwitch, std::vector<int64_t> modeTypes,
                                               std::vector<int64_t> plans, std::vector<int64_t> wakeIntervals) {
  const PlanFamily& row = kFamilies[static_cast<size_t>(Family::workMode)];
  if (tooShort(plans, detect::kPlanSlots, "mode_plan") || tooShort(modeTypes, detect::kPlanSlots, "mode_type") ||
      tooShort(wakeIntervals, detect::kPlanSlots, "wake_interval"))
    co_return false;
  auto builder = detect::transCmd(detect::kPlanCmd, row.type);
  builder.add("mark", kPlanMark);
  for (size_t n = 1; n <= detect::kPlanSlots; ++n) {
    builder.add(numbered("mode_plan", n), plans[n - 1]);
    builder.add(numbered("mode_type", n), modeTypes[n - 1]);
    builder.add(numbered("wake_interval", n), wakeIntervals[n - 1]);
  }
  builder.add(row.writeSwitch, planSwitch);
  auto pending = detect::request(session(), builder.build(), detect::transReply(detect::kPlanCmd, row.type));
  const auto map = co_await std::move(pending);
  co_return map && detect::statusOrResultZero(*map);
}

QCoro::Task<bool> PlanCommand::getAlarmCustomeZone(int command, int sensor) {
  auto text = detect::transCmd(kZoneCmd, command).add("sensor", sensor).build();
  auto pending = detect::request(session(), std::move(text), detect::transReply(kZoneCmd, command));
  auto map = co_await std::move(pending);
  if (!map) co_return false;
  customeZoneData = *map;
  co_return detect::resultZero(*map);
}

QCoro::Task<bool> PlanCommand::setAlarmCustomeZone(int command, std::vector<int64_t> rows, int sensor) {
  if (tooShort(rows, kZoneRows, "zone rows")) co_return false;
  const std::string prefix = std::string(zonePrefix(command)) + "reign";
  auto builder = detect::transCmd(kZoneCmd, command);
  builder.add("sensor", sensor);
  for (size_t row = 0; row < kZoneRows; ++row) builder.add(prefix + std::to_string(row), rows[row]);
  auto pending = detect::request(session(), builder.build(), detect::transReply(kZoneCmd, command));
  const auto map = co_await std::move(pending);
  co_return map && detect::statusOrResultZero(*map);
}

}  // namespace device
