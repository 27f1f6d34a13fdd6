// Manual and automatic sign-in, the signed-in user, the language lists and the log
// upload check.
#include <QCoroTask>
#include <regex>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_language_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/push_channel.h"
#include "model/providers/user_provider.h"
#include "model/records/user_model.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace {

using cloud_reply::codeOf;
using cloud_reply::isObjectAt200;
using cloud_reply::logStep;
using cloud_reply::objectData;
using cloud_reply::userIdOf;
using RJson = cloud_reply::Json;

constexpr int64_t kNoSuchAccount = 10005;
constexpr int64_t kWrongPassword = 10006;
constexpr int64_t kTokenRefused = 10035;
constexpr int64_t kBanned = 10036;
constexpr int64_t kStaleToken = 10022;

// Editions whose accounts need the client rule before they may sign in here.
bool isolatedEdition(const std::string& pushMask) {
  return pushMask == "ZEB" || pushMask == "RUVO" || pushMask == "RUVOPRO";
}
// Editions whose language lists come from the cloud.
bool customLanguages(const platform::AppInfo& info) {
  const std::string mask = info.pushMask.value_or("");
  return info.oemID.value_or("") == "CRVN" && mask != "ZEB" && mask != "CORVANE" && mask != "QXEYE";
}

// The push channel runs in every edition but one.
bool pushChannelEdition(const std::string& pushMask) { return pushMask != "PLOVERAN"; }

QCoro::Task<std::string> clientPushMask(const platform::AppInfo& info) {
  if (auto* client = core::tryFind<IClientProvider>()) {
    auto mask = client->getClientPushMask();
    co_return co_await mask;
  }
  co_return info.pushMask.value_or("");
}

}  // namespace

UserProvider::UserProvider(UserProviderServices services) : services_(std::move(services)) {}
UserProvider::~UserProvider() = default;

bool UserProvider::_isEmail(const std::string& text) {
  static const std::regex pattern(R"(^\w+([-+.]{1,}\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)");
  return !text.empty() && std::regex_match(text, pattern);
}

bool UserProvider::_isNumeric(const std::string& text) {
  static const std::regex pattern(R"(^\d+$)");
  return std::regex_match(text, pattern);
}

QCoro::Task<SignInState> UserProvider::signIn(std::string account, std::string password, bool remember, Json,
                                              std::string oemId) {
  KQLog::file("Normal signIn:" + account, "API");
  const size_t accountLength = QString::fromStdString(account).size();
  const size_t passwordLength = QString::fromStdString(password).size();
  if (accountLength < 6 || accountLength > 50) co_return SignInState::accountLength;
  if (passwordLength < 6 || passwordLength > 31) co_return SignInState::passwordError;
  auto steps = signInSteps(std::move(account), std::move(password), remember, std::move(oemId));
  co_return co_await steps;
}

core::Subscribers<>& UserProvider::sessionOpened() {
  static core::Subscribers<> listeners;
  return listeners;
}

QCoro::Task<SignInState> UserProvider::signInSteps(std::string account, std::string password, bool remember,
                                                   std::string oemId) {
  auto apiReady = cloud_api::AppWebApi::reInit();
  co_await apiReady;
  auto clientReady = cloud_api::AppWebClient::reInit();
  co_await clientReady;
  services_.reloadWakeServers();
  auto infoTask = services_.appInfo();
  const core::Result<platform::AppInfo> infoResult = co_await infoTask;
  const platform::AppInfo info = infoResult.value.value_or(platform::AppInfo{});
  if (oemId.empty()) oemId = info.oemID.value_or("");
  const std::shared_ptr<cloud_api::AppWebClient> client = cloud_api::AppWebClient::_instance();

  // First lookup of the account text.
  auto lookupTask = client->loginTextOfId(oemId, account, false);
  const cloud_reply::Answer lookup = co_await lookupTask;
  logStep("Normal signIn loginTextOfId:", account, lookup);
  if (!isObjectAt200(lookup)) co_return SignInState::networkError;
  const auto lookupCode = codeOf(lookup.data);
  if (lookupCode == kNoSuchAccount) co_return SignInState::accountError;
  if (lookupCode == kTokenRefused) co_return SignInState::tokenError;
  if (lookupCode == kBanned) co_return SignInState::accountBanned;
  if (lookupCode != 200) co_return SignInState::networkError;
  const RJson* lookupData = objectData(lookup.data);
  if (!lookupData) {
    KQLog::file("loginTextResult is not Map", "API");
    co_return SignInState::networkError;
  }
  // An id that is missing or not a number: the reply is unusable.
  std::optional<int64_t> uid = userIdOf(lookupData->value("uid", RJson()));
  if (!uid) {
    KQLog::file("loginTextResult uid unreadable", "API");
    co_return SignInState::networkError;
  }
  std::string uidText = std::to_string(*uid);

  auto deletionTask = client->delQuery(uidText);
  const cloud_reply::Answer deletion = co_await deletionTask;
  logStep("Normal signIndelQuery userId:", uidText, deletion);
  if (!isObjectAt200(deletion)) co_return SignInState::networkError;
  if (codeOf(deletion.data) == 200) {
    const RJson* data = objectData(deletion.data);
    if (data && data->value("status", RJson()) == "删除中") co_return SignInState::accountLoggingOut;
  }
  if (codeOf(deletion.data) != 200) co_return SignInState::networkError;

  auto loginTask = client->loginCommon(password, uidText);
  cloud_reply::Answer login = co_await loginTask;
  logStep("Normal signInloginCommon userId:", uidText, login);
  if (!isObjectAt200(login)) co_return SignInState::networkError;
  const auto loginCode = codeOf(login.data);
  if (loginCode == kBanned) co_return SignInState::accountBanned;
  if (loginCode != 200 && loginCode != kWrongPassword) co_return SignInState::networkError;
  if (loginCode == kWrongPassword) {
    if (!_isEmail(account) && !_isNumeric(account)) co_return SignInState::passwordError;
    // The same text may name another account as an e-mail address or phone number.
    auto secondTask = client->loginTextOfId(oemId, account, true);
    const cloud_reply::Answer second = co_await secondTask;
    logStep("Normal signIn2 loginTextOfId:", account, second);
    if (!isObjectAt200(second)) co_return SignInState::networkError;
    const auto secondCode = codeOf(second.data);
    if (secondCode == kNoSuchAccount) co_return SignInState::passwordError;
    if (secondCode == kBanned) co_return SignInState::accountBanned;
    if (secondCode != 200) co_return SignInState::networkError;
    const RJson* secondData = objectData(second.data);
    if (!secondData) {
      KQLog::file("loginTextResult 2 is not Map", "API");
      co_return SignInState::networkError;
    }
    const RJson secondUid = secondData->value("uid", RJson());
    if (secondUid.is_string() || secondUid.is_number_integer()) {
      uid = userIdOf(secondUid);
      if (!uid) co_return SignInState::networkError;
      uidText = std::to_string(*uid);
    }
    auto secondDeletionTask = client->delQuery(uidText);
    const cloud_reply::Answer secondDeletion = co_await secondDeletionTask;
    logStep("Normal signIn 2 delQuery userId:", uidText, secondDeletion);
    if (!isObjectAt200(secondDeletion)) co_return SignInState::networkError;
    if (codeOf(secondDeletion.data) == 200) {
      const RJson* data = objectData(secondDeletion.data);
      if (data && data->value("status", RJson()) == "删除中") co_return SignInState::accountLoggingOut;
    }
    if (codeOf(secondDeletion.data) != 200) co_return SignInState::networkError;
    auto secondLoginTask = client->loginCommon(password, uidText);
    login = co_await secondLoginTask;
    logStep("Normal signIn 2 loginCommon userId:", uidText, login);
    if (!isObjectAt200(login)) co_return SignInState::networkError;
    const auto secondLoginCode = codeOf(login.data);
    if (secondLoginCode == kWrongPassword) co_return SignInState::passwordError;
    if (secondLoginCode == kBanned) co_return SignInState::accountBanned;
    if (secondLoginCode != 200) co_return SignInState::networkError;
  }

  const RJson* loginData = objectData(login.data);
  if (!loginData || !loginData->contains("token") || !(*loginData)["token"].is_string())
    co_return SignInState::networkError;
  const std::string token = (*loginData)["token"].get<std::string>();

  const std::string pushMask = info.pushMask.value_or("");
  if (isolatedEdition(pushMask)) {
    auto ruleTask = client->accountLoginIsolation(token, uidText);
    const cloud_reply::Answer rule = co_await ruleTask;
    logStep("accountLoginIsolation:", uidText, rule);
    if (!isObjectAt200(rule)) co_return SignInState::networkError;
    if (codeOf(rule.data) == 200) {
      const RJson* data = objectData(rule.data);
      if (!data || data->value("result", RJson()) != RJson(true)) co_return SignInState::notAllowed;
    }
  }

  platform::UserManager& users = platform::UserManager::getInstance();
  if (!users.login(*uid, account, token, password)) co_return SignInState::networkError;
  sessionOpened().notify();

  auto profileTask = client->showForId(token, uidText);
  const cloud_reply::Answer profile = co_await profileTask;
  logStep(" showForId userId:", uidText, profile);
  const RJson* profileData = isObjectAt200(profile) && codeOf(profile.data) == 200 ? objectData(profile.data) : nullptr;
  if (!profileData) co_return SignInState::networkError;
  const auto text = [profileData](const char* key) {
    const auto found = profileData->find(key);
    return found != profileData->end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  (void)users.userProfile({text("name"), text("realname"), text("email"), text("bindtel"), text("avatar")});

  auto reset = resetMQTTRev(uidText);
  co_await reset;
  auto maskTask = clientPushMask(info);
  const std::string channelMask = co_await maskTask;
  if (pushChannelEdition(channelMask)) core::launch(pushChannelSlot()->inits(), "push channel start");
  if (auto* push = core::tryFind<IPushNotificationProvider>()) core::launch(push->pushRemoteToken(), "pushRemoteToken");
  core::launch(_updateLog(), "_updateLog");

  stores::User remembered(account, password, remember, stores::DeviceManager::getInstance().getUserSelectedCountryCode());
  if (!stores::AccountsManager::instance().saveUser(remembered)) KQLog::warn("remember account failed", "API");
  services_.cleanTimeOutReadMessages(uidText);

  if (auto* registered = core::tryFind<IUserProvider>()) {
    auto languages = registered->queryDeviceSupportLan();
    co_await languages;
  } else {
    auto languages = queryDeviceSupportLan();
    co_await languages;
  }
  co_return SignInState::success;
}

QCoro::Task<SignInState> UserProvider::autoSignIn(int64_t userId, int64_t) {
  services_.reloadWakeServers();
  platform::UserManager& users = platform::UserManager::getInstance();
  const std::shared_ptr<platform::UserInfo> stored = users.currentUser();
  if (!stored) co_return SignInState::networkError;
  const std::optional<std::string> deviceMark = stored->deviceMark;
  const std::string account = stored->account;
  const std::string storedToken = stored->authKey;
  const std::string uidText = std::to_string(userId);
  const std::shared_ptr<cloud_api::AppWebClient> client = cloud_api::AppWebClient::_instance();
  KQLog::file("userId:" + uidText + " baseUrl:" + client->baseUrl(), "API");
  const std::string language = ILanguageProvider::getWebLanguage();
  auto autoTask = client->loginAuto(storedToken, language, uidText);
  const cloud_reply::Answer answer = co_await autoTask;
  logStep("", "", answer);
  if (answer.statusCode == 401 || answer.statusCode == 601) {
    auto out = signOut();
    co_await out;
    co_return SignInState::networkError;
  }
  if (answer.statusCode != 200) co_return SignInState::networkError;
  if (codeOf(answer.data) == kStaleToken) {
    auto out = signOut();
    co_await out;
    co_return SignInState::networkError;
  }
  const RJson* data = codeOf(answer.data) == 200 ? objectData(answer.data) : nullptr;
  if (!data) co_return SignInState::networkError;
  core::launch(_updateLog(), "_updateLog");
  const std::string token =
      data->contains("token") && (*data)["token"].is_string() ? (*data)["token"].get<std::string>() : storedToken;
  KQLog::file("oldDevMark:" + deviceMark.value_or("null"), "API");
  if (!users.login(userId, account, token)) co_return SignInState::networkError;

  auto infoTask = services_.appInfo();
  const core::Result<platform::AppInfo> infoResult = co_await infoTask;
  const platform::AppInfo info = infoResult.value.value_or(platform::AppInfo{});
  if (pushChannelEdition(info.pushMask.value_or(""))) {
    auto reset = _resetMQTTThreeDeviceListRev(uidText);
    co_await reset;
    auto start = pushChannelSlot()->inits();
    co_await start;
  }
  if (auto* push = core::tryFind<IPushNotificationProvider>()) core::launch(push->pushRemoteToken(), "pushRemoteToken");
  services_.cleanTimeOutReadMessages(uidText);
  if (info.oemID.value_or("") == "CRVN") {
    if (auto* devices = core::tryFind<IDeviceProvider>()) {
      auto has = devices->checkApLocalDevceHas();
      if (co_await has) {
        KQLog::file("autoSignIn:uploadAPDeviceToServer hasAPdevice:true", "API");
        core::launch(devices->uploadAPDeviceToServer(), "uploadAPDeviceToServer");
      }
    }
  }
  if (customLanguages(info) || info.oemID.value_or("") == "TAVELO") {
    auto languages = queryLanguages(userId, token);
    co_await languages;
  }
  co_return SignInState::success;
}

QCoro::Task<bool> UserProvider::hasUserSignIn() {
  if (!hasSignIn) hasSignIn = platform::UserManager::getInstance().currentUser() != nullptr;
  co_return *hasSignIn;
}

QCoro::Task<std::shared_ptr<UserModel>> UserProvider::getSignUser() {
  const std::shared_ptr<platform::UserInfo> stored = platform::UserManager::getInstance().currentUser();
  if (!stored) co_return std::shared_ptr<UserModel>();
  auto user = std::make_shared<UserModel>(stored->id, stored->authKey, stored->account,
                                          signTypeFromLoginType(stored->loginType));
  user->name.set(stored->userName);
  user->email.set(stored->userEmail.value_or(""));
  user->phone.set(stored->userPhone.value_or(""));
  user->imageUrl.set(stored->avatar.value_or(""));
  user->imageFile.set(stored->avatarCache.value_or(""));
  user->data = stored;
  _userModel = user;
  co_return user;
}

QCoro::Task<bool> UserProvider::queryDeviceSupportLan() {
  auto infoTask = services_.appInfo();
  const core::Result<platform::AppInfo> infoResult = co_await infoTask;
  if (!infoResult.value || !customLanguages(*infoResult.value)) co_return true;
  const std::shared_ptr<platform::UserInfo> stored = platform::UserManager::getInstance().currentUser();
  if (!stored) co_return true;
  auto languages = queryLanguages(stored->id, stored->authKey);
  co_await languages;
  co_return true;
}

QCoro::Task<void> UserProvider::queryLanguages(int64_t uid, std::string authKey) {
  const std::shared_ptr<cloud_api::AppWebApi> api = cloud_api::AppWebApi::getInstance();
  auto task = api->deviceToAppLan(uid, authKey);
  const cloud_reply::Answer answer = co_await task;
  if (answer.statusCode != 200) co_return;
  platform::UserManager& users = platform::UserManager::getInstance();
  const RJson* language = nullptr;
  if (answer.data.is_object()) {
    const auto found = answer.data.find("language");
    if (found != answer.data.end() && found->is_object()) language = &*found;
  }
  if (!language) {
    (void)users.setCustomLan("support", std::nullopt);
    (void)users.setCustomLan("unSupport", std::nullopt);
    co_return;
  }
  KQLog::file("语言定制 lan:" + core::json::dump(*language), "API");
  const RJson mode = language->value("mode", RJson());
  const RJson list = language->value("data", RJson());
  if (!mode.is_string() || !list.is_array()) co_return;
  std::vector<std::string> codes;
  for (const RJson& code : list)
    if (code.is_string()) codes.push_back(code.get<std::string>());
  (void)users.setCustomLan(mode.get<std::string>(), codes);
}

QCoro::Task<void> UserProvider::_updateLog() {
  const std::weak_ptr<int> alive = alive_;
  try {
    auto userTask = getSignUser();
    const std::shared_ptr<UserModel> user = co_await userTask;
    if (!user || alive.expired()) co_return;
    const auto registered =
        platform::UserManager::getInstance().getUserRegisterTimestamp(std::to_string(user->userId));
    if (!registered) co_return;
    const int64_t milliseconds = std::stoll(*registered);
    const QDateTime now = core::Clock::instance().now();
    const int64_t days = QDateTime::fromMSecsSinceEpoch(milliseconds).daysTo(now);
    services_.checkUploadLog(days <= 365);
  } catch (const std::exception& error) {
    KQLog::file(std::string("_updateLog error: ") + error.what(), "API");
  }
}

}  // namespace model
