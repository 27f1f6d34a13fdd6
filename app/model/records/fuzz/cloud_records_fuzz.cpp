// Fuzz target for the record codecs that read cloud and device JSON. The input is
// handed to the share record as its "permissions" text and expiry and to the stored
// agent reader as text; read as JSON (depth-capped) it goes to every record reader and
// the server target readers, whole and member by member. Nothing may crash, and every
// record that reads must write JSON that reads back to the same JSON (no half-built
// record).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "model/records/ai_agent_model.h"
#include "model/records/ai_recognize_result.h"
#include "model/records/device_auth_model.h"
#include "model/records/device_configs.h"
#include "model/records/device_share_permission_model.h"
#include "model/records/device_sort_model.h"
#include "model/records/json_fields.h"
#include "model/records/small_feature_models.h"

using namespace model;
using nlohmann::json;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// A record that reads writes JSON that reads back and writes the same again.
template <typename Record>
void roundTrips(const json& input) {
  const auto record = Record::fromJson(input);
  if (!record) return;
  const std::string written = record->toJson().dump();
  const auto again = Record::fromJson(json::parse(written));
  require(again.has_value());
  require(again->toJson().dump() == written);
}

void sharePermission(const json& record) {
  const auto share = DeviceSharePermissionModel::fromJson(record);
  require(share.has_value() == record.is_object());
  if (!share) return;
  const Moment epoch{};
  if (share->hasInvalidExpiration()) require(share->isExpiredAt(epoch));
  if (!share->isLimited()) require(!share->isExpiredAt(epoch) && !share->expirationTime());
}

void serverTargets(const json& targets) {
  const auto tags = AIRecognizeResult::transformTagsFromServer(targets);
  const auto name = AIRecognizeResult::summaryNameFromServer(targets);
  require(tags.has_value() == name.has_value());
  if (tags) require(tags->empty() == name->empty());
}

}  // namespace

int fuzz_cloud_records_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sharePermission(json{{"permissions", text}, {"expirationType", "limited"}, {"expiresAt", text}});
  (void)AiAgentModel::fromJsonText(text);

  const auto input = core::json::parseBounded(text, kMaxRecordDepth);
  if (!input) return 0;
  sharePermission(*input);
  serverTargets(*input);
  if (const auto auth = DeviceAuthModel::fromJson(*input)) require(auth->toJson().size() == 10);
  roundTrips<DeviceOperationConfig>(*input);
  roundTrips<PushConfigModel>(*input);
  roundTrips<AiAgentModel>(*input);
  roundTrips<SimModel>(*input);
  roundTrips<DeviceSortModel>(*input);
  if (input->is_object()) {
    for (const auto& [key, value] : input->items()) {
      sharePermission(value);
      serverTargets(value);
      roundTrips<AiAgentModel>(value);
    }
  }
  return 0;
}

std::vector<std::string> fuzz_cloud_records_seeds() {
  return {
      R"({"permissions":{"video.view":true,"message.alarm":false},"expirationType":"Limited","expiresAt":"2025-03-01T12:00:00.5+08:00"})",
      R"({"permissions":"{\"manage.cloudPlayback\":false}","expirationType":"limited","expiresAt":"soon"})",
      R"({"videoAuth":true,"videoControlAuth":true,"alarmMsgAuth":false,"aCloudPlayAuth":true,"tfPlayAuth":true,"settingAuth":true,"aCloudManageAuth":true,"extraAuth":null,"validityTime":1700000000000,"nameOfShare":"Bo"})",
      R"({"deviceConfig":1,"alarmVideoSpeed":12,"cloudFreeDaysInside":7,"tfListShow":1})",
      R"({"key":"k","app_beep":"b.wav","channelId":"c","wechat":true,"app":false,"sms":null,"plname":"p"})",
      R"({"DeviceID":"D1","CurrentAiRole":{"ID":"r","Title":"t","Status":2.5},"CurrentTimbre":{"ID":"v","TimbreName":"Ann"}})",
      R"({"result":"ok","cmd":"sim","sim":"1","iccid":"8986","operator":"x","signal":"4","auto":"0"})",
      R"({"id":"D1","index":3})",
      R"(["人","小车","宠物狗","包裹"])",
  };
}

FuzzSmokePlan cloudRecordsSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_cloud_records, cloudRecordsSmokePlan(fuzz_cloud_records_seeds()))
