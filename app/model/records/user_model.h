// The signed-in user as pages see it, the language-list row of the language page, and
// the baby-care player's play mode.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/rx.h"

namespace platform {
struct UserInfo;
}

namespace model {

enum class UserSignType { general, apple, facebook, wechat, other };
// "UserSignType." and the member name.
std::string toString(UserSignType type);
// The stored record's login type: "WECHAT", "APPLE", "FACEBOOK", "OTHER"; anything
// else ("NONE" included) is general.
UserSignType signTypeFromLoginType(std::string_view loginType);

class UserModel {
 public:
  UserModel(int64_t userId, std::string authKey, std::string account, UserSignType signType)
      : userId(userId), authKey(std::move(authKey)), account(std::move(account)), signType(signType) {}

  int64_t userId;
  std::string authKey;  // the session key; never part of the text form
  core::Rx<std::string> name;
  std::string account;
  core::Rx<std::string> imageUrl;
  core::Rx<std::string> imageFile;
  core::Rx<std::string> email;
  core::Rx<std::string> phone;
  UserSignType signType;
  std::shared_ptr<const platform::UserInfo> data;

  // "UserModel userId:… name:… account:… imageUrl:… imageFile:… email:… phone:… signType:…".
  std::string toString() const;
};

class LanguageModel {
 public:
  explicit LanguageModel(std::string languageCode, std::optional<std::string> countryCode = std::nullopt,
                         std::optional<std::string> scriptCode = std::nullopt)
      : languageCode(std::move(languageCode)), scriptCode(std::move(scriptCode)), countryCode(std::move(countryCode)) {}

  std::string languageCode;
  std::optional<std::string> scriptCode;
  std::optional<std::string> countryCode;
  core::Rx<std::optional<int64_t>> index;
  core::Rx<std::optional<std::string>> name;
  core::Rx<bool> isSelected{false};
  std::string subName;

  void setSubName(std::string text) { subName = std::move(text); }
};

// The baby-care music player's mode; only `single` is named (the initial mode).
enum class PlayMode { single };
std::string toString(PlayMode mode);

}  // namespace model
