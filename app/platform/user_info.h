// The signed-in user's record. Its JSON form is what the preferences keep under
// "user" (protected, see UserManager).
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/rx.h"

namespace platform {

struct UserInfo {
  int64_t id = 0;
  std::string account;
  std::string authKey;
  std::string userName;
  std::string loginType;
  std::optional<std::string> userEmail;
  std::optional<std::string> userPhone;
  std::optional<bool> appPush;
  std::optional<std::string> deviceMark;
  std::optional<std::string> avatar;
  std::optional<std::string> avatarCache;
  std::optional<std::string> userPassword;
  // News marks; not part of the record's JSON.
  core::RxMap<std::string, int64_t> newsMap;

  // The twelve keys in the stored order; none is written as null.
  nlohmann::ordered_json toJson() const;
  // Needs "id" as an integer and "account", "authKey", "userName" as texts. Other keys
  // may be missing or null; one of another type is read as none (or "" for loginType).
  // Returns none with `error` set when a required key is missing or of another type.
  static std::optional<UserInfo> fromJson(const nlohmann::json& json, std::string* error = nullptr);
};

}  // namespace platform
