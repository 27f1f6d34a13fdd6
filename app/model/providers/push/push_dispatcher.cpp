/*
 * Turns one received message into stored state, UI events and log lines. handle compares the topic
 * with strings built from uid_; a decoded refresh reply goes on to applyReply, which finds its
 * name in a table and awaits the matching member. Such a member writes through the process-wide
 * managers and calls storeCounter, so a co_return ahead of that call leaves the stored version as
 * it was. Slower work is launched with its own copy of the data and may outlast the member that
 * started it. setIdentity has to run first, because topics and store keys come from uid_.
 */
#include "model/providers/push/push_dispatcher.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <chrono>
#include <utility>

#include "core/clock.h"
#include "core/coro.h"
#include "device/device_event_bus.h"
#include "logging/kq_log.h"
#include "model/providers/push/push_log.h"
#include "model/providers/push/app_type_table.h"
#include "model/providers/push/push_events.h"
#include "model/providers/push/refresh_request.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/firmware_manager.h"

namespace model::push {

namespace push_dispatcher_cpp {



// The cast to unsigned char is needed: std::toupper is undefined for negative values, which is
// what bytes above 127 become where plain char is signed.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Copies the bytes as they are, without checking the encoding; handle runs isUtf8 on the result
// before logging or parsing it.
std::string textOf(const std::vector<uint8_t>& payload) { return std::string(payload.begin(), payload.end()); }

using Handler = QCoro::Task<void> (PushDispatcher::*)(const RefreshReply&);

}  // namespace push_dispatcher_cpp


// Keeps a reference to services, so the owner's object must outlive the dispatcher.
// MQTTManagerThree ensures this by declaring services_ before dispatcher_: it is built first and
// destroyed last.
PushDispatcher::PushDispatcher(PushChannelServices& services)
    : services_(services), deviceList_(services), labelSystem_(services) {}

void PushDispatcher::setIdentity(std::string uid, std::optional<std::string> pushMask) {
  uid_ = std::move(uid);
  pushMask_ = std::move(pushMask);
  // Passes uid_, not uid, which has been moved from. Both helpers must be given the same user as
  // the dispatcher, or one reply would be stored under two ids.
  deviceList_.setUser(uid_);
  labelSystem_.setUser(uid_);
}

QCoro::Task<void> PushDispatcher::handle(MqttMessage message) {
  // Dropped before any decoding or logging; a payload of exactly kMaxPayloadBytes still passes.
  if (message.payload.size() > kMaxPayloadBytes) co_return;
  const std::string& topic = message.topic;
  // Topics are compared whole, not by prefix. For user 42 the replies arrive on "42/refresh_data"
  // or "app/42/refresh_data/resp".
  if (topic == uid_ + "/refresh_data" || topic == "app/" + uid_ + "/refresh_data/resp") {
    std::optional<RefreshReply> reply = decodeRefreshReply(message.payload);
    if (!reply) co_return;
    // Only labelSystem replies are filtered by app variant, ignoring case: mask "ab" accepts
    // appType "AB" and drops "AC" before its counter is touched. With no mask set, every
    // labelSystem reply passes.
    if (pushMask_ && reply->name == "labelSystem" &&
        push_dispatcher_cpp::upper(reply->appType) != push_dispatcher_cpp::upper(*pushMask_)) {
      pushLog("RefreshDataApi _pushMask:" + *pushMask_ + " appType:" + reply->appType);
      co_return;
    }
    auto apply = applyReply(std::move(*reply));
    co_await apply;
    co_return;
  }
  const std::string text = push_dispatcher_cpp::textOf(message.payload);
  if (topic == "app/" + uid_ + "/notice/alarm") {
    if (!isUtf8(text)) co_return;
    pushLog("收到notice/alarm通知 " + uid_ + " ");
    pushLog("转换出来的actionString2:" + text);
    const auto notice = parsePushJson(text);
    // The notice must be a JSON object, but none of its fields is read here; the event only says
    // that one came.
    if (!notice || !notice->is_object()) co_return;
    device::uiEventBus().fire(EventReceivedMQTTNoticeAlarmMessage{});
  } else if (topic == "app/" + uid_ + "/RTL") {
    if (!isUtf8(text)) co_return;
    pushLog("转换出来的日志开启通知:" + text);
    const auto request = parsePushJson(text);
    if (!request || !request->is_object()) co_return;
    device::uiEventBus().fire(EventReceivedMQTTSendLog{});
  } else if (topic == "app/" + uid_ + "/appUpdate") {
    if (!isUtf8(text)) co_return;
    pushLog("APP升级:" + text);
    pushLog("APP升级:" + text);
    // Parsing serves only as a check here: any valid JSON passes, and the text is stored as
    // received rather than re-serialised.
    if (!parsePushJson(text)) co_return;
    (void)platform::UserManager::getInstance().setAppUpdateInfo(uid_, text);
  }
}

// Owns the reply for the whole run. The handlers take it by reference and may suspend, so each one
// has to be awaited here; a handler left running would read a destroyed reply.
QCoro::Task<void> PushDispatcher::applyReply(RefreshReply reply) {
  using push_dispatcher_cpp::Handler;
  static const std::array<std::pair<std::string_view, Handler>, 15> kHandlers{{
      {"adSwitch", &PushDispatcher::adSwitch},
      {"userFilterDevicePush", &PushDispatcher::userFilterDevicePush},
      {"cloudService", &PushDispatcher::cloudService},
      {"labelSystem", &PushDispatcher::labelSystemReply},
      {"discountCoupon", &PushDispatcher::discountCoupon},
      {"redMark", &PushDispatcher::redMark},
      {"userConfig", &PushDispatcher::userConfig},
      {"deviceList", &PushDispatcher::deviceList},
      {"systemFilterDevicePush", &PushDispatcher::systemFilterDevicePush},
      {"ota", &PushDispatcher::ota},
      {"operationConfig", &PushDispatcher::operationConfig},
      {"autoRenew", &PushDispatcher::autoRenew},
      {"userInfo", &PushDispatcher::userInfo},
      {"IMC", &PushDispatcher::imc},
      {"capabilityConfig", &PushDispatcher::capabilityConfig},
  }};
  // Names match exactly, including case. A name outside the table falls through the loop: nothing
  // is applied and no counter is stored.
  for (const auto& [name, handler] : kHandlers) {
    if (name != reply.name) continue;
    auto task = (this->*handler)(reply);
    co_await task;
    co_return;
  }
}

// Records the reply's version for this user under the key counterOfCategory gives for the name; a
// category without a key is skipped. Handlers that validate their data call this last, so a
// rejected reply does not move the counter.
void PushDispatcher::storeCounter(const RefreshReply& reply) {
  const std::optional<std::string_view> counter = counterOfCategory(reply.name);
  if (!counter) return;
  (void)stores::ConfigManager::getInstance().setMqttRevApiVersionByName(*counter, uid_, reply.version);
}

void PushDispatcher::versionLine(const std::string& prefix, const RefreshReply& reply, const std::string& middle) {
  pushLog(prefix + std::to_string(reply.version) + middle + reply.data);
}

// ---- the categories ----

QCoro::Task<void> PushDispatcher::adSwitch(const RefreshReply& reply) {
  versionLine("adSwitch Version:", reply, "  data:");
  const auto data = parsePushJson(reply.data);
  if (!data || !data->is_object()) co_return;
  const auto vip = data->find("vip");
  if (vip == data->end() || !vip->is_boolean()) co_return;
  (void)platform::UserManager::getInstance().setCloudVipUserFlag(uid_, vip->get<bool>());
  auto update = updateStartAdContent(vip->get<bool>());
  co_await update;
  storeCounter(reply);
}

// The stored switch is the inverse of the flag: vip true writes false, vip false writes true.
QCoro::Task<void> PushDispatcher::updateStartAdContent(bool vip) {
  (void)stores::ConfigManager::getInstance().setNewCloudSwitch(uid_, !vip);
  co_return;
}

QCoro::Task<void> PushDispatcher::userFilterDevicePush(const RefreshReply& reply) {
  // Launched, not awaited, because dealPushTime can sleep for seconds while the device list is
  // empty. It takes its text by value, since the reply is gone once this handler returns.
  core::launch(dealPushTime(reply.data), "dealPushTime");
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::dealPushTime(std::string data) {
  const auto list = parsePushJson(data);
  if (!list || !list->is_array()) co_return;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // An empty array is a valid message, not an error: it removes the stored deadline of every
  // device now in the list.
  if (list->empty()) {
    for (const ModelPtr& model : services_.devices()) {
      if (model) (void)devices.setDoNotDisturbDeadline(model->id, std::nullopt);
    }
    co_return;
  }
  for (const nlohmann::json& entry : *list) {
    // A malformed entry ends the run; deadlines of the entries before it stay applied.
    if (!entry.is_object()) co_return;
    const auto did = entry.find("did");
    const auto deadline = entry.find("deadline");
    if (did == entry.end() || !did->is_string() || deadline == entry.end() || !deadline->is_number_integer()) co_return;
    ModelList models = services_.devices();
    // Gives the device list up to three seconds to fill. The list is fetched again for each entry,
    // so the limit is per entry: two entries with no devices take six seconds and change nothing.
    for (int wait = 0; models.empty() && wait < 3; ++wait) {
      auto sleep = core::sleepFor(std::chrono::seconds(1));
      co_await sleep;
      models = services_.devices();
    }
    const std::string id = did->get<std::string>();
    const int64_t value = deadline->get<int64_t>();
    for (const ModelPtr& model : models) {
      if (!model || model->id != id) continue;
      model->deadline.set(value);
      model->deadline.refresh();
      (void)devices.setDoNotDisturbDeadline(id, value);
    }
  }
}

QCoro::Task<void> PushDispatcher::cloudService(const RefreshReply& reply) {
  versionLine("cloudService Version:", reply, " data:");
  const auto data = parsePushJson(reply.data);
  // An empty object counts as no data, so it neither replaces the stored text nor moves the
  // counter.
  if (!data || !data->is_object() || data->empty()) co_return;
  (void)stores::ConfigManager::getInstance().setCloudServiceData(uid_, reply.data);
  storeCounter(reply);
  for (const ModelPtr& model : services_.devices()) {
    if (!model) continue;
    // Only devices with a detect mode above 0 are refreshed; an unset mode or 0 is skipped. The
    // refreshes are launched separately, so one slow device does not hold up the others.
    const std::optional<int64_t> mode = model->aiDetectMode.value();
    if (mode && *mode > 0) core::launch(services_.updateDeviceCloud(model->id), "updateDeviceCloud");
  }
}

QCoro::Task<void> PushDispatcher::labelSystemReply(const RefreshReply& reply) {
  pushLog("labelSystem Version::" + std::to_string(reply.version));
  // The counter below is stored without waiting for this task, so it records that the reply was
  // received, not that its labels were applied.
  core::launch(labelSystem_.deallabelSystem(reply.data), "deallabelSystem");
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::discountCoupon(const RefreshReply& reply) {
  versionLine("discountCoupon Version:", reply, " data:");
  (void)stores::ConfigManager::getInstance().setDiscountCouponData(uid_, reply.data);
  storeCounter(reply);
  auto coupon = _dealWithReceivedCouponData(reply.data);
  co_await coupon;
}

QCoro::Task<void> PushDispatcher::_dealWithReceivedCouponData(std::string data) {
  const auto list = parsePushJson(data);
  // The raw text is already stored by now; this only decides about the event. Any JSON array fires
  // it, even an empty one.
  if (list && list->is_array()) device::uiEventBus().fire(EventReceivedNewDiscountCoupon{});
  co_return;
}

QCoro::Task<void> PushDispatcher::redMark(const RefreshReply& reply) {
  versionLine("redMark Version:", reply, " data:");
  // Read before storeCounter, which may overwrite the version compared here. The test is strict:
  // with 7 stored, a repeated reply of version 7 raises no flag or event, while version 8 does.
  const int64_t stored = stores::ConfigManager::getInstance().getMqttRevApiVersionByName("red_mark_version_mqtt", uid_);
  if (reply.version > stored) {
    (void)platform::UserManager::getInstance().setReceivedNewAccountMessageFlag(uid_);
    device::uiEventBus().fire(EventReceivedNewAccountMessage{});
  }
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::userConfig(const RefreshReply& reply) {
  const auto data = parsePushJson(reply.data);
  if (!data) co_return;
  pushLog("userConfig Version:" + std::to_string(reply.version) + " data:" + data->dump());
  if (data->is_object()) {
    // A missing channelId leaves the stored one alone, while null or "" replaces it with no value.
    // Other types are stored as JSON text, so the number 12 becomes "12".
    if (const auto channel = data->find("channelId"); channel != data->end()) {
      std::optional<std::string> value;
      if (channel->is_string()) {
        if (!channel->get<std::string>().empty()) value = channel->get<std::string>();
      } else if (!channel->is_null()) {
        value = channel->dump();
      }
      (void)stores::ConfigManager::getInstance().setAdChannelId(uid_, value);
    }
  }
  storeCounter(reply);
}

QCoro::Task<void> PushDispatcher::systemFilterDevicePush(const RefreshReply& reply) {
  pushLog("systemFilterDevicePush Version:" + reply.data);
  (void)stores::ConfigManager::getInstance().setSystemFilterDevicePushData(uid_, reply.data);
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::_dealWithReceivedSystemFilterDevicePushData(std::string data) {
  (void)parsePushJson(data);
  co_return;
}

QCoro::Task<void> PushDispatcher::ota(const RefreshReply& reply) {
  const auto data = parsePushJson(reply.data);
  if (!data || !data->is_array()) {
    pushLog("OTA Data error " + std::string(data ? "not a list" : "not JSON"));
    co_return;
  }
  pushLog("OTA Data Info: " + data->dump());
  for (const nlohmann::json& element : *data) {
    if (!element.is_object()) {
      pushLog("OTA Data error element is not an object");
      co_return;
    }
    // Records are saved one by one without rollback: if the third fails, the first two stay saved
    // and the counter keeps its old value. An empty array saves nothing but still moves the
    // counter.
    if (!stores::FirmwareManager::getInstance().saveNewMQTTFirmwareInfo(element)) {
      pushLog("OTA Data error the firmware record was not stored");
      co_return;
    }
  }
  storeCounter(reply);
}

QCoro::Task<void> PushDispatcher::operationConfig(const RefreshReply& reply) {
  auto maskTask = services_.clientPushMask();
  const std::string mask = co_await maskTask;
  // A restricted edition ignores the category entirely, so neither the log line nor the counter is
  // written.
  if (isRestrictedEdition(mask)) co_return;
  versionLine("operationConfig版本:", reply, "  数据:");
  storeCounter(reply);
}

QCoro::Task<void> PushDispatcher::autoRenew(const RefreshReply& reply) {
  versionLine("autoRenew Version:", reply, "  data:");
  // The comparison is on the exact text "{}", which is stored as no value; anything else is stored
  // unparsed.
  const std::optional<std::string> value = reply.data == "{}" ? std::nullopt : std::optional<std::string>(reply.data);
  (void)stores::ConfigManager::getInstance().setAutoRenewPurchaseData(uid_, value);
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::userInfo(const RefreshReply& reply) {
  versionLine("userInfo Version:", reply, "  data:");
  // Passes copies of the id and the text, so the task keeps the user it was started for even if
  // setIdentity runs meanwhile.
  core::launch(_dealWithReceivedUserInfoData(uid_, reply.data), "_dealWithReceivedUserInfoData");
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::_dealWithReceivedUserInfoData(std::string uid, std::string data) {
  const auto info = parsePushJson(data);
  if (!info || !info->is_object() || info->empty()) co_return;
  platform::UserManager& users = platform::UserManager::getInstance();
  // Separates absent from null: an absent key gives nullopt and its setter is not called, whereas
  // null gives "" and overwrites the field. Numbers and other types become their JSON text.
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto found = info->find(key);
    if (found == info->end()) return std::nullopt;
    if (found->is_string()) return found->get<std::string>();
    if (found->is_null()) return std::string();
    return found->dump();
  };
  using Setter = bool (platform::UserManager::*)(const std::string&);
  // The setters do not follow the JSON names: "name" goes to userAccount and "realname" to
  // userName.
  static constexpr std::array<std::pair<const char*, Setter>, 4> kFields{{
      {"name", &platform::UserManager::userAccount},
      {"realname", &platform::UserManager::userName},
      {"email", &platform::UserManager::userEmail},
      {"bindtel", &platform::UserManager::userPhone},
  }};
  for (const auto& [key, setter] : kFields) {
    if (const auto value = text(key)) (void)(users.*setter)(*value);
  }
  // An avatar that is present but not a string is passed on as nullopt; a missing key leaves the
  // avatar untouched.
  if (const auto avatar = info->find("avatar"); avatar != info->end()) {
    (void)users.deviceAvatar(avatar->is_string() ? std::optional<std::string>(avatar->get<std::string>()) : std::nullopt);
  }
  if (const auto created = info->find("createtime"); created != info->end() && created->is_string()) {
    QDateTime time = QDateTime::fromString(QString::fromStdString(created->get<std::string>()), Qt::ISODateWithMs);
    if (!time.isValid()) {
      time = QDateTime::fromString(QString::fromStdString(created->get<std::string>()), "yyyy-MM-dd HH:mm:ss");
    }
    // Text without a UTC offset is read as local time, so the milliseconds depend on the machine's
    // time zone. If neither format matches, nothing is stored.
    if (time.isValid()) {
      auto store = services_.setUserRegisterTimestamp(uid, std::to_string(time.toMSecsSinceEpoch()));
      (void)co_await store;
    }
  }
}

QCoro::Task<void> PushDispatcher::imc(const RefreshReply& reply) {
  const auto data = parsePushJson(reply.data);
  if (data && data->is_object()) {
    const auto unread = data->find("unreadCount_IM");
    if (unread != data->end() && unread->is_object()) {
      std::map<std::string, int64_t> marks;
      // All or nothing: {"a":3,"b":"x"} clears whole at "b", and saveNewsMap is not called even
      // for "a". The counter is stored either way.
      bool whole = true;
      for (const auto& [key, value] : unread->items()) {
        if (!value.is_number_integer()) {
          whole = false;
          break;
        }
        marks[key] = value.get<int64_t>();
      }
      if (whole) platform::UserManager::getInstance().saveNewsMap(marks);
    }
  }
  versionLine("unreadCount_IM Version:", reply, "  data:");
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::capabilityConfig(const RefreshReply& reply) {
  versionLine("capabilityConfig Version:", reply, "  data:");
  (void)stores::ConfigManager::getInstance().setCapabilityConfigData(uid_, reply.data);
  storeCounter(reply);
  co_return;
}

QCoro::Task<void> PushDispatcher::deviceList(const RefreshReply& reply) {
  pushLog("deviceList Version:" + std::to_string(reply.version));
  auto apply = deviceList_.apply(reply.data);
  const bool applied = co_await apply;
  // A list that was not applied ends here, so listeners get the event only after the new list and
  // its counter are in place.
  if (!applied) co_return;
  storeCounter(reply);
  device::uiEventBus().fire(EventReceivedMqttDeviceListChanged{});
}

}  // namespace model::push
