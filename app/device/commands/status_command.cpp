#include "device/commands/status_command.h"

#include <functional>
#include <span>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/record_values.h"
#include "stores/preferences.h"

namespace device {
namespace {

constexpr std::chrono::seconds kLoginReplyWait{30};
constexpr std::chrono::seconds kStatusQueryWait{5};
constexpr const char* kFactoryPasswordLabel = "初始密码";
constexpr const char* kPasswordLabel = "****";

std::string& factoryPasswordSetting() {
  static std::string password = "730592";
  return password;
}

int64_t clockSeconds() { return core::Clock::instance().nowMsSinceEpoch() / 1000; }

ReplyFilter statusReplyFilter() {
  return [](int cmd, const std::vector<uint8_t>&) { return cmd == kStatusReplyId; };
}

// How one reply value of the second and AI-companion queries is read. Strict: a value
// that is not a whole number leaves the field as it was (logged, nothing persisted).
// Lenient: such a value gives the row's fallback.
enum class Read { Text, Lenient, Strict };

struct ReplyRow {
  std::string_view key;
  Read read;
  int fallback = 0;
  bool zeroWhenAbsent = false;
  void (*number)(StatusCommand&, int) = nullptr;
  void (*text)(StatusCommand&, const std::string&) = nullptr;
  bool (*persist)(const std::string& did, const StatusCommand&, const std::string& value) = nullptr;
};

#define NUMBER(field) [](StatusCommand& s, int v) { s.field = v; }
#define TEXT(field) [](StatusCommand& s, const std::string& v) { s.field = v; }
#define SAVE_FIELD(writer, field) \
  [](const std::string& did, const StatusCommand& s, const std::string&) { return StatusCommand::writer(did, s.field); }
#define SAVE_TEXT(writer) \
  [](const std::string& did, const StatusCommand&, const std::string& v) { return StatusCommand::writer(did, v); }

const ReplyRow kOtherRows[] = {
    {"category", Read::Lenient, -1, false, NUMBER(category), nullptr, SAVE_FIELD(saveDeviceCategory, category)},
    {"audio_16k", Read::Text, 0, false, nullptr, nullptr, SAVE_TEXT(saveUidSupportAudio16K)},
    {"get_stream_fail", Read::Strict, 0, true, NUMBER(getStreamFail)},
    {"support_work_mode_plan", Read::Strict, 0, true, NUMBER(supportWorkModePlan), nullptr,
     SAVE_FIELD(setSupportWorkModePlan, supportWorkModePlan)},
    {"support_smoke_adc_sensor", Read::Text, 0, false, nullptr, nullptr, SAVE_TEXT(saveSupportSmokeAdcSensor)},
    {"smart_to_aov_battery", Read::Strict, 0, false, NUMBER(smartToAovBattery)},
    {"smart_to_sleep_battery", Read::Strict, 0, false, NUMBER(smartToSleepBattery)},
    {"aov_to_sleep_battery", Read::Strict, 0, false, NUMBER(aovToSleepBattery)},
    {"support_record_smart_mode", Read::Strict, 0, false, NUMBER(supportRecordSmartMode)},
    {"tf_capacity", Read::Strict, 0, false, NUMBER(tfCapacity)},
    {"support_5d_virtual", Read::Strict, 0, false, NUMBER(support5dVirtual)},
    {"support_new_heartbeat", Read::Text, 0, false, nullptr, TEXT(support_new_heartbeat)},
    {"no_night_mode", Read::Lenient, 0, true, NUMBER(noNightMode)},
    {"no_work_mode", Read::Lenient, 0, true, NUMBER(noWorkMode)},
    {"support_new_voice_prompt", Read::Lenient, 0, true, NUMBER(supportNewVoicePrompt)},
    {"support_record_mode", Read::Lenient, 0, false, NUMBER(support_record_mode)},
    {"no_support_custom_voice", Read::Lenient, 0, false, NUMBER(no_support_custom_voice)},
    {"snap_pixel", Read::Text, 0, false, nullptr, TEXT(snap_pixel)},
    {"profession_security_device", Read::Lenient, 0, true, NUMBER(profession_security_device)},
    {"bs_position_support", Read::Lenient, 0, true, NUMBER(bs_position_support)},
};

const ReplyRow kDp6vRows[] = {
    {"ai_enable", Read::Lenient, -1, false, NUMBER(ai_enable), nullptr, SAVE_FIELD(saveDeviceSupportAiChat, ai_enable)},
    {"gimbal_type", Read::Lenient, -1, false, NUMBER(gimbal_type), nullptr,
     SAVE_FIELD(saveDeviceSupportPTZ, gimbal_type)},
    {"platform_type", Read::Text, 0, false, nullptr, TEXT(plate_form),
     SAVE_FIELD(setAiDevicePlateFormTypeValue, plate_form)},
    {"appid", Read::Text, 0, false, nullptr, TEXT(app_id), SAVE_FIELD(setAiDeviceAppIdValue, app_id)},
    {"control_dial", Read::Strict, 0, false, NUMBER(control_dial), nullptr,
     SAVE_FIELD(saveDeviceSupportMorePTZ, control_dial)},
    {"product_type", Read::Text, 0, false, nullptr, TEXT(product_type),
     SAVE_FIELD(setDeviceProductionTypeValue, product_type)},
    {"factory_name", Read::Text, 0, false, nullptr, TEXT(factory_name),
     SAVE_FIELD(setDeviceFactoryNameValue, factory_name)},
    {"action_set", Read::Strict, 0, false, NUMBER(actionType), nullptr, SAVE_FIELD(saveDeviceSupportAction, actionType)},
    {"function_options", Read::Strict, 0, false,
     [](StatusCommand& s, int v) {
       s.funcLight = (v & 0x1) != 0;
       s.funcWater = (v & 0x2) != 0;
     },
     nullptr,
     [](const std::string& did, const StatusCommand& s, const std::string&) {
       const bool light = StatusCommand::saveDeviceSupportCarLight(did, s.funcLight);
       return StatusCommand::saveDeviceSupportWater(did, s.funcWater) && light;
     }},
    {"region_value", Read::Text, 0, false, nullptr, TEXT(region_value), SAVE_FIELD(setDeviceRegionValue, region_value)},
};

#undef NUMBER
#undef TEXT
#undef SAVE_FIELD
#undef SAVE_TEXT

void applyRows(StatusCommand& layer, std::span<const ReplyRow> rows, const ReplyMap& map, const std::string& did,
               std::string_view query) {
  for (const ReplyRow& row : rows) {
    const std::string* value = map.find(row.key);
    if (!value) {
      if (row.zeroWhenAbsent) row.number(layer, 0);
      continue;
    }
    switch (row.read) {
      case Read::Text:
        if (row.text) row.text(layer, *value);
        break;
      case Read::Lenient:
        row.number(layer, parseInt(*value).value_or(row.fallback));
        break;
      case Read::Strict: {
        const auto number = parseInt(*value);
        if (!number) {
          logBadValue(query, row.key, *value);
          continue;
        }
        row.number(layer, *number);
        break;
      }
    }
    if (row.persist) row.persist(did, layer, *value);
  }
}

template <typename T>
bool store(stores::Key<T> key, const std::string& did, T value) {
  return stores::Preferences::instance().set(key, did, std::optional<T>(std::move(value)));
}

}  // namespace

QCoro::Task<std::shared_ptr<StatusResult>> StatusCommand::getStatus(bool useCache, std::optional<int> currentChns,
                                                                    std::chrono::seconds timeInterval) {
  if (useCache) co_return std::shared_ptr<StatusResult>(_statusResult);  // a copy (g++ 12 moves from a member)
  const int64_t now = clockSeconds();
  const bool due = _statusTime == 0 || now - _statusTime >= timeInterval.count();
  if (!due || (_isLoading && !currentChns))
    co_return std::shared_ptr<StatusResult>(_statusResult);  // a copy (g++ 12 moves from a member)
  _isLoading = true;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  std::string text = device.isVirtualId ? "get_status.cgi?vuid=" + device.id + "&" : "get_status.cgi?";
  if (currentChns) text += "#" + std::to_string(*currentChns);
  bool written = false;
  // (g++ 12: no temporaries with destructors inside the co_await expression.)
  std::function<QCoro::Task<bool>()> send = [&device, &written, text]() -> QCoro::Task<bool> {
    written = co_await device.writeCgi(text, true, kDefaultWriteTimeout);
    co_return written;
  };
  auto pending = device.p2pCommand().sendAndWait(std::move(send), statusReplyFilter(), kStatusQueryWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  _isLoading = false;
  if (!reply.isSuccess) {
    if (written && _statusResult) _statusResult->currentChn = -1;
    co_return std::shared_ptr<StatusResult>(_statusResult);  // a copy (g++ 12 moves from a member)
  }
  _statusTime = now;
  setStatusResult(std::make_shared<StatusResult>(StatusResult::fromReply(reply)));
  co_return std::shared_ptr<StatusResult>(_statusResult);  // a copy (g++ 12 moves from a member)
}

QCoro::Task<bool> StatusCommand::getStatusOther(std::chrono::seconds timeout) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait("trans_cmd_string.cgi?cmd=8000&command=0&",
                                                     transCmdFilter("cmd=8000;", "command=0;"), timeout,
                                                     {.needLogin = true, .timeout = timeout});
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess) co_return false;
  const ReplyMap map = reply.getMap();
  applyRows(*this, kOtherRows, map, device.id, "getStatusOther");
  co_return map.value("result") == "0";
}

QCoro::Task<bool> StatusCommand::getStatusDP6V() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait("trans_cmd_string.cgi?cmd=4121&action=3&",
                                                     transCmdFilter("cmd=4121;", "action=3;"), kStatusQueryWait);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess) co_return false;
  const ReplyMap map = reply.getMap();
  applyRows(*this, kDp6vRows, map, device.id, "getStatusDP6V");
  co_return map.value("result") == "0";
}

QCoro::Task<std::shared_ptr<StatusResult>> StatusCommand::login(std::string user, std::string password) {
  return loginWith(std::move(user), std::move(password), false);
}

QCoro::Task<std::shared_ptr<StatusResult>> StatusCommand::loginByNvr(std::string user, std::string password) {
  return loginWith(std::move(user), std::move(password), true);
}

QCoro::Task<std::shared_ptr<StatusResult>> StatusCommand::loginWith(std::string user, std::string password,
                                                                    bool nvr) {
  auto unfilled = std::make_shared<StatusResult>();
  CameraDevice& device = session();
  if (device.p2pConnect().p2pConnectState() != ClientConnectState::CONNECT_STATUS_ONLINE) co_return unfilled;
  auto self = core::guard(&device);
  const auto handle = device.clientPtr();
  ReplyFilter filter = [nvr, id = device.id](int cmd, const std::vector<uint8_t>& data) {
    return isLoginReply(nvr, id, cmd, data);
  };
  std::function<QCoro::Task<bool>()> send = [handle, user, password]() -> QCoro::Task<bool> {
    const auto ok = co_await AppP2PApi::getInstance().clientLogin(handle, user, password);
    co_return ok.ok() && *ok.value;
  };
  auto pending = device.p2pCommand().sendAndWait(std::move(send), std::move(filter), kLoginReplyWait, nvr);
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, unfilled);
  if (!reply.isSuccess) co_return unfilled;
  setStatusResult(std::make_shared<StatusResult>(StatusResult::fromReply(reply)));
  co_return std::shared_ptr<StatusResult>(_statusResult);  // a copy (g++ 12 moves from a member)
}

std::string StatusCommand::displayPassword(const std::string& password) {
  return password == factoryPasswordSetting() ? kFactoryPasswordLabel : kPasswordLabel;
}

void StatusCommand::setFactoryPassword(std::string password) { factoryPasswordSetting() = std::move(password); }
const std::string& StatusCommand::factoryPassword() { return factoryPasswordSetting(); }

void StatusCommand::setStatusResult(std::shared_ptr<StatusResult> result) {
  _statusResult = std::move(result);
  P2PBasisDevice& device = session();
  std::shared_ptr<const StatusResult> record = _statusResult;
  device.notifyListeners<P2PBasisDevice&, std::shared_ptr<const StatusResult>, const DeviceModel*>(
      [&device, record](const StatusListener& listener) { listener(device, record, nullptr); });
}

bool StatusCommand::saveDeviceCategory(const std::string& did, int value) {
  return store<int64_t>(stores::keys::deviceCategory, did, value);
}
bool StatusCommand::saveUidSupportAudio16K(const std::string& did, const std::string& value) {
  return store(stores::keys::supportAudio16k, did, value);
}
bool StatusCommand::setSupportWorkModePlan(const std::string& did, int value) {
  return store<int64_t>(stores::keys::supportWorkModePlan, did, value);
}
bool StatusCommand::saveSupportSmokeAdcSensor(const std::string& did, const std::string& value) {
  return store(stores::keys::supportSmokeAdcSensor, did, value);
}
bool StatusCommand::saveDeviceSupportAiChat(const std::string& did, int value) {
  return store<int64_t>(stores::keys::deviceAiChat, did, value);
}
bool StatusCommand::saveDeviceSupportPTZ(const std::string& did, int value) {
  return store<int64_t>(stores::keys::deviceCarPtz, did, value);
}
bool StatusCommand::setAiDevicePlateFormTypeValue(const std::string& did, const std::string& value) {
  return store(stores::keys::aiDevicePlateFormType, did, value);
}
bool StatusCommand::setAiDeviceAppIdValue(const std::string& did, const std::string& value) {
  return store(stores::keys::aiDeviceAppId, did, value);
}
bool StatusCommand::saveDeviceSupportMorePTZ(const std::string& did, int value) {
  return store<int64_t>(stores::keys::deviceMorePtz, did, value);
}
bool StatusCommand::setDeviceProductionTypeValue(const std::string& did, const std::string& value) {
  return store(stores::keys::deviceProductType, did, value);
}
bool StatusCommand::setDeviceFactoryNameValue(const std::string& did, const std::string& value) {
  return store(stores::keys::deviceFactoryName, did, value);
}
bool StatusCommand::saveDeviceSupportAction(const std::string& did, int value) {
  return store<int64_t>(stores::keys::deviceCarAction, did, value);
}
bool StatusCommand::saveDeviceSupportCarLight(const std::string& did, bool value) {
  return store(stores::keys::deviceCarLight, did, value);
}
bool StatusCommand::saveDeviceSupportWater(const std::string& did, bool value) {
  return store(stores::keys::deviceCarWater, did, value);
}
bool StatusCommand::setDeviceRegionValue(const std::string& did, const std::string& value) {
  return store(stores::keys::deviceRegion, did, value);
}

}  // namespace device
