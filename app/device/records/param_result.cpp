#include "device/records/param_result.h"

#include "device/records/record_values.h"

namespace device {
namespace {

constexpr std::string_view kParamRecord = "ParamResult";

std::optional<std::string> textOf(const ReplyMap& map, std::string_view key) {
  if (const std::string* value = map.find(key)) return *value;
  return std::nullopt;
}

// The key's whole number (`absent` when the key is missing); a value that is not one
// leaves the field as it is, logged.
void readNumber(const ReplyMap& map, std::string_view key, const char* absent, int& field) {
  const std::string text = map.value(key, absent);
  if (const auto value = parseInt(text)) field = *value;
  else logBadValue(kParamRecord, key, text);
}

}  // namespace

ParamResult ParamResult::fromReply(const CommandResult& reply) {
  ParamResult record;
  if (!reply.isSuccess) return record;
  record.isSuccess = true;
  const ReplyMap& map = record.sourceData.emplace(reply.getMap());
  readNumber(map, "disable_audio", "-1", record.disable_audio);
  readNumber(map, "LightingLamp", "0", record.LightingLamp);
  readNumber(map, "12h_mode_support", "0", record.support12HourMode);
  record.nowParam = textOf(map, "now");
  record.tzParam = textOf(map, "tz");
  record.cpu = textOf(map, "CPU");
  record.wifiParam = WiFiParam{textOf(map, "wifi_ssid")};
  record.alarmMotionParam = AlarmMotionParam{textOf(map, "alarm_motion_armed"),
                                             textOf(map, "alarm_motion_sensitivity"),
                                             map.value("CloudVideoDuration", "-1")};
  record.ip = textOf(map, "ip");
  return record;
}

std::string ParamResult::toString() const { return sourceData ? replyMapText(*sourceData) : "null"; }

FactoryResult FactoryResult::fromReply(const CommandResult& reply) {
  FactoryResult record;
  if (!reply.isSuccess) return record;
  const ReplyMap& map = record.sourceData.emplace(reply.getMap());
  record.support_cloud_storage = textOf(map, "support_cloud_storage");
  return record;
}

std::string FactoryResult::toString() const { return sourceData ? replyMapText(*sourceData) : "null"; }

}  // namespace device
