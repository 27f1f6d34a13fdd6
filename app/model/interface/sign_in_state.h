// The outcome of a manual or automatic sign-in (IUserProvider::signIn, autoSignIn).
// Pages compare members by identity; no member is stored or sent.
#pragma once

#include <string_view>

#include "model/interface/provider_types.h"

namespace model {

enum class SignInState {
  networkError,
  accountLength,
  accountError,
  accountLoggingOut,
  passwordError,
  tokenError,
  success,
  notAllowed,
  accountBanned,
};

// "SignInState.networkError", ... for log lines.
constexpr std::string_view toString(SignInState state) {
  switch (state) {
    case SignInState::networkError: return "SignInState.networkError";
    case SignInState::accountLength: return "SignInState.accountLength";
    case SignInState::accountError: return "SignInState.accountError";
    case SignInState::accountLoggingOut: return "SignInState.accountLoggingOut";
    case SignInState::passwordError: return "SignInState.passwordError";
    case SignInState::tokenError: return "SignInState.tokenError";
    case SignInState::success: return "SignInState.success";
    case SignInState::notAllowed: return "SignInState.notAllowed";
    case SignInState::accountBanned: return "SignInState.accountBanned";
  }
  return "SignInState.unknown";
}

}  // namespace model
