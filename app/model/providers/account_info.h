// One remembered account as the login page's history shows it.
#pragma once

#include <optional>
#include <string>

namespace model {

class AccountInfo {
 public:
  std::string account;                   // lower case
  std::optional<std::string> password;   // held by the encrypted account store
  bool remember = false;                 // the password is filled in
  std::optional<std::string> name;       // the history leaves it empty
  std::optional<std::string> countryCode;  // region code of the account's last sign-in
};

}  // namespace model
