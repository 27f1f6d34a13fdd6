/*
 * Applies a pushed account device list in stages: a count on the raw text, the parse, a check of
 * the entries, the writes, then the connects. The entries are all checked before the first is
 * applied, so a bad one at the end leaves no half-applied list. applyP2p tells for each entry
 * whether its device still waits for a first connect, and connectFirstAdd takes those devices one
 * by one once the batch has closed.
 */
#include "model/providers/push/device_list_push.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/providers/push/push_log.h"
#include "model/providers/push/refresh_reply.h"
#include "model/records/device_share_permission_model.h"
#include "model/view_model/device_enums.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model::push {

namespace device_list_push_cpp {

constexpr const char* kTag = "MQTT";
constexpr int kConnectTries = 5;


bool isRuvoEdition(const std::string& mask) { return mask == "RUVO" || mask == "RUVOPRO"; }

// Whether the text is a JSON list of more than `most` elements: counted without building
// the list, and stopped at the first element too many (or at a depth the parse of the
// list would refuse anyway).
bool listLongerThan(std::string_view text, size_t most) {
  // A SAX handler, where returning false ends the parse. depth is 0 outside the list, 1 directly
  // in it and higher inside an element. With most = 2, the text [1,{"a":[5]},3] counts the 1 and
  // the object, passes over the 5 at depth 3 and stops at the last 3, the third element.
  struct Counter : nlohmann::json_sax<nlohmann::json> {
    size_t most;
    size_t depth = 0;
    size_t elements = 0;
    bool longer = false;
    explicit Counter(size_t limit) : most(limit) {}
    // An element of the list when at depth 1; anything at depth 0 is no list: stop.
    bool value() {
      if (depth == 1 && ++elements > most) longer = true;
      return depth > 0 && !longer;
    }
    // A nested container is counted as one element of its parent and only then entered; raising
    // depth first would leave it out of the count.
    bool open() {
      const bool counted = value();
      return counted && ++depth <= static_cast<size_t>(kMaxJsonDepth);
    }
    bool close() {
      --depth;
      return true;
    }
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
      if (depth == 0) {
        ++depth;
        return true;
      }
      return open();
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } counter(most);
  (void)nlohmann::json::sax_parse(text, &counter, nlohmann::json::input_format_t::json, false);
  // The flag decides, not the result of sax_parse, which is also false for malformed or too deep
  // text. Such text is left to the full parse in apply.
  return counter.longer;
}

// A map without "did" passes, but one whose "did" is a number or null does not: applyP2p reads the
// member as a string, and get would throw on another type.
bool isP2pMap(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto did = value.find("did");
  return did == value.end() || did->is_string();
}

}  // namespace device_list_push_cpp


QCoro::Task<bool> DeviceListPush::apply(std::string data) {
  // A list longer than an account can hold is not this account's list: nothing of it
  // is kept, not even as the copy the device list falls back to. It is told from the
  // text without building it.
  if (data.size() <= kMaxPayloadBytes && device_list_push_cpp::listLongerThan(data, kMaxAccountDevices)) {
    pushLog("deviceList push refused: more than " + std::to_string(kMaxAccountDevices) +
            " entries, more than an account holds");
    co_return false;
  }
  const auto list = parsePushJson(data);
  (void)stores::ConfigManager::getInstance().setMqttDeviceList(uid_, data);
  if (!list || !list->is_array()) {
    KQLog::file("自研p2p数据解析异常 " + std::string(list ? "not a list" : "not JSON"), device_list_push_cpp::kTag, true);
    co_return false;
  }
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object() || !entry.contains("did") || !entry["did"].is_string()) {
      KQLog::file("自研p2p数据解析异常 entry without a device id", device_list_push_cpp::kTag, true);
      co_return false;
    }
  }
  pushLog("测试数据 mqtt device List da " + list->dump());
  auto maskTask = services_.clientPushMask();
  const std::string mask = co_await maskTask;
  const bool sharesFromEntries = device_list_push_cpp::isRuvoEdition(mask);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();

  // Every entry's values reach the disk in one transaction; the devices added for the
  // first time are connected after it.
  std::vector<std::string> firstAdded;
  size_t disabledCount = 0;
  size_t unsaved = 0;
  {
    // Nothing in this block awaits, so no other coroutine on this thread can write between the
    // entries while the batch is open. The connects sleep, so they have to stay behind it.
    stores::Preferences::Batch batch(stores::Preferences::instance());
    const bool registered = services_.deviceProviderRegistered();
    for (const nlohmann::json& entry : *list) {
      const std::string did = entry["did"].get<std::string>();
      const auto rawDisabled = entry.find("disabled");
      // Only a JSON true disables: 1, "true", null and a missing member all read as enabled.
      const bool disabled = rawDisabled != entry.end() && rawDisabled->is_boolean() && rawDisabled->get<bool>();
      if (!devices.setDeviceDisabled(uid_, did, disabled)) ++unsaved;
      if (disabled) ++disabledCount;
      if (const auto info = std::dynamic_pointer_cast<DeviceInfo>(devices.getDeviceInfo(did))) info->setDisabled(disabled);
      const ModelPtr model = registered ? services_.deviceModel(did) : nullptr;
      if (model) model->isDeviceDisabled.set(disabled);

      // An entry without a share object, or any entry outside the RUVO editions, clears the stored
      // permission and gives the model a default one, so nothing lingers from an earlier push.
      const auto share = entry.find("share");
      if (sharesFromEntries && share != entry.end() && share->is_object()) {
        (void)devices.setDeviceSharePermission(uid_, did, *share);
        if (model) {
          const auto permissions = DeviceSharePermissionModel::fromJson(*share);
          model->sharePermissionModel.set(std::make_shared<DeviceSharePermissionModel>(
              permissions.value_or(DeviceSharePermissionModel{})));
        }
      } else {
        (void)devices.setDeviceSharePermission(uid_, did, std::nullopt);
        if (model) model->sharePermissionModel.set(std::make_shared<DeviceSharePermissionModel>());
      }
      if (applyP2p(did, entry)) firstAdded.push_back(did);
    }
    // After a failed commit the whole list counts as not saved, whatever the single writes
    // returned; the models keep the new values and the connects still run.
    if (!batch.commit()) unsaved = list->size();
  }
  pushLog("device disabled MQTT update: userId: " + uid_ + ", entries: " + std::to_string(list->size()) +
          ", disabled: " + std::to_string(disabledCount) + ", not saved: " + std::to_string(unsaved));
  for (const std::string& did : firstAdded) {
    auto connect = connectFirstAdd(did);
    co_await connect;
  }
  co_return true;
}

// Three cases: a valid map is stored, a missing "p2p" member clears what was stored, and a member
// of the wrong shape, such as null, changes nothing.
bool DeviceListPush::applyP2p(const std::string& did, const nlohmann::json& entry) {
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto p2p = entry.find("p2p");
  if (p2p != entry.end() && device_list_push_cpp::isP2pMap(*p2p)) {
    const std::string text = p2p->dump();
    (void)config.saveP2PDeviceid(did, text);
    // An absent mark compares unequal to 1 and so means no connect. An empty map also returns
    // below without touching the mark, so a later map with content can still start the first
    // connect.
    const std::optional<int64_t> mark = devices.getFirstAddDevMark(did);
    if (p2p->empty() || mark != 1) return false;
    pushLog("my p2p device id:" + did + ", " + (p2p->contains("did") ? (*p2p)["did"].get<std::string>() : std::string()) +
            ", p2pMap: " + text + ", value: 1");
    (void)devices.setFirstAddDevMark(did);
    return true;
  }
  if (p2p == entry.end()) {
    const std::optional<std::string> stored = config.getP2PDeviceid(did);
    if (stored && !stored->empty()) {
      (void)config.saveP2PDeviceid(did, std::string());
      pushLog("清除自研p2p设备:" + did);
    }
  }
  return false;
}

// connectDevice gives no result, so the model's state is read after each try. A device whose model
// appears only at the second lookup and never connects costs 5 + 5 × 2 = 15 s of pauses, and apply
// waits for that before it takes the next device.
QCoro::Task<void> DeviceListPush::connectFirstAdd(std::string did) {
  ModelPtr model = services_.deviceModel(did);
  if (!model) {
    auto wait = core::sleepFor(std::chrono::seconds(5));
    co_await wait;
    model = services_.deviceModel(did);
  }
  if (!model || model->connectState.value() == DeviceConnectState::connected) co_return;
  for (int attempt = 0; attempt < device_list_push_cpp::kConnectTries; ++attempt) {
    KQLog::file("first add p2p connect count " + std::to_string(attempt), "P2P");
    auto connect = services_.connectDevice(model);
    co_await connect;
    if (model->connectState.value() == DeviceConnectState::connected) co_return;
    auto pause = core::sleepFor(std::chrono::seconds(2));
    co_await pause;
  }
}

}  // namespace model::push
