/*
 * Talks to the AI service through the shared web client and remembers its per-user and per-device
 * answers. The client holds the session's token, region and factory name; preferences keep the
 * region and factory name under the user's id, and the device store keeps agent records and
 * languages. Methods read the signed-in user themselves and mostly turn a missing user, a bad
 * status or an unreadable answer into false, null or an empty text, with details logged in masked
 * form.
 */
#include "model/providers/services/ai_provider.h"

#include <QString>

#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/credential_mask.h"
#include "logging/kq_log.h"
#include "model/providers/services/config_json.h"
#include "model/records/ai_agent_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model::services {

namespace ai_provider {

constexpr const char* kAiTag = "Ai-ai_provider";
using Answer = cloud_api::http::HttpResponse;

// A value that is not text becomes empty, which several callers take as "not given".
std::string textOfValue(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// Empty when nobody is signed in or the id is 0. The callers test for that before using it as a
// storage key, so nothing is kept under a shared empty user.
std::string uidText() {
  const auto user = platform::UserManager::getInstance().currentUser();
  return user && user->id != 0 ? std::to_string(user->id) : std::string();
}

// Bodies can carry tokens and account data, so answers go to the log through this and not through
// a plain dump.
std::string masked(const Answer& answer) { return cloud_api::http::maskJson(answer.data).dump(); }

}  // namespace ai_provider

AiProvider::AiProvider(AiFunctionSetSyncManager::Store store) : store_(std::move(store)) {}

// Created on first use and then kept: the per-user queues live in the manager, and a second
// instance would not wait for the tasks of the first.
AiFunctionSetSyncManager& AiProvider::functionSetSyncManager() {
  if (!_functionSetSyncManager) _functionSetSyncManager = std::make_unique<AiFunctionSetSyncManager>(store_);
  return *_functionSetSyncManager;
}

QCoro::Task<std::optional<bool>> AiProvider::requestAiLogin() {
  auto client = cloud_api::AppWebClient::_instance();
  // A token already held by the client is enough; neither the user nor the service is asked again.
  if (client->aiToken() && !client->aiToken()->empty()) co_return true;
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  auto request = client->requestAiLogin(user->authKey, std::to_string(user->id));
  const ai_provider::Answer answer = co_await request;
  const std::string token = config_json::textOf(answer.data, "AccessToken");
  // A 200 without a text "AccessToken" is a failed log-in too; the client's token is then left as
  // it was.
  if (answer.statusCode != 200 || token.empty()) {
    KQLog::file("requestAiLogin " + ai_provider::masked(answer), ai_provider::kAiTag);
    co_return false;
  }
  client->aiToken(token);
  co_return true;
}

QCoro::Task<std::shared_ptr<AiAgentModel>> AiProvider::getAiAgentModel(Json device) {
  const std::string deviceId = ai_provider::textOfValue(device);
  auto client = cloud_api::AppWebClient::_instance();
  if (!client->aiToken() || client->aiToken()->empty()) {
    // The outcome is ignored: the list request below carries the user's own key and is sent
    // whether or not a token was obtained.
    auto login = requestAiLogin();
    (void)co_await login;
  }
  // Read after the log-in has been awaited, since the user may have signed out in the meantime. An
  // empty device id also ends here, before the list is requested.
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user || deviceId.empty()) co_return std::shared_ptr<AiAgentModel>();
  auto request = client->requestAiAgentList(user->authKey, std::to_string(user->id));
  const ai_provider::Answer answer = co_await request;
  const auto* list = config_json::member(answer.data, "List");
  if (answer.statusCode != 200 || !list || !list->is_array()) co_return std::shared_ptr<AiAgentModel>();
  for (const auto& entry : *list) {
    if (config_json::textOf(entry, "DeviceID") != deviceId) continue;
    // The answer is an ordered_json while the model is read from a plain nlohmann::json; going
    // through the text converts one to the other.
    const std::optional<AiAgentModel> model = AiAgentModel::fromJson(nlohmann::json::parse(entry.dump()));
    // An unreadable entry does not end the search, so a later one with the same id can still be
    // taken.
    if (!model) continue;
    // A failed write is logged and the model still returned; the caller gets the agent even if the
    // stored copy is missing or old.
    if (!stores::DeviceManager::getInstance().setDeviceAgentJson(deviceId, model->toJson().dump()))
      KQLog::file("agent record of " + deviceId + " not stored", ai_provider::kAiTag);
    co_return std::make_shared<AiAgentModel>(*model);
  }
  co_return std::shared_ptr<AiAgentModel>();
}

QCoro::Task<std::optional<bool>> AiProvider::bindAiDevice(Json device) {
  auto request = cloud_api::AppWebClient::_instance()->requestBindAIDevice(ai_provider::textOfValue(device));
  const ai_provider::Answer answer = co_await request;
  if (answer.statusCode == 200) co_return true;
  KQLog::file("bindAiDevice failed statusCode=" + std::to_string(answer.statusCode) + " data=" +
                  ai_provider::masked(answer),
              ai_provider::kAiTag);
  co_return false;
}

QCoro::Task<bool> AiProvider::unbindUserForAiAccount() {
  auto request = cloud_api::AppWebClient::_instance()->requestResetAiUserConfig();
  const ai_provider::Answer answer = co_await request;
  co_return answer.statusCode == 200;
}

// Settles region and factory name once per user. The first call stores both; later calls find the
// stored factory name and keep the stored region. With "eu" stored, a later call with "us" leaves
// the client on "eu".
QCoro::Task<std::optional<bool>> AiProvider::initDeviceRegion(Json factoryName, Json region) {
  const std::string uid = ai_provider::uidText();
  const std::string factory = ai_provider::textOfValue(factoryName);
  const std::string regionText = ai_provider::textOfValue(region);
  auto client = cloud_api::AppWebClient::_instance();
  stores::Preferences& preferences = stores::Preferences::instance();
  const auto storedRegion = uid.empty() ? std::nullopt : preferences.get(stores::keys::aiUserRegion, uid);
  if (storedRegion) client->aiRegion(*storedRegion);
  if (!uid.empty() && preferences.get(stores::keys::aiUserFactoryName, uid)) {
    client->aiFactoryName(ai_provider::lower(factory));
    co_return true;
  }
  client->aiRegion(regionText);
  client->aiFactoryName(ai_provider::lower(factory));
  // Without a user the client still has both values for this session, but nothing is stored and
  // the result is false.
  if (uid.empty()) co_return false;
  // Stored as given; the lower-case form goes to the client alone. A failure here is logged, while
  // the result depends on storing the region.
  if (!preferences.set(stores::keys::aiUserFactoryName, uid, factory))
    KQLog::file("AI factory name not stored", ai_provider::kAiTag);
  co_return preferences.set(stores::keys::aiUserRegion, uid, regionText);
}

QCoro::Task<std::optional<std::string>> AiProvider::getUserDeviceRegion() {
  const std::string uid = ai_provider::uidText();
  if (uid.empty()) co_return std::string();
  co_return stores::Preferences::instance().get(stores::keys::aiUserRegion, uid).value_or("");
}

QCoro::Task<std::string> AiProvider::getUserAiFactoryNameValue() {
  const std::string uid = ai_provider::uidText();
  if (uid.empty()) co_return std::string();
  co_return stores::Preferences::instance().get(stores::keys::aiUserFactoryName, uid).value_or("");
}

QCoro::Task<std::string> AiProvider::queryDeviceTypeLanguage(Json deviceType) {
  const std::string type = ai_provider::textOfValue(deviceType);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // Looked up before the token check, so a known type is answered even without an AI log-in.
  const std::string cached = type.empty() ? std::string() : devices.getDeviceLanguageValue(type);
  if (!cached.empty()) {
    KQLog::file("queryDeviceTypeLanguage: cache hit cacheLanguage=" + cached, ai_provider::kAiTag);
    co_return cached;
  }
  auto client = cloud_api::AppWebClient::_instance();
  // No log-in is attempted from here; without a token the answer is an empty text and nothing is
  // cached.
  if (type.empty() || !client->aiToken() || client->aiToken()->empty()) co_return std::string();
  auto request = client->requestQueryDeviceTypeLanguage(type);
  const ai_provider::Answer answer = co_await request;
  const std::string language = config_json::textOf(answer.data, "Language");
  if (answer.statusCode != 200) {
    KQLog::file("queryDeviceTypeLanguage failed : statusCode:" + std::to_string(answer.statusCode) + ":data:" +
                    ai_provider::masked(answer),
                ai_provider::kAiTag);
    co_return std::string();
  }
  // An answer without "Language" is stored as an empty text, which the lookup above treats as a
  // miss, so the next call asks the service again.
  const bool stored = devices.setDeviceLanguageValue(type, language);
  KQLog::file(std::string("deviceLanguage cache res ") + (stored ? "true" : "false"), ai_provider::kAiTag);
  co_return language;
}

// Does nothing without a user. A failed removal is logged and not reported, so the caller cannot
// tell it from success.
QCoro::Task<void> AiProvider::removeDeviceFunctionSetSyncRecord(std::string deviceId) {
  const std::string uid = ai_provider::uidText();
  if (uid.empty()) co_return;
  auto removal = functionSetSyncManager().removeDeviceRecord(deviceId, uid);
  const core::Result<> result = co_await removal;
  if (!result.ok()) KQLog::file("removeDeviceFunctionSetSyncRecord error:" + result.errorMessage, "AI_FUNCTION_SET");
}

}  // namespace model::services
