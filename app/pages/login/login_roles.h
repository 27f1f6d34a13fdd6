// The role logics of the login controller. Each control looks its controller up by its
// role type (tagged with "AppLoginState"); every role resolves to the one AppLoginLogic.
#pragma once

#include <QCoroTask>

#include "model/interface/sign_in_state.h"

namespace pages {

// A declaration is enough, as nothing in this header uses its definition.
struct AppLoginState;

// These roles are pure interfaces. Each has a virtual destructor, so an implementation can be
// deleted through a pointer to any role.
class CountryLogic {
 public:
  // The class name spelled out as text; renaming the class does not change it, so keep the two in
  // step.
  static constexpr const char* kTypeName = "CountryLogic";
  virtual ~CountryLogic() = default;
  virtual QCoro::Task<void> showCountryListLogic() = 0;
};

// The calls are coroutine tasks: a caller has to await or launch them. loginBase() is the one that
// reports back, with a bool.
class LoginButtonLogic {
 public:
  static constexpr const char* kTypeName = "LoginButtonLogic";
  virtual ~LoginButtonLogic() = default;
  virtual QCoro::Task<void> loginClick() = 0;
  virtual QCoro::Task<bool> loginBase() = 0;
  virtual QCoro::Task<void> showSignInError(model::SignInState state) = 0;
  virtual QCoro::Task<void> checkAvailableMemory() = 0;
};

class AccountTextFieldLogic {
 public:
  static constexpr const char* kTypeName = "AccountTextFieldLogic";
  virtual ~AccountTextFieldLogic() = default;
  virtual QCoro::Task<void> showAccountMenu() = 0;
};

// No calls of its own; the type serves only as a role to look up.
class PasswordTextFieldLogic {
 public:
  static constexpr const char* kTypeName = "PasswordTextFieldLogic";
  virtual ~PasswordTextFieldLogic() = default;
};

class RememberCheckBoxLogic {
 public:
  static constexpr const char* kTypeName = "RememberCheckBoxLogic";
  virtual ~RememberCheckBoxLogic() = default;
  // Plain and synchronous, unlike the tasks of the other roles.
  virtual void onClickCheckBox() = 0;
};

class ForgotButtonLogic {
 public:
  static constexpr const char* kTypeName = "ForgotButtonLogic";
  virtual ~ForgotButtonLogic() = default;
  virtual QCoro::Task<void> toForgotPage() = 0;
};

class RegisterButtonLogic {
 public:
  static constexpr const char* kTypeName = "RegisterButtonLogic";
  virtual ~RegisterButtonLogic() = default;
};

}  // namespace pages
