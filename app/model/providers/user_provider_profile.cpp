// The profile and account operations: display name, avatar, password, registration
// time, firmware-update preference and the play-page guide records.
#include <QCoroTask>
#include <QString>
#include <filesystem>
#include <set>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/user_provider.h"
#include "model/records/user_model.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model {

namespace user_provider_profile {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

std::string bodyText(const cloud_reply::Answer& answer) {
  return core::json::dump(cloud_api::http::Json(answer.data));
}

}  // namespace user_provider_profile

using user_provider_profile::trimmed;

QCoro::Task<bool> UserProvider::uploadNickName(std::string name) {
  name = trimmed(name);
  auto userTask = getSignUser();
  const std::shared_ptr<UserModel> user = co_await userTask;
  if (!user || name.empty() || name == user->name.value()) co_return false;
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestUserName(user->userId, user->authKey, name);
  const cloud_reply::Answer answer = co_await request;
  cloud_reply::logStep("uploadNickName ", std::to_string(user->userId) + " name:" + name, answer);
  if (!cloud_reply::isObjectAt200(answer) || cloud_reply::codeOf(answer.data) != 200) co_return false;
  const bool stored = platform::UserManager::getInstance().userName(name);
  if (!stored) KQLog::file("uploadNickName: the name was not stored", "API");
  co_return true;
}

QCoro::Task<bool> UserProvider::uploadHeadImage(std::string filePath) {
  std::shared_ptr<UserModel> user = _userModel;
  if (!user) {
    auto userTask = getSignUser();
    user = co_await userTask;
  }
  if (!user || !platform::UserManager::getInstance().currentUser()) co_return false;
  std::error_code unreadable;
  const auto bytes = std::filesystem::file_size(filePath, unreadable);
  if (unreadable || bytes > static_cast<std::uintmax_t>(kMaxHeadImageBytes)) {
    KQLog::file("uploadHeadImage: the picture is unreadable or above " + std::to_string(kMaxHeadImageBytes) +
                    " bytes, nothing sent",
                "API");
    co_return false;
  }
  user->imageFile.set(filePath);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestUploadHead(user->userId, user->authKey);
  const cloud_reply::Answer answer = co_await request;
  cloud_reply::logStep("uploadHeadImage ", std::to_string(user->userId), answer);
  if (!cloud_reply::isObjectAt200(answer) || cloud_reply::codeOf(answer.data) != 200) co_return false;
  const cloud_reply::Json* data = cloud_reply::objectData(answer.data);
  const cloud_reply::Json* token = data ? cloud_reply::member(*data, "token") : nullptr;
  if (!token || !token->is_string()) {
    KQLog::file("uploadHeadImage: the reply holds no upload token", "API");
    co_return false;
  }
  const std::string userId = std::to_string(user->userId);
  KQLog::file("AppCloudFile.upload:" + filePath + "  upUserId:" + userId, "API");
  auto upload = services_.cloudFileUpload(filePath, userId, token->get<std::string>());
  const core::Result<bool> result = co_await upload;
  const bool uploaded = result.value.value_or(false);
  KQLog::file(std::string("AppCloudFile.upload result: ") +
                  (result.value ? (uploaded ? "true" : "false") : result.errorMessage),
              "API");
  if (!uploaded) co_return false;

  // The profile names the new picture's address; a failed reading keeps the old one.
  auto profileTask = client->showForId(user->authKey, userId);
  const cloud_reply::Answer profile = co_await profileTask;
  cloud_reply::logStep("uploadHeadImage showForId ", userId, profile);
  const cloud_reply::Json* profileData =
      cloud_reply::isObjectAt200(profile) && cloud_reply::codeOf(profile.data) == 200
          ? cloud_reply::objectData(profile.data)
          : nullptr;
  const cloud_reply::Json* avatar = profileData ? cloud_reply::member(*profileData, "avatar") : nullptr;
  platform::UserManager& users = platform::UserManager::getInstance();
  if (!users.deviceAvatarCache(filePath) ||
      (avatar && avatar->is_string() && !users.deviceAvatar(avatar->get<std::string>())))
    KQLog::file("uploadHeadImage: the avatar was not stored", "API");
  if (const auto stored = users.currentUser(); stored && stored->avatar) user->imageUrl.set(*stored->avatar);
  co_return true;
}

QCoro::Task<int64_t> UserProvider::changeUserPassword(std::string oldPassword, std::string newPassword) {
  oldPassword = trimmed(oldPassword);
  newPassword = trimmed(newPassword);
  const std::shared_ptr<platform::UserInfo> stored = platform::UserManager::getInstance().currentUser();
  if (!stored || oldPassword.empty() || newPassword.empty() || oldPassword == newPassword) co_return 0;
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->passwordUpdate(newPassword, oldPassword, stored->authKey, std::to_string(stored->id));
  const cloud_reply::Answer answer = co_await request;
  cloud_reply::logStep("passwordUpdate:", std::to_string(stored->id), answer);
  if (answer.statusCode != 200) co_return answer.statusCode;
  if (!answer.data.is_object()) co_return 0;
  const int64_t code = cloud_reply::codeOf(answer.data).value_or(0);
  if (code == 200) {
    stores::AccountsManager& accounts = stores::AccountsManager::instance();
    const std::string account = QString::fromStdString(stored->account).toLower().toStdString();
    for (const stores::User& remembered : accounts.getUsers()) {
      if (remembered._username != account) continue;
      stores::User changed = remembered;
      changed.password = newPassword;
      if (!accounts.saveUser(changed)) KQLog::file("passwordUpdate: the remembered password was not stored", "API");
      break;
    }
  }
  co_return code;
}

QCoro::Task<std::optional<std::string>> UserProvider::getUserRegisterTimestamp(std::string userId) {
  co_return platform::UserManager::getInstance().getUserRegisterTimestamp(userId);
}

QCoro::Task<bool> UserProvider::setUserRegisterTimestamp(std::string userId, std::string milliseconds) {
  co_return platform::UserManager::getInstance().setUserRegisterTimestamp(userId, milliseconds);
}

QCoro::Task<bool> UserProvider::getFirmwarePreferences() {
  const std::shared_ptr<platform::UserInfo> stored = platform::UserManager::getInstance().currentUser();
  if (!stored) co_return false;
  const std::string uid = std::to_string(stored->id);
  auto request = cloud_api::AppWebApi::getInstance()->getFirmwarePreferences(stored->id, stored->authKey);
  const cloud_reply::Answer answer = co_await request;
  KQLog::file("固件偏好获取 statusCode" + std::to_string(answer.statusCode) + " data:" +
                  user_provider_profile::bodyText(answer),
              "API");
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  if (answer.statusCode != 200) co_return devices.getFirmwareUpdateMode(uid).value_or(false);
  const cloud_reply::Json* state = cloud_reply::member(answer.data, "state");
  const bool preference = state && state->is_boolean() && state->get<bool>();
  if (!devices.setFirmwareUpdateMode(uid, preference)) KQLog::file("firmware preference not stored", "API");
  co_return preference;
}

QCoro::Task<bool> UserProvider::getFirmwarePreferencesFromCache() {
  if (const auto stored = platform::UserManager::getInstance().currentUser()) {
    if (const auto cached = stores::DeviceManager::getInstance().getFirmwareUpdateMode(std::to_string(stored->id)))
      co_return *cached;
  }
  auto request = getFirmwarePreferences();
  co_return co_await request;
}

QCoro::Task<bool> UserProvider::cleanupPlayPageGuideRecords(TextList deviceIds) {
  const std::shared_ptr<platform::UserInfo> stored = platform::UserManager::getInstance().currentUser();
  if (!stored || stored->id == 0) co_return false;
  const std::string uid = std::to_string(stored->id);
  stores::Preferences& preferences = stores::Preferences::instance();
  const std::optional<std::string> text = preferences.get(stores::keys::playPageGuideRecord, uid);
  if (!text) co_return true;
  std::string error;
  std::optional<core::json::Json> records = core::json::depthWithin(*text, 32) ? core::json::parse(*text, &error)
                                                                                : std::nullopt;
  if (!records || !records->is_object()) {
    KQLog::file("read play page guide record error:" + (error.empty() ? std::string("not an object") : error), "APP");
    records = core::json::Json::object();
  }
  if (records->empty()) co_return true;
  const std::set<std::string> current(deviceIds.begin(), deviceIds.end());
  for (auto entry = records->begin(); entry != records->end();) {
    if (current.count(entry.key())) ++entry;
    else entry = records->erase(entry);
  }
  co_return preferences.set(stores::keys::playPageGuideRecord, uid, core::json::dump(*records));
}

}  // namespace model
