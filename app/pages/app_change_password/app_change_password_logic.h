// The change-password page's controller: the checks of the three entries, the change at
// the account service, and after it the remembered account updated (its remember flag
// kept as it was), the page shares stopped, the sign-out (at most 3 s) and the restart
// 2 s later. Registered once under each of its five roles.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

#include "core/super_put_controller.h"
#include "pages/app_change_password/app_change_password_state.h"
#include "pages/app_change_password/change_password_roles.h"

namespace model {
class IUserProvider;
}

namespace pages {

struct ChangePasswordEnvironment {
  std::function<model::IUserProvider*()> users;
  std::function<void(const QString& message)> snack;
  std::function<void(const QString& message)> toast;  // plain
  std::function<void()> showLoading;
  std::function<void()> dismissLoading;
  // Whether the account (lower-cased) is remembered with its password.
  std::function<bool(const std::string& account)> isRemembered;
  std::function<QCoro::Task<void>()> stopPageShares;
  std::function<QCoro::Task<void>()> restart;

  static ChangePasswordEnvironment processDefaults();
};

class AppChangePasswordLogic : public core::SuperPutController<AppChangePasswordState>,
                               public RepeatPasswordLogic,
                               public OriginalPasswordLogic,
                               public NewPasswordLogic,
                               public DoneButtonLogic,
                               public DescriptionLogic {
 public:
  static constexpr const char* kTypeName = "AppChangePasswordLogic";
  static constexpr std::chrono::seconds kSignOutLimit{3};
  static constexpr std::chrono::seconds kRestartDelay{2};

  explicit AppChangePasswordLogic(ChangePasswordEnvironment environment = ChangePasswordEnvironment::processDefaults());

  // Nothing while the button is off (after a change) or a change runs.
  QCoro::Task<void> changePassword() override;
  bool buttonEnable() const { return buttonEnable_; }

  // At least one ASCII letter and one digit.
  static bool isPasswordRule(const QString& text);

 private:
  QCoro::Task<void> afterChange(std::string account, std::string newPassword);

  ChangePasswordEnvironment environment_;
  bool buttonEnable_ = true;
};

class AppChangePasswordBinding {
 public:
  static void dependencies();
};

}  // namespace pages
