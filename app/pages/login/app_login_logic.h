// The controller of "/login": construction and role registration, page start (window
// layout, memory check, form from the newest remembered account, automatic login,
// region list), the account history, the region choice, the resume listener, and the
// login button's flow (login_button_logic.cpp).
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "core/super_put_controller.h"
#include "pages/login/app_login_state.h"
#include "pages/login/login_roles.h"
#include "pages/login/login_ui.h"

namespace pages {

class AppLoginLogic : public core::SuperPutController<AppLoginState>,
                      public CountryLogic,
                      public LoginButtonLogic,
                      public AccountTextFieldLogic,
                      public PasswordTextFieldLogic,
                      public RememberCheckBoxLogic,
                      public ForgotButtonLogic,
                      public RegisterButtonLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppLoginLogic";
  static constexpr std::chrono::milliseconds kAutoLoginDelay{500};
  static constexpr std::chrono::milliseconds kResumeSignOutDelay{2000};
  static constexpr int kMaxAccountLength = 50;
  static constexpr int kMaxPasswordLength = 31;
  // Wrong passwords: the stored count that locks, the first count that shows chances.
  static constexpr int64_t kLockCount = 9;
  static constexpr int64_t kFirstWarningCount = 5;
  static constexpr int64_t kLockDialogCount = 10;
  static constexpr int64_t kLowMemoryMegabytes = 2048;

  AppLoginLogic();

  core::Rx<bool> hasAccountFocus{false};
  core::Rx<bool> hasClearButtonHover{false};
  core::Rx<bool> isLoading{true};

  void onInit() override;
  void onReady();
  void onClose() override;
  QCoro::Task<void> ready();

  void onBlankTap();
  void selectAccountInfo(const std::shared_ptr<model::AccountInfo>& entry);
  QCoro::Task<void> deleteAccountInfo(std::shared_ptr<model::AccountInfo> entry);
  QCoro::Task<void> showCountryListLogic() override;
  QCoro::Task<void> setRegion();
  QCoro::Task<bool> setUserSelectedCountryPhoneCode(std::optional<std::string> phoneCode);

  // LoginButtonLogic
  QCoro::Task<void> loginClick() override;
  QCoro::Task<bool> loginBase() override;
  QCoro::Task<void> showSignInError(model::SignInState state) override;
  QCoro::Task<void> checkAvailableMemory() override;
  // AccountTextFieldLogic
  QCoro::Task<void> showAccountMenu() override;
  // RememberCheckBoxLogic
  void onClickCheckBox() override { state().rememberFlag.set(!state().rememberFlag.value()); }
  // ForgotButtonLogic
  QCoro::Task<void> toForgotPage() override;

  // Typing in the account input: account set, password emptied, history closed.
  void accountTyped(const std::string& text);
  void passwordTyped(const std::string& text) { state().password.set(text); }
  void clearAccount() { accountTyped(""); }

  // The per-account day stamp: the local calendar day as yyyymmdd (never 0).
  static int64_t dayStamp();
  // Whether the low-memory dialog was shown in this process (tests reset it).
  static bool& insufficientMemoryDialogShown();
  static bool& skipDeleteAccountConfirmInSession();
  // The list key for the UI language: Chinese "zh", else "en" (`prefix` + "_zh"/"_en").
  static std::string regionListKey(const std::string& prefix);

 private:
  QCoro::Task<void> initAccountInfo();
  QCoro::Task<void> getRegionList(std::string key);
  QCoro::Task<bool> applyRegionByNumericCode(std::optional<std::string> code);
  QCoro::Task<void> applyRegionSelection(shell::PhoneCountryCodeDataListdata entry);
  QCoro::Task<void> afterSignIn();
  // The navigator's resume listener: the page is on top again after a page over it
  // closed. Not the lifecycle's onResumed (the window coming to the front).
  void signOutLingeringUserLater();
  static bool decodeRegionList(const std::string& text, std::vector<shell::PhoneCountryCodeData>* groups);

  std::optional<std::string> _accountRegionCode;
  core::TimerHandle auto_login_timer_;
  core::TimerHandle resume_timer_;
  bool closed_ = false;
};

// Registers a new AppLoginLogic with the locator (route "/login").
void AppLoginBinding();

}  // namespace pages
