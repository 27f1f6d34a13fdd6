#include "platform/user_manager.h"

#include <QString>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "platform/user_pref_keys.h"

namespace platform {

namespace {

using namespace userpref;

// The console line of a failure. Never carries stored content: the record holds
// the auth key and the password.
void consoleLine(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string lowerCase(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

std::string key(std::string_view text) { return std::string(text); }

// The parse error without the text around it (which may hold a secret).
std::string parseErrorText(const nlohmann::json::parse_error& error) {
  return "invalid JSON at byte " + std::to_string(error.byte);
}

}  // namespace

UserManager& UserManager::getInstance() {
  static UserManager instance;
  return instance;
}

void UserManager::attach(core::KvStore* preferences, std::shared_ptr<const core::SecretProtector> protector) {
  preferences_ = preferences;
  protector_ = std::move(protector);
  _currentUser.reset();
}

std::shared_ptr<const core::SecretProtector> UserManager::protector() const {
  return protector_ ? protector_ : core::SecretProtector::instance();
}

std::shared_ptr<UserInfo> UserManager::currentUser() {
  if (_currentUser) return _currentUser;
  if (!preferences_ || !preferences_->contains(key(kUser))) return nullptr;
  const auto fail = [](const std::string& error) -> std::shared_ptr<UserInfo> {
    consoleLine("==>>@@ Error:CurrentUser " + error);
    return nullptr;
  };
  const auto stored = preferences_->getString(key(kUser));
  if (!stored) return fail("the stored record is not a text");
  const auto protector = this->protector();
  if (!protector && core::SecretProtector::isProtected(*stored)) return fail("no secret protector is configured");
  // Without a protector a plain record (an older version's) can still be read.
  const core::UnprotectedValue plain =
      protector ? protector->unprotect(*stored) : core::UnprotectedValue{*stored, true};
  if (!plain.value) return fail("the stored record cannot be decrypted");
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(*plain.value);
  } catch (const nlohmann::json::parse_error& error) {
    return fail(parseErrorText(error));
  }
  std::string error;
  auto user = UserInfo::fromJson(json, &error);
  if (!user) return fail(error);
  _currentUser = std::make_shared<UserInfo>(std::move(*user));
  getNewsMap();
  return _currentUser;
}

bool UserManager::login(int64_t id, const std::string& account, const std::string& authKey,
                        std::optional<std::string> userPassword) {
  auto user = std::make_shared<UserInfo>();
  user->id = id;
  user->account = lowerCase(account);
  user->authKey = authKey;
  user->deviceMark = "";
  user->userEmail = "";
  user->userPhone = "";
  if (const auto previous = currentUser(); previous && previous->id == id) {
    user->userName = previous->userName;
    user->userEmail = previous->userEmail;
    user->userPhone = previous->userPhone;
    user->avatar = previous->avatar;
    user->avatarCache = previous->avatarCache;
    user->loginType = previous->loginType;
  }
  user->userPassword = std::move(userPassword);
  _currentUser = user;
  getNewsMap();
  return storeUser(*user);
}

bool UserManager::logout() {
  _currentUser.reset();
  return preferences_ && preferences_->remove(key(kUser));
}

bool UserManager::storeUser(const UserInfo& user) {
  const auto protector = this->protector();
  if (!preferences_ || !protector) return false;
  // The record holds the auth key and the password: it is never stored in the clear.
  const auto sealed = protector->protect(user.toJson().dump());
  return sealed && preferences_->set(key(kUser), *sealed);
}

template <typename Change>
bool UserManager::changeUser(Change change) {
  const auto user = currentUser();
  if (!user) return false;
  change(*user);
  return storeUser(*user);
}

bool UserManager::userName(const std::string& value) {
  return changeUser([&](UserInfo& user) { user.userName = value; });
}

bool UserManager::userEmail(const std::string& value) {
  return changeUser([&](UserInfo& user) { user.userEmail = value; });
}

bool UserManager::userPhone(const std::string& value) {
  return changeUser([&](UserInfo& user) { user.userPhone = value; });
}

bool UserManager::userAccount(const std::string& value) {
  return changeUser([&](UserInfo& user) { user.account = value; });
}

bool UserManager::deviceAvatarCache(const std::string& value) {
  return changeUser([&](UserInfo& user) { user.avatarCache = value; });
}

bool UserManager::deviceAvatar(const std::optional<std::string>& value) {
  const auto user = currentUser();
  if (!user) return false;
  if (!setAvatar(*user, value)) return true;
  return storeUser(*user);
}

bool UserManager::userProfile(const Profile& profile) {
  return changeUser([&](UserInfo& user) {
    user.account = profile.account;
    user.userName = profile.name;
    user.userEmail = profile.email;
    user.userPhone = profile.phone;
    (void)setAvatar(user, profile.avatar);
  });
}

bool UserManager::setAvatar(UserInfo& user, const std::optional<std::string>& value) {
  std::optional<std::string> avatar = value;
  // A new time makes image caches fetch the picture again.
  if (avatar && !avatar->empty()) *avatar += "?" + std::to_string(core::Clock::instance().nowMsSinceEpoch());
  if (user.avatar && avatar && user.avatar->find(*avatar) != std::string::npos) return false;
  user.avatar = avatar;
  return true;
}

void UserManager::getNewsMap() {
  const auto user = currentUser();
  if (!user || !preferences_) return;
  const auto stored = preferences_->getString(key(kNewsMapPrefix) + std::to_string(user->id));
  if (!stored || stored->empty()) return;
  std::map<std::string, int64_t> marks;
  try {
    const auto json = nlohmann::json::parse(*stored);
    if (!json.is_object()) throw std::runtime_error("not a JSON object");
    for (const auto& [name, value] : json.items()) {
      if (!value.is_number_integer()) throw std::runtime_error("the mark of \"" + name + "\" is not an integer");
      marks[name] = value.get<int64_t>();
    }
  } catch (const nlohmann::json::parse_error& error) {
    consoleLine("==>>@@ Error: getNewsMap " + parseErrorText(error));
    return;
  } catch (const std::exception& error) {
    consoleLine(std::string("==>>@@ Error: getNewsMap ") + error.what());
    return;
  }
  user->newsMap.assign(std::move(marks));
}

void UserManager::saveNewsMap(const std::map<std::string, int64_t>& marks) {
  const auto user = currentUser();
  if (!user) return;
  user->newsMap.assign(marks);
  // A store that refuses the write keeps the marks for this run only.
  if (preferences_) (void)preferences_->set(key(kNewsMapPrefix) + std::to_string(user->id), nlohmann::json(marks).dump());
}

std::string UserManager::getProtected(const std::string& storeKey) const {
  const auto stored = preferences_ ? preferences_->getString(storeKey) : std::nullopt;
  if (!stored) return "";
  const auto protector = this->protector();
  if (!protector) return core::SecretProtector::isProtected(*stored) ? "" : *stored;
  // A legacy plain token is used as it is and protected at its next write.
  return protector->unprotect(*stored).value.value_or("");
}

bool UserManager::setProtected(const std::string& storeKey, const std::string& value) {
  const auto protector = this->protector();
  if (!preferences_ || !protector) return false;
  const auto sealed = protector->protect(value);
  return sealed && preferences_->set(storeKey, *sealed);
}

int64_t UserManager::getAppP2pLogUpdateTime(const std::string& uid) const {
  return preferences_ ? preferences_->getInt(perUser(uid, kAppP2pTime)).value_or(0) : 0;
}

bool UserManager::setAppP2pLogUpdateTime(const std::string& uid, int64_t time) {
  return preferences_ && preferences_->set(perUser(uid, kAppP2pTime), core::KvValue(time));
}

std::string UserManager::getAppP2pLogUpdateToken(const std::string& uid) const {
  return getProtected(perUser(uid, kAppP2pToken));
}

bool UserManager::setAppP2pLogUpdateToken(const std::string& uid, const std::string& token) {
  return setProtected(perUser(uid, kAppP2pToken), token);
}

std::string UserManager::getAppP2pLogUpdateHost(const std::string& uid) const {
  return preferences_ ? preferences_->getString(perUser(uid, kAppP2pHost)).value_or("") : "";
}

bool UserManager::setAppP2pLogUpdateHost(const std::string& uid, const std::string& host) {
  return preferences_ && preferences_->set(perUser(uid, kAppP2pHost), core::KvValue(host));
}

int64_t UserManager::getQiniuLogUpdateTime(const std::string& uid) const {
  return preferences_ ? preferences_->getInt(perUser(uid, kQiniuTime)).value_or(0) : 0;
}

bool UserManager::setQiniuLogUpdateTime(const std::string& uid, int64_t time) {
  return preferences_ && preferences_->set(perUser(uid, kQiniuTime), core::KvValue(time));
}

std::string UserManager::getQiniuLogUpdateToken(const std::string& uid) const {
  return getProtected(perUser(uid, kQiniuToken));
}

bool UserManager::setQiniuLogUpdateToken(const std::string& uid, const std::string& token) {
  return setProtected(perUser(uid, kQiniuToken), token);
}

std::optional<std::string> UserManager::getUserRegisterTimestamp(const std::string& uid) const {
  return preferences_ ? preferences_->getString(perUser(uid, kRegisterTimestamp)) : std::nullopt;
}

bool UserManager::setUserRegisterTimestamp(const std::string& uid, const std::string& timestamp) {
  return preferences_ && preferences_->set(perUser(uid, kRegisterTimestamp), core::KvValue(timestamp));
}

bool UserManager::setCloudVipUserFlag(const std::string& uid, bool flag) {
  return preferences_ && preferences_->set(perUser(uid, kCloudVipUserFlag), core::KvValue(flag));
}

bool UserManager::setReceivedNewAccountMessageFlag(const std::string& uid) {
  return preferences_ && preferences_->set(perUser(uid, kReceivedNewAccountMessageFlag), core::KvValue(true));
}

bool UserManager::setAppUpdateInfo(const std::string& uid, const std::string& info) {
  return preferences_ && preferences_->set(perUser(uid, kAppUpdate), core::KvValue(info));
}

bool UserManager::setAppAllPush(const std::string& uid) {
  return preferences_ && preferences_->remove(perUser(uid, kAppAllPush));
}

bool UserManager::setLastLoginType() {
  return preferences_ && preferences_->set(key(kLastLoginType), core::KvValue(key(kLastLoginTypeValue)));
}

std::vector<std::string> UserManager::getCustomLan(const std::string& storeKey) const {
  return preferences_ ? preferences_->getStringList(storeKey).value_or(std::vector<std::string>{})
                      : std::vector<std::string>{};
}

bool UserManager::setCustomLan(const std::string& storeKey, const std::optional<std::vector<std::string>>& list) {
  if (!preferences_) return false;
  return list ? preferences_->set(storeKey, core::KvValue(*list)) : preferences_->remove(storeKey);
}

}  // namespace platform
