// The login button's flow: form checks, the daily lock, the sign-in, its messages, the
// marks after a sign-in and the move to "/home"; and the free-memory check of page start.
#include "core/coro.h"
#include "core/navigator.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "pages/login/app_login_logic.h"
#include "pages/main/app_main_logic.h"
#include "platform/user_manager.h"
#include "shell/brand/app_global.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/window_state_manager.h"
#include "stores/accounts_manager.h"
#include "stores/config_manager.h"
#include "stores/preferences.h"
#include "translations/tr.h"

namespace pages {

namespace {

void snack(const char* key) { LoginUi::instance().snack(shell::trKey(key)); }

}  // namespace

QCoro::Task<void> AppLoginLogic::loginClick() {
  if (state().loginState.value() != AppLoginState::kPasswordForm) co_return;
  auto login = loginBase();
  co_await login;
}

QCoro::Task<bool> AppLoginLogic::loginBase() {
  auto self = core::guard(this);
  AppLoginState& s = state();
  const std::string account = s.account.value();
  const std::string password = s.password.value();
  const bool remember = s.rememberFlag.value();
  if (account.empty()) {
    snack("账号不能为空");
    co_return false;
  }
  if (password.empty()) {
    snack("密码不能为空");
    co_return false;
  }
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  s.wrongCount.set(config.getUserAccountCount(account));
  if (s.wrongCount.value() >= kLockCount) {
    const int64_t lockDay = config.getUserLoginTime(account);
    const int64_t today = dayStamp();
    if (lockDay == 0) {
      (void)config.setUserLoginTime(account, today);
      LoginUi::instance().lockDialog();
      co_return false;
    }
    if (today <= lockDay) {
      LoginUi::instance().lockDialog();
      co_return false;
    }
    // A later day lifts the lock.
    s.wrongCount.set(0);
    (void)config.setUserAccountCount(account, 0);
    (void)config.setUserLoginTime(account, today);
  }
  KQLog::warn("Os version : " + LoginUi::instance().platformVersion().toStdString());
  model::IUserProvider* provider = core::tryFind<model::IUserProvider>();
  s.loggingIn.set(true);
  model::SignInState result = model::SignInState::networkError;
  try {
    if (!provider) throw std::runtime_error("no account provider registered");
    const std::string oemId = shell::AppGlobal::brandConfig().oemId;
    auto signIn = provider->signIn(account, password, remember, model::Json(), oemId);
    result = co_await signIn;
  } catch (const std::exception& error) {
    if (self) s.loggingIn.set(false);
    KQLog::error(std::string("loginBase signIn failed: ") + error.what() + "\n");
    snack("网络请求失败,请重新尝试");
    co_return false;
  }
  CORE_GUARD_OR_RETURN(self, false);
  s.loggingIn.set(false);
  if (result != model::SignInState::success) {
    core::launch(showSignInError(result), "showSignInError");
    co_return false;
  }
  auto after = afterSignIn();
  co_await after;
  co_return true;
}

QCoro::Task<void> AppLoginLogic::afterSignIn() {
  auto self = core::guard(this);
  model::IUserProvider* provider = core::tryFind<model::IUserProvider>();
  if (!provider) co_return;
  provider->listenUserSignInExpired([] {
    if (auto* main = core::tryFind<AppMainLogic>()) main->userSignInExpired();
  });
  AppLoginState& s = state();
  s.wrongCount.set(0);
  (void)stores::ConfigManager::getInstance().setUserAccountCount(s.account.value(), 0);
  (void)platform::UserManager::getInstance().setLastLoginType();
  auto userTask = provider->getSignUser();
  const std::shared_ptr<model::UserModel> user = co_await userTask;
  CORE_GUARD_OR_RETURN(self);
  if (user && !user->account.empty()) {
    auto& preferences = stores::Preferences::instance();
    if (!preferences.get(stores::keys::autoLoginWanted, user->account).has_value() &&
        !preferences.set(stores::keys::autoLoginWanted, user->account, false))
      KQLog::warn("初始化自动登录状态失败: store refused\n");
    if (!preferences.set(stores::keys::manualLogout, user->account, false))
      KQLog::warn("初始化自动登录状态失败: store refused\n");
  }
  auto homeLayout = shell::WindowStateManager::instance().setLoginState(
      true, user ? QString::number(user->userId) : QString());
  co_await homeLayout;
  CORE_GUARD_OR_RETURN(self);
  shell::StartupServices::instance().pageShareSession->activateCurrentUser(
      user ? std::optional<std::string>(std::to_string(user->userId)) : std::nullopt);
  if (core::Navigator* root = core::Navigator::root())
    if (root->currentRoute() != QStringLiteral("/home")) root->replaceNamed(QStringLiteral("/home"));
}

QCoro::Task<void> AppLoginLogic::showSignInError(model::SignInState result) {
  if (closed_) co_return;
  using model::SignInState;
  switch (result) {
    case SignInState::networkError:
      snack("网络请求失败,请重新尝试");
      break;
    case SignInState::accountLength:
      snack("账号必须在6-50个字符之间");
      break;
    case SignInState::accountError:
      snack("当前账号不存在");
      break;
    case SignInState::notAllowed:
      snack("不允许在当前客户端登录");
      break;
    case SignInState::passwordError: {
      AppLoginState& s = state();
      const int64_t count = s.wrongCount.value() + 1;
      (void)stores::ConfigManager::getInstance().setUserAccountCount(s.account.value(), count);
      if (count < kFirstWarningCount) {
        snack("密码错误,请重新输入");
      } else if (count < kLockDialogCount) {
        LoginUi::instance().snack(
            shell::trParams("密码错误,请重新输入\n您今日还有@number次机会", {{"number", QString::number(10 - count)}}));
      } else if (count == kLockDialogCount) {
        LoginUi::instance().lockDialog();
      }
      break;
    }
    case SignInState::accountLoggingOut: {
      AppLoginState& s = state();
      const stores::User user(s.account.value(), s.password.value(), s.rememberFlag.value());
      if (!stores::AccountsManager::instance().saveUser(user)) KQLog::warn("remember account failed");
      break;
    }
    default:
      break;
  }
  co_return;
}

QCoro::Task<void> AppLoginLogic::checkAvailableMemory() {
  const std::optional<MemoryStatus> status = LoginUi::instance().memoryStatus();
  if (!status) {
    KQLog::warn("Skip memory warning: failed to query Windows memory status.");
    co_return;
  }
  const int64_t freeMb = int64_t(status->availablePhysicalBytes / 1048576);
  const int64_t totalMb = int64_t(status->totalPhysicalBytes / 1048576);
  KQLog::warn("Available physical memory: " + std::to_string(freeMb) + " MB, total physical memory: " +
              std::to_string(totalMb) + " MB, memory load: " + std::to_string(status->memoryLoadPercent) + "%");
  if (freeMb < kLowMemoryMegabytes && !insufficientMemoryDialogShown()) {
    insufficientMemoryDialogShown() = true;
    auto dialog = LoginUi::instance().lowMemoryDialog(freeMb);
    co_await dialog;
  }
}

}  // namespace pages
