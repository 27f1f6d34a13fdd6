/*
 * Fetches operations configuration for the logged-in user and the user's devices, and keeps it in
 * ConfigManager under the user's or device's id. Apart from the system configuration, a request
 * sends back the hashTag of the cached copy, so the service can tell whether that copy is still
 * current; an unusable answer leaves the stored data as it was. Device entries also go straight
 * into the live device models. System and custom configuration requests of one user share a
 * running flight, and the system run waits for the custom one before it reads the custom cache.
 * With nobody logged in, no request is sent.
 */
#include "model/providers/services/operations_config.h"

#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/credential_mask.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/providers/services/config_json.h"
#include "model/records/device_configs.h"
#include "model/view_model/device_model.h"
#include "platform/shared_reply.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"

namespace model::services {

using config_json::cachedObject;
using config_json::integerOf;
using config_json::member;
using config_json::textOf;
using OJson = config_json::Json;
using Answer = cloud_api::http::HttpResponse;

namespace operations_config {

constexpr const char* kTag = "APP";

// Text copies of the account taken when a request starts. An account switch while the answer is
// pending therefore can't redirect the result to another user's cache.
struct Session {
  std::string uid;
  std::string authKey;
};

// Gives nullopt when nobody is logged in, which the public requests treat as a reason to end
// early. The numeric id becomes the decimal text used as cache key, so id 42 gives "42".
std::optional<Session> session() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) return std::nullopt;
  return Session{std::to_string(user->id), user->authKey};
}

// Without a registered device provider the list is empty, so the device and advertisement requests
// still go out, with an empty array.
ModelList deviceModels() {
  auto* devices = core::tryFind<IDeviceProvider>();
  return devices ? devices->getDevices() : ModelList{};
}

// Turns the empty text that stands for "no cached tag" into nullopt, so a first request passes no
// tag instead of an empty one.
std::optional<std::string> tagOrNone(const std::string& tag) {
  return tag.empty() ? std::nullopt : std::optional<std::string>(tag);
}

// The body goes through maskJson before it becomes log text; log answers through this helper and
// not with a bare dump().
std::string bodyText(const Answer& answer) { return cloud_api::http::maskJson(answer.data).dump(); }

void logAnswer(const Answer& answer) {
  KQLog::file("statusCode:" + std::to_string(answer.statusCode) + " data:" + bodyText(answer), kTag);
}


// Stores (or removes) a cached object member as JSON text.
void storeObjectMember(const OJson& data, const char* key, const std::string& uid,
                       bool (stores::ConfigManager::*setter)(std::string_view, const std::optional<std::string>&)) {
  const OJson* value = member(data, key);
  // A missing member, or one that is a string, number or array, gives nullopt, and the setter then
  // gets no text. An answer that no longer has the object thus replaces what an earlier answer
  // stored.
  const std::optional<std::string> text =
      value && value->is_object() ? std::optional<std::string>(value->dump()) : std::nullopt;
  if (!(stores::ConfigManager::getInstance().*setter)(uid, text))
    KQLog::file(std::string("cache of ") + key + " not stored", kTag);
}

}  // namespace operations_config


// One running request: the user it belongs to and the reply its callers wait on. The uid decides
// whether a later call may join, since another account must not receive this result.
struct OperationsConfig::Flight {
  std::string uid;
  std::shared_ptr<platform::SharedReply<bool>> reply = std::make_shared<platform::SharedReply<bool>>();
};

// At most one joinable flight per kind of request; an empty slot means the next call starts one.
// It is held by shared_ptr and handed to the running coroutines, so the slots stay valid even if
// the OperationsConfig object is destroyed first.
struct OperationsConfig::Flights {
  std::shared_ptr<Flight> _userCustomConfigRequest;
  std::shared_ptr<Flight> _userSystemConfigRequest;
};

OperationsConfig::OperationsConfig() : flights_(std::make_shared<Flights>()) {}
OperationsConfig::~OperationsConfig() = default;

// ---- device custom configuration ----

QCoro::Task<void> OperationsConfig::requestDeviceCustomConfig() {
  // Builds one target per device, adds the labels remembered from the last answer, asks the
  // service, then stores the answer whole and once more per device.
  const std::optional<operations_config::Session> user = operations_config::session();
  if (!user) co_return;
  const ModelList models = operations_config::deviceModels();
  const std::optional<OJson> cache =
      cachedObject(stores::ConfigManager::getInstance().getDeviceCustomConfigData(user->uid), "device custom config");
  std::string hashTag;
  OJson targets = OJson::array();
  for (const ModelPtr& model : models) {
    if (!model) continue;
    // A shared device is sent with mark 0, any other with 1.
    targets.push_back(OJson{{"id", model->id}, {"mark", model->isSharedDevice.value() == true ? 0 : 1}});
  }
  if (cache) {
    hashTag = textOf(*cache, "hashTag");
    const OJson* cachedList = member(*cache, "deviceList");
    if (cachedList && cachedList->is_array()) {
      // Copies the cached labels onto the matching target. With device "A" shared and a cached
      // entry {"targetId":"A","labelMark":3}, the target becomes
      // {"id":"A","mark":0,"labelMark":3}. A device without a cached entry keeps just id and mark,
      // and if an id occurs twice in the cache, the later entry's labels win.
      for (OJson& target : targets) {
        for (const OJson& entry : *cachedList) {
          if (textOf(entry, "targetId") != target["id"].get<std::string>()) continue;
          for (const char* key : {"labelMark", "deviceLabel"})
            if (const OJson* value = member(entry, key)) target[key] = *value;
        }
      }
    } else if (cachedList) {
      KQLog::file("==>>这里error: deviceList is not a list", operations_config::kTag);
    }
  }
  KQLog::file("参数: hashTag:" + hashTag + " targetInfoList.length:" + std::to_string(targets.size()), operations_config::kTag);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestDeviceCustomConfig(user->uid, user->authKey, operations_config::tagOrNone(hashTag), targets);
  const Answer answer = co_await request;
  KQLog::file("statusCode:" + std::to_string(answer.statusCode) + " status:" +
                  (member(answer.data, "status") ? member(answer.data, "status")->dump() : std::string("null")) +
                  " message:" + textOf(answer.data, "message"),
              operations_config::kTag);
  const OJson* data = config_json::freshData(answer.statusCode, answer.data);
  // No usable new data: leaving here keeps both the cached list and the per-device entries
  // untouched.
  if (!data) co_return;
  KQLog::file("hashTag:" + textOf(*data, "hashTag"), operations_config::kTag);
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  // The whole answer is stored because the next call reads hashTag, labelMark and deviceLabel back
  // from it. A failed store is logged and the device entries are still handled.
  if (!config.setDeviceCustomConfigData(user->uid, data->dump())) KQLog::file("device custom config not stored", operations_config::kTag);
  const OJson* list = member(*data, "deviceList");
  if (!list || !list->is_array()) co_return;
  for (const OJson& entry : *list) {
    const std::string did = textOf(entry, "targetId");
    if (did.empty()) continue;
    // An entry with neither cd_device nor ipc_device means the device has no configuration now, so
    // nullopt is stored below in place of its text. Devices absent from the list aren't visited
    // and keep what they had.
    const bool configured = member(entry, "cd_device") || member(entry, "ipc_device");
    // The round trip through text converts config_json's JSON type to the nlohmann::json that the
    // handler takes.
    if (configured) _dealWithYunYingConfigInfo(nlohmann::json::parse(entry.dump()));
    if (!config.setYunYingDeviceConfigData(did, configured ? std::optional<std::string>(entry.dump()) : std::nullopt))
      KQLog::file("device config of " + did + " not stored", operations_config::kTag);
  }
}

// Applies one entry to the live model. An entry without a string targetId, an unknown device, or
// one with is4GDataFlowBind set is left alone; the caller stores the entry's text in those cases
// too.
void OperationsConfig::_dealWithYunYingConfigInfo(const Json& entry) {
  const auto id = entry.is_object() ? entry.find("targetId") : entry.end();
  if (!entry.is_object() || id == entry.end() || !id->is_string()) return;
  KQLog::file("Received YunYingConfigInfo:" + entry.dump(), operations_config::kTag);
  auto* devices = core::tryFind<IDeviceProvider>();
  const ModelPtr model = devices ? devices->getDeviceModel(id->get<std::string>()) : nullptr;
  if (!model || model->is4GDataFlowBind.value()) return;
  std::string error;
  const std::optional<DeviceOperationConfig> config = DeviceOperationConfig::fromJson(operationConfigMap(entry), &error);
  // If the entry can't be parsed, the model keeps its earlier operationConfig.
  if (!config) {
    KQLog::file("YunYingConfigInfo not applied: " + error, operations_config::kTag);
    return;
  }
  // A new object is set instead of changing the old one in place, so code still holding the
  // earlier pointer sees no change under it.
  model->operationConfig.set(std::make_shared<DeviceOperationConfig>(*config));
}

// ---- user system and custom configuration ----

void OperationsConfig::_cacheUserSystemSettingUi(const std::string& uid, const Json& config) {
  if (!stores::ConfigManager::getInstance().setUserSystemSettingUi(uid, _systemSettingUiFromUserCustomConfig(config)))
    KQLog::file("system setting ui not stored", operations_config::kTag);
}

QCoro::Task<void> OperationsConfig::requestUserSystemConfig() {
  // Joins the flight already running for this user or starts one, then waits for it to end. The
  // result is dropped, because this call reports neither success nor failure.
  const std::optional<operations_config::Session> user = operations_config::session();
  if (!user) co_return;
  std::shared_ptr<Flight> flight = flights_->_userSystemConfigRequest;
  // A flight of another uid is replaced in the slot but not stopped; its waiters hold their own
  // pointer to it and still get their reply.
  if (!flight || flight->uid != user->uid) {
    flight = std::make_shared<Flight>();
    flight->uid = user->uid;
    // The slot must be filled before the launch. QCoro tasks start running when called, so a run
    // that ended at once would otherwise clear the slot first and leave a finished flight in it.
    flights_->_userSystemConfigRequest = flight;
    core::launch(runSystemConfig(flights_, user->uid, user->authKey, flight), "requestUserSystemConfig");
  }
  auto waiting = platform::SharedReply<bool>::wait(flight->reply);
  (void)co_await waiting;
}

QCoro::Task<bool> OperationsConfig::requestUserCustomConfig() {
  // False means that nobody is logged in or that the service gave no usable answer; an unchanged
  // configuration counts as true.
  const std::optional<operations_config::Session> user = operations_config::session();
  if (!user) co_return false;
  auto shared = customShared(flights_, user->uid, user->authKey);
  co_return co_await shared;
}

// Single entry to the custom request, used by the public call and by the system run. If both
// happen at once for one user, the second waits on the first one's flight and just one request is
// sent.
QCoro::Task<bool> OperationsConfig::customShared(std::shared_ptr<Flights> flights, std::string uid,
                                                 std::string authKey) {
  std::shared_ptr<Flight> flight = flights->_userCustomConfigRequest;
  if (!flight || flight->uid != uid) {
    flight = std::make_shared<Flight>();
    flight->uid = uid;
    flights->_userCustomConfigRequest = flight;
    core::launch(runCustomConfig(flights, uid, authKey, flight), "requestUserCustomConfig");
  }
  auto waiting = platform::SharedReply<bool>::wait(flight->reply);
  const bool answered = co_await waiting;
  co_return answered;
}

// Parameters are taken by value because the coroutine goes on after its launcher has moved on.
// Exceptions derived from std::exception end here, so the waiters get their reply after such a
// failure too.
QCoro::Task<void> OperationsConfig::runSystemConfig(std::shared_ptr<Flights> flights, std::string uid,
                                                    std::string authKey, std::shared_ptr<Flight> flight) {
  try {
    auto work = _requestUserSystemConfig(flights, uid, authKey);
    co_await work;
  } catch (const std::exception& error) {
    KQLog::file(std::string("requestUserSystemConfig error: ") + error.what(), operations_config::kTag);
  }
  // Clears the slot just if it still holds this flight. If user 7's run ends after user 9's has
  // taken the slot, 9's flight stays joinable. Clearing comes before the reply, so a waiter that
  // asks again on waking starts a new request instead of joining a finished one.
  if (flights->_userSystemConfigRequest == flight) flights->_userSystemConfigRequest.reset();
  flight->reply->set(true);
}

QCoro::Task<void> OperationsConfig::runCustomConfig(std::shared_ptr<Flights> flights, std::string uid,
                                                    std::string authKey, std::shared_ptr<Flight> flight) {
  // Stays false if the request throws, so a failure reaches the waiters as "not answered".
  bool answered = false;
  try {
    auto work = _requestUserCustomConfig(uid, authKey);
    answered = co_await work;
  } catch (const std::exception& error) {
    KQLog::file(std::string("requestUserCustomConfig error: ") + error.what(), operations_config::kTag);
  }
  if (flights->_userCustomConfigRequest == flight) flights->_userCustomConfigRequest.reset();
  flight->reply->set(answered);
}

// Stores the page setting the service delivers, then makes sure the custom configuration is up to
// date and uses it to fill in what is still lacking.
QCoro::Task<void> OperationsConfig::_requestUserSystemConfig(std::shared_ptr<Flights> flights, std::string uid,
                                                             std::string authKey) {
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestUserSystemConfig(uid, authKey);
  const Answer answer = co_await request;
  operations_config::logAnswer(answer);
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  // Becomes true just when the service answered properly but without a usable page. A failed
  // request leaves it false, so the stored page isn't overwritten by a derived one.
  bool fallback = false;
  if (answer.statusCode == 200 && answer.data.is_object() && integerOf(answer.data, "status") == 200) {
    const OJson* data = member(answer.data, "data");
    const OJson* pageValue = data ? member(*data, "system_setting_page") : nullptr;
    KQLog::file("userSystemConfig system config delivery: system_setting_page:" +
                    (pageValue ? pageValue->dump() : std::string("null")),
                operations_config::kTag);
    // Only a JSON integer counts: the string "1", true or a missing member gives nullopt. That
    // equals neither 0 nor 1 in the test below, so it leads to the fallback, as does an integer
    // such as 2.
    const std::optional<int64_t> page =
        pageValue && pageValue->is_number_integer() ? integerOf(pageValue) : std::nullopt;
    if (page == 0 || page == 1) {
      if (!config.setUserSystemSettingPage(uid, *page)) KQLog::file("system setting page not stored", operations_config::kTag);
    } else {
      fallback = true;
    }
  }
  // Runs even if the system request failed. It must finish before the cache is read below, since
  // it may be what writes that cache.
  auto custom = customShared(flights, uid, authKey);
  bool answered = false;
  try {
    answered = co_await custom;
  } catch (const std::exception&) {
    answered = false;
  }
  // Without an answer the cached custom configuration can't be taken as current, so neither the ui
  // nor the fallback page is derived from it.
  if (!answered) co_return;
  const std::optional<OJson> cached = cachedObject(config.getUserCustomConfigData(uid), "user custom config");
  const Json customConfig = cached ? Json::parse(cached->dump()) : Json();
  // A fresh custom answer has already written the ui; this covers an unchanged one, which stores
  // nothing, when no ui is stored yet. An existing ui is kept.
  if (!config.getUserSystemSettingUi(uid) && cached) _cacheUserSystemSettingUi(uid, customConfig);
  if (fallback) {
    // If the service sent page 2 and the custom configuration yields no page either, 0 is stored.
    const int64_t page = _systemSettingPageFromUserCustomConfig(customConfig).value_or(0);
    if (!config.setUserSystemSettingPage(uid, page)) KQLog::file("system setting page not stored", operations_config::kTag);
  }
}

// Returns whether the service answered usably, not whether storing worked: failed stores are just
// logged and the result is still true.
QCoro::Task<bool> OperationsConfig::_requestUserCustomConfig(std::string uid, std::string authKey) {
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::optional<std::string> saved = config.getUserCustomConfigData(uid);
  KQLog::file("savedString:" + saved.value_or("null"), operations_config::kTag);
  const std::optional<OJson> cache = cachedObject(saved, "user custom config");
  std::optional<OJson> labelMark;
  std::optional<OJson> userLabel;
  std::string hashTag;
  if (cache) {
    // The test is for presence, not value, so a cached labelMark of 0 is sent too. userLabel is
    // sent just if it is an object.
    if (const auto mark = integerOf(*cache, "labelMark")) labelMark = OJson(*mark);
    if (const OJson* label = member(*cache, "userLabel"); label && label->is_object()) userLabel = *label;
    hashTag = textOf(*cache, "hashTag");
  }
  KQLog::file("参数:labelMark:" + (labelMark ? labelMark->dump() : std::string("null")) +
                  " userLabel:" + (userLabel ? userLabel->dump() : std::string("null")) + " hashTag:" + hashTag,
              operations_config::kTag);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestUserCustomConfig(uid, authKey, operations_config::tagOrNone(hashTag), labelMark, userLabel);
  const Answer answer = co_await request;
  operations_config::logAnswer(answer);
  // The service says the cached configuration is current: HTTP 304 or a body status 304.
  if (answer.statusCode == 304) co_return true;
  // Has to follow the 304 test, because an HTTP 304 carries no body and would be turned away here
  // as a failure.
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return false;
  const std::optional<int64_t> status = integerOf(answer.data, "status");
  if (status == 304) co_return true;
  // HTTP 200 alone isn't enough; the body must repeat it in its own status, and a missing status
  // counts as a failure.
  if (status != 200) co_return false;
  const OJson* data = member(answer.data, "data");
  const OJson* settings = data ? member(*data, "settings") : nullptr;
  const OJson* page = settings ? member(*settings, "system_setting_page") : nullptr;
  const OJson* ui = settings ? member(*settings, "system_setting_ui") : nullptr;
  KQLog::file("userSystemConfig custom config delivery: settings.system_setting_page:" +
                  (page ? page->dump() : std::string("null")) +
                  " settings.system_setting_ui:" + (ui ? ui->dump() : std::string("null")),
              operations_config::kTag);
  const Json plain = data && data->is_object() ? Json::parse(data->dump()) : Json();
  // Runs for each new answer, even if data is missing or empty; the ui is then derived from null
  // or {}. The block below skips those cases, so the cached custom configuration survives them.
  _cacheUserSystemSettingUi(uid, plain);
  if (data && data->is_object() && !data->empty()) {
    const std::string text = data->dump();
    if (!config.setUserCustomConfigData(uid, text)) KQLog::file("user custom config not stored", operations_config::kTag);
    const OJson* ad = member(*data, "ad_ruvo");
    // A missing ad_ruvo, or a hot_open that is absent or no integer, gives nullopt. That is passed
    // to the setter as well, so the value of an earlier answer isn't carried on.
    const std::optional<int64_t> hotOpen =
        ad && ad->is_object() && member(*ad, "hot_open") ? integerOf(*ad, "hot_open") : std::nullopt;
    if (hotOpen) KQLog::file("yunyingUserConfig hot_open:" + std::to_string(*hotOpen), "HTTP");
    if (!config.setYunYingAdHotOpen(uid, hotOpen)) KQLog::file("hot_open not stored", operations_config::kTag);
    operations_config::storeObjectMember(*data, "cloud_storage", uid, &stores::ConfigManager::setYunYingCloudStorageData);
    operations_config::storeObjectMember(*data, "wide_view", uid, &stores::ConfigManager::setYunYingWideviewData);
    // The same text is kept under a second key; the copy stored first is the one the requests here
    // read back for hashTag and labels.
    if (!config.setYunYingUserConfigData(uid, text)) KQLog::file("yun ying config not stored", operations_config::kTag);
  }
  co_return true;
}

// ---- advertisements ----

QCoro::Task<void> OperationsConfig::requestAdUserConfig() {
  // Sends each device with a firmware number and the cached hashTag, then stores the answer and
  // copies its switches into separate flags.
  const std::optional<operations_config::Session> user = operations_config::session();
  if (!user) co_return;
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::optional<std::string> saved = config.getAdUserConfigData(user->uid);
  KQLog::file("savedString:" + saved.value_or("null"), operations_config::kTag);
  const std::optional<OJson> cache = cachedObject(saved, "advertisement config");
  const std::string hashTag = cache ? textOf(*cache, "hashTag") : std::string();
  const OJson* cachedInfos = cache ? member(*cache, "deviceInfos") : nullptr;
  if (cachedInfos && !cachedInfos->is_array()) {
    KQLog::file("==>>这里error: deviceInfos is not a list", operations_config::kTag);
    // A malformed cached list is treated as absent, while the hashTag from the same cache is still
    // sent.
    cachedInfos = nullptr;
  }
  OJson list = OJson::array();
  for (const ModelPtr& model : operations_config::deviceModels()) {
    if (!model) continue;
    // A device with no known system version is sent with an empty string, so it still appears in
    // the list.
    OJson firmware = model->currentSystemVer.value() ? OJson(*model->currentSystemVer.value()) : OJson("");
    // A firmwareNumber cached for the device takes precedence over the version the model reports:
    // with "1.2" cached and "1.3" on the model, "1.2" is sent.
    if (cachedInfos)
      for (const OJson& info : *cachedInfos)
        if (textOf(info, "deviceId") == model->id && member(info, "firmwareNumber")) firmware = info["firmwareNumber"];
    list.push_back(OJson{{"deviceId", model->id}, {"firmwareNumber", firmware}});
  }
  KQLog::file("参数:deviceInfos:" + std::to_string(list.size()) + " " + list.dump() + " hashTag:" + hashTag, operations_config::kTag);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestAdUserConfig(user->uid, user->authKey, list, operations_config::tagOrNone(hashTag));
  const Answer answer = co_await request;
  operations_config::logAnswer(answer);
  const OJson* data = config_json::freshData(answer.statusCode, answer.data);
  if (!data) co_return;
  if (!config.setAdUserConfigData(user->uid, data->dump())) KQLog::file("advertisement config not stored", operations_config::kTag);
  // The switch changes just when the answer contains onOff. Its text form must be "1" to turn
  // advertisements on; other text, such as "0", turns them off.
  if (const OJson* onOff = member(*data, "onOff")) {
    const bool on = config_json::textForm(*onOff) == "1";
    KQLog::file(on ? "yunyingUserConfig turn on Global Ad" : "yunyingUserConfig turn off Global Ad", "HTTP");
    if (!config.setNewStartPageOpen(user->uid, on)) KQLog::file("advertisement switch not stored", operations_config::kTag);
  }
  using Setter = bool (stores::ConfigManager::*)(std::string_view, const std::optional<bool>&);
  // Pairs each answer key with the ConfigManager setter for its flag. A further switch with the
  // same "1" rule needs just a new row.
  const std::pair<const char*, Setter> flags[] = {
      {"startupOnOff", &stores::ConfigManager::setAdSplashDisplayFlag},
      {"feedOnOff", &stores::ConfigManager::setAdNativeDisplayFlag},
      {"interstitialOnOff", &stores::ConfigManager::setAdInterstitialDisplayFlag},
  };
  // A key missing from the answer leaves its stored flag alone, and one failed store doesn't stop
  // the others.
  for (const auto& [key, setter] : flags)
    if (const OJson* value = member(*data, key))
      if (!(config.*setter)(user->uid, config_json::textForm(*value) == "1"))
        KQLog::file(std::string(key) + " not stored", operations_config::kTag);
}

QCoro::Task<void> OperationsConfig::requestAdExperimentsEvaluate() {
  // Follows the same hashTag exchange but stores the answer whole, without reading single
  // experiments from it.
  const std::optional<operations_config::Session> user = operations_config::session();
  if (!user) co_return;
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::optional<std::string> saved = config.getAdExperimentsEvaluateData(user->uid);
  KQLog::file("savedString:" + saved.value_or("null"), operations_config::kTag);
  const std::optional<OJson> cache = cachedObject(saved, "experiments");
  const std::string hashTag = cache ? textOf(*cache, "hashTag") : std::string();
  KQLog::file("参数: uid:" + user->uid + " hashTag:" + hashTag, operations_config::kTag);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestAdExperimentsEvaluate(user->uid, user->authKey, operations_config::tagOrNone(hashTag));
  const Answer answer = co_await request;
  operations_config::logAnswer(answer);
  const OJson* data = config_json::freshData(answer.statusCode, answer.data);
  // data has to be tested first, since the store call dereferences it. With no new data the
  // condition is false, so nothing is stored or logged as a failure.
  if (data && !config.setAdExperimentsEvaluateData(user->uid, data->dump()))
    KQLog::file("experiments not stored", operations_config::kTag);
}

}  // namespace model::services
