#include "device/commands/control/companion_commands.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "device/commands/control/control_request.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"
#include "stores/preferences.h"

namespace device {
namespace {

constexpr TransCmdId kAiAgentMode{4148, 0, "action"};
constexpr TransCmdId kCrySet{4120, 3};
constexpr TransCmdId kCryGet{4120, 4};
constexpr TransCmdId kNoiseSet{4120, 5};
constexpr TransCmdId kNoiseGet{4120, 6};

constexpr const char* kBabyCare = "BabyCareCommand";

template <typename T>
bool storeCompanionValue(stores::Key<T> key, const std::string& did, T value) {
  return stores::Preferences::instance().set(key, did, std::optional<T>(std::move(value)));
}

QCoro::Task<bool> babySet(CameraDevice& device, TransCmdId id, int on, int sensitivity, int interval) {
  auto pending = requestTransCmd(
      device, id, transCmdText(id).add("switch_flag", on).add("sensitivity", sensitivity).add("interval", interval));
  const auto map = co_await std::move(pending);
  if (map) logReply(kBabyCare, *map);
  co_return resultIsZero(map);
}

struct BabyFields {
  std::optional<int64_t>* switchFlag;
  std::optional<int64_t>* sensitivity;
  std::optional<int64_t>* interval;
};

// Only a reply with "switch_flag" fills the fields; a value that is not a number is
// logged and skipped.
void readBabyFields(const ReplyMap& map, BabyFields fields) {
  if (!map.contains("switch_flag")) return;
  if (const auto value = numberIn(map, "switch_flag", kBabyCare)) *fields.switchFlag = *value;
  if (const auto value = numberIn(map, "sensitivity", kBabyCare)) *fields.sensitivity = *value;
  if (const auto value = numberIn(map, "interval", kBabyCare)) *fields.interval = *value;
}

QCoro::Task<bool> babyGet(CameraDevice& device, TransCmdId id, BabyFields fields) {
  auto self = core::guard(&device);
  auto pending = requestTransCmd(device, id);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  logReply(kBabyCare, *map);
  readBabyFields(*map, fields);
  co_return resultIsZero(map);
}

}  // namespace

QCoro::Task<bool> FeederCommand::getFeederParam() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, std::string("get_feeder_param.cgi?"), replyIdIs(kFeederParamReplyId));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map || !(map->contains("lock_status") || map->contains("led_status") || map->contains("dnd_num")))
    co_return false;
  _updateFeederParamCache(*map);
  co_return true;
}

void FeederCommand::_updateFeederParamCache(const ReplyMap& map) {
  feederParamMap = map;
  if (map.contains("lock_status")) feederChildLockStatus = parseWholeNumber(map.value("lock_status"));
  if (map.contains("led_status")) feederLedStatus = parseWholeNumber(map.value("led_status"));
  feederDndPlans = dndPlansOf(map);
  (void)_saveFeederParamCache();  // each write logs its own failure
}

std::string FeederCommand::dndPlansJson(const std::vector<FeederDndPlan>& plans) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const FeederDndPlan& plan : plans) list.push_back({{"id", plan.id}, {"days", plan.days}, {"status", plan.status}});
  return list.dump();
}

bool FeederCommand::_saveFeederParamCache() {
  const std::string& did = session().id;
  const bool lock = setFeederChildLockStatusValue(did, feederChildLockStatus.value_or(0));
  const bool led = setFeederLedStatusValue(did, feederLedStatus.value_or(0));
  const bool dnd = setFeederDndPlansValue(did, dndPlansJson(feederDndPlans));
  if (!(lock && led && dnd)) KQLog::warn("FeederCommand: the feeder values of " + did + " were not all saved");
  return lock && led && dnd;
}

bool FeederCommand::setFeederChildLockStatusValue(const std::string& did, int64_t value) {
  return storeCompanionValue<int64_t>(stores::keys::feederChildLockStatus, did, value);
}
bool FeederCommand::setFeederLedStatusValue(const std::string& did, int64_t value) {
  return storeCompanionValue<int64_t>(stores::keys::feederLedStatus, did, value);
}
bool FeederCommand::setFeederDndPlansValue(const std::string& did, const std::string& json) {
  return storeCompanionValue<std::string>(stores::keys::feederDndPlans, did, json);
}

QCoro::Task<bool> DogActionCommand::getAiAgentModelType() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestTransCmd(device, kAiAgentMode);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  auto required = [&map](const char* key) -> std::optional<int64_t> {
    const auto value = parseWholeNumber(map->value(key));
    if (!value) KQLog::warn(std::string("\"") + key + "\" missing or not a number in the AI companion reply",
                            "DogCommand");
    return value;
  };
  const auto greet = required("greet_mode");
  if (!greet) co_return false;
  const auto subtype = required("subtype_mode");
  if (!subtype) co_return false;
  (void)setAiDeviceModeTypeValue(device.id, *greet == 0 ? 0 : *subtype + 1);  // best effort, as the read goes on
  const auto language = required("language");
  if (!language) co_return false;
  (void)setAiDeviceLanguageValue(device.id, *language);
  co_return true;
}

bool DogActionCommand::setAiDeviceModeTypeValue(const std::string& did, int64_t value) {
  return storeCompanionValue<int64_t>(stores::keys::aiDeviceMode, did, value);
}
bool DogActionCommand::setAiDeviceLanguageValue(const std::string& did, int64_t value) {
  return storeCompanionValue<int64_t>(stores::keys::aiDeviceLanguage, did, value);
}

QCoro::Task<bool> BabyCareCommand::controlCryDetectData(int on, int sensitivity, int interval) {
  return babySet(_command, kCrySet, on, sensitivity, interval);
}
QCoro::Task<bool> BabyCareCommand::getCryDetectData() {
  return babyGet(_command, kCryGet, {&cryDetectSwitchFlag, &cryDetectSensitivity, &cryDetectInterval});
}
QCoro::Task<bool> BabyCareCommand::controlNoiseDetectData(int on, int sensitivity, int interval) {
  return babySet(_command, kNoiseSet, on, sensitivity, interval);
}
QCoro::Task<bool> BabyCareCommand::getNoiseDetectData() {
  return babyGet(_command, kNoiseGet, {&noiseDetectSwitchFlag, &noiseDetectSensitivity, &noiseDetectInterval});
}

}  // namespace device
