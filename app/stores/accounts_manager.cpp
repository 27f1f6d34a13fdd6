#include "stores/accounts_manager.h"

#include <QString>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "logging/kq_log.h"

namespace stores {

namespace {

std::string lowerCase(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

nlohmann::json toJson(const User& user) {
  return {{"username", user._username},
          {"password", user.password},
          {"remember", user.remember},
          {"countryCode", user.countryCode ? nlohmann::json(*user.countryCode) : nlohmann::json(nullptr)}};
}

std::optional<User> fromJson(const nlohmann::json& json) {
  const auto* name = core::json::member(json, "username");
  if (!name || !name->is_string()) return std::nullopt;
  User user(name->get<std::string>(), core::json::valueOr<std::string>(json, "password", ""),
            core::json::valueOr<bool>(json, "remember", false));
  if (const auto* code = core::json::member(json, "countryCode"); code && code->is_string()) {
    user.countryCode = code->get<std::string>();
  }
  return user;
}

}  // namespace

User::User(const std::string& username, std::string password, bool remember, std::optional<std::string> countryCode)
    : _username(lowerCase(username)),
      password(std::move(password)),
      remember(remember),
      countryCode(std::move(countryCode)) {}

AccountsManager& AccountsManager::instance() {
  static AccountsManager manager;
  return manager;
}

AccountsManager::AccountsManager(Preferences& preferences) : preferences_(&preferences) {}

const std::vector<User>& AccountsManager::getUsers() {
  if (users_ && usersAttachCount_ == preferences_->attachCount()) return *users_;
  users_.emplace();
  usersAttachCount_ = preferences_->attachCount();
  const auto stored = preferences_->get(keys::accountsData);
  if (!stored) return *users_;
  std::string error;
  const auto json = core::json::parse(*stored, &error);
  if (!json || !json->is_array()) {
    // The text holds passwords: only the fact is logged.
    KQLog::warn("the remembered accounts could not be read");
    return *users_;
  }
  for (const auto& item : *json) {
    if (auto user = fromJson(item)) users_->push_back(std::move(*user));
  }
  return *users_;
}

bool AccountsManager::store(std::vector<User> users) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& user : users) list.push_back(toJson(user));
  // The list in memory changes only when the stored one did.
  if (!preferences_->set(keys::accountsData, core::json::dump(list))) return false;
  users_ = std::move(users);
  usersAttachCount_ = preferences_->attachCount();
  return true;
}

bool AccountsManager::saveUser(const User& user) {
  std::vector<User> users = getUsers();
  const std::string name = lowerCase(user._username);
  std::erase_if(users, [&](const User& kept) { return kept._username == name; });
  User first = user;
  first._username = name;
  users.insert(users.begin(), std::move(first));
  return store(std::move(users));
}

bool AccountsManager::delUser(const User& user) {
  std::vector<User> users = getUsers();
  const std::string name = lowerCase(user._username);
  std::erase_if(users, [&](const User& kept) { return kept._username == name; });
  return store(std::move(users));
}

}  // namespace stores
