#include "pages/app_change_password/app_change_password_logic.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "pages/app_system_settings/busy_scope.h"
#include "shell/startup/restart_app.h"
#include "shell/startup/services/page_share_services.h"
#include "shell/startup/services/startup_services.h"
#include "stores/accounts_manager.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

ChangePasswordEnvironment ChangePasswordEnvironment::processDefaults() {
  ChangePasswordEnvironment environment;
  environment.users = [] { return core::tryFind<model::IUserProvider>(); };
  environment.snack = [](const QString& message) { widgets::showGetSnackBar(message); };
  environment.toast = [](const QString& message) { core::LoadingIndicator::showToast(message); };
  environment.showLoading = [] { core::LoadingIndicator::showStatus(QString()); };
  environment.dismissLoading = [] { core::LoadingIndicator::dismiss(); };
  environment.isRemembered = [](const std::string& account) {
    const stores::User wanted(account, "");
    for (const stores::User& user : stores::AccountsManager::instance().getUsers())
      if (user._username == wanted._username) return user.remember;
    return false;
  };
  environment.stopPageShares = []() -> QCoro::Task<void> {
    auto& sessions = shell::StartupServices::instance().pageShareSession;
    if (sessions) co_await sessions->stopAllForLifecycle("修改密码退出登录前", shell::PageShareStopReason::logout);
  };
  environment.restart = [] { return shell::restartApp(); };
  return environment;
}

AppChangePasswordLogic::AppChangePasswordLogic(ChangePasswordEnvironment environment)
    : environment_(std::move(environment)) {
  lazyPut<RepeatPasswordLogic>(static_cast<RepeatPasswordLogic&>(*this));
  lazyPut<OriginalPasswordLogic>(static_cast<OriginalPasswordLogic&>(*this));
  lazyPut<NewPasswordLogic>(static_cast<NewPasswordLogic&>(*this));
  lazyPut<DoneButtonLogic>(static_cast<DoneButtonLogic&>(*this));
  lazyPut<DescriptionLogic>(static_cast<DescriptionLogic&>(*this));
}

bool AppChangePasswordLogic::isPasswordRule(const QString& text) {
  bool letter = false, digit = false;
  for (const QChar c : text) {
    letter |= (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    digit |= c >= QLatin1Char('0') && c <= QLatin1Char('9');
  }
  return letter && digit;
}

QCoro::Task<void> AppChangePasswordLogic::changePassword() {
  if (!buttonEnable_ || state().requesting.value()) co_return;
  auto self = core::guard(this);
  model::IUserProvider* users = environment_.users();
  if (!users) co_return;
  const std::shared_ptr<AppChangePasswordState> state = stateRx().value();
  const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
  CORE_GUARD_OR_RETURN(self);
  if (user && (!QString::fromStdString(user->phone.value()).trimmed().isEmpty() ||
               !QString::fromStdString(user->email.value()).trimmed().isEmpty())) {
    environment_.snack(shell::trKey("暂不支持此客户端修改,请使用app操作"));
    co_return;
  }
  const QString original = state->originalPwd.value().trimmed();
  const QString fresh = state->newPwd.value().trimmed();
  const QString repeated = state->repeatPwd.value().trimmed();
  if (original.isEmpty() || repeated.isEmpty() || fresh.isEmpty()) co_return;
  if (fresh != repeated) {
    environment_.snack(shell::trKey("两次密码不同，请重新输入"));
    co_return;
  }
  if (!isPasswordRule(fresh)) {
    environment_.snack(shell::trKey("密码需包含数字和字母"));
    co_return;
  }
  if (fresh.size() < 8 || fresh.size() > AppChangePasswordState::kMaxPasswordLength) {
    environment_.snack(shell::trKey("密码必须在8-31个字符之间"));
    co_return;
  }
  environment_.showLoading();
  int64_t code = 0;
  {
    BusyScope busy(state->requesting);
    auto request = users->changeUserPassword(original.toStdString(), fresh.toStdString());  // made before the await (GCC 12)
    code = co_await std::move(request);
  }
  CORE_GUARD_OR_RETURN(self);
  if (code == 200) {
    environment_.dismissLoading();
    environment_.toast(shell::trKey("修改成功,即将重新登录"));
    buttonEnable_ = false;
    auto after = afterChange(user ? user->account : std::string(), fresh.toStdString());
    co_await std::move(after);
    co_return;
  }
  if (code == 401 || code == 550) environment_.snack(shell::trKey("请输入正确的原始密码"));
  else if (code == -1) environment_.snack(shell::trKey("网络请求失败,请重新尝试"));
  else environment_.snack(shell::trKey("密码修改失败"));
  environment_.dismissLoading();
}

QCoro::Task<void> AppChangePasswordLogic::afterChange(std::string account, std::string newPassword) {
  // Everything below runs to its end also when the page goes meanwhile: the process
  // restarts. The environment is copied for that.
  const ChangePasswordEnvironment environment = environment_;
  model::IUserProvider* users = environment.users();
  // Only an account the user let the client remember keeps its (new) password.
  if (users && !account.empty() && environment.isRemembered(account)) {
    auto saved = users->saveUser(account, newPassword, true);  // made before the await (GCC 12)
    (void)co_await std::move(saved);
  }
  co_await environment.stopPageShares();
  if (users) {
    auto signOut = core::awaitAtMost(users->signOut(), kSignOutLimit, "sign-out after a password change");
    const auto signedOut = co_await std::move(signOut);
    if (!signedOut) environment.dismissLoading();
  }
  co_await core::sleepFor(kRestartDelay);
  co_await environment.restart();
}

void AppChangePasswordBinding::dependencies() {
  core::Locator::global().put<AppChangePasswordLogic>(std::make_shared<AppChangePasswordLogic>());
}

}  // namespace pages
