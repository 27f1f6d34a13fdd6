// The reactive state of the login page: the form, the account history, the sign-in in
// progress, the wrong-password count and the login region.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/providers/account_info.h"
#include "shell/regions/phone_country_code_data.h"

namespace pages {

struct AppLoginState {
  static constexpr const char* kTypeName = "AppLoginState";
  static constexpr int kQrView = 0;
  static constexpr int kQuickLoginView = 1;
  static constexpr int kPasswordForm = 2;

  core::Rx<int> loginState{kPasswordForm};
  core::Rx<std::string> account;
  core::Rx<std::string> password;
  core::Rx<bool> showPasswordFlag{false};
  core::Rx<bool> rememberFlag{false};
  core::Rx<bool> showAccountMenu{false};
  double topOff = 0;
  core::RxList<std::shared_ptr<model::AccountInfo>> accountInfoList;
  core::Rx<bool> loggingIn{false};
  core::Rx<std::optional<bool>> isAutoLogin;
  core::Rx<std::string> regionCity{"请选择"};
  core::Rx<std::string> regionCode{"156"};
  core::Rx<int64_t> wrongCount{0};
  core::RxList<shell::PhoneCountryCodeData> data;
  core::Rx<std::optional<std::string>> phoneCode;
};

}  // namespace pages
