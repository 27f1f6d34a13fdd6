#include "pages/app_system_settings/account_settings.h"

#include "core/coro.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "pages/app_system_settings/basic_settings.h"
#include "pages/app_system_settings/busy_scope.h"
#include "shell/translations/tr.h"
#include "stores/accounts_manager.h"

namespace pages {

using Mark = core::LoadingIndicator::Mark;

AccountSettings::AccountSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment)
    : state_(std::move(state)), environment_(environment) {}

QCoro::Task<std::shared_ptr<model::UserModel>> AccountSettings::signedInUser() {
  model::IUserProvider* users = environment_.users();
  if (!users) co_return std::shared_ptr<model::UserModel>();
  co_return co_await users->getSignUser();
}

QCoro::Task<void> AccountSettings::saveNickName() {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const QString name = state->nickname.value().trimmed();
  model::IUserProvider* users = environment_.users();
  if (name.isEmpty() || !users || state->requesting.value()) co_return;
  auto self = core::guard(this);
  bool uploaded = false;
  {
    BusyScope busy(state->requesting);
    uploaded = co_await users->uploadNickName(name.toStdString());
  }
  CORE_GUARD_OR_RETURN(self);
  if (!uploaded) co_return;
  std::shared_ptr<model::UserModel> user = co_await signedInUser();
  CORE_GUARD_OR_RETURN(self);
  if (!user) co_return;
  user->name.set(name.toStdString());
  state->model.set(user);
  environment_.toast(Mark::none, shell::trKey("修改成功"));
  state->model.refresh();
}

QCoro::Task<void> AccountSettings::onClickDelPasswordHistory() {
  auto self = core::guard(this);
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const bool confirmed = co_await environment_.accountDialogs->confirmClearTraces();
  CORE_GUARD_OR_RETURN(self);
  if (!confirmed) co_return;
  environment_.showStatus(QString(), std::nullopt);
  const std::shared_ptr<model::UserModel> user = co_await signedInUser();
  CORE_GUARD_OR_RETURN(self);
  if (user) {
    // The remembered entry is kept under the lower-cased name; the keys carry the
    // account as written.
    if (!stores::AccountsManager::instance().delUser(stores::User(user->account, "", false)))
      KQLog::error("清除登录痕迹失败: the remembered accounts were not stored\n");
    if (core::KvStore* prefs = environment_.preferences()) {
      if (!prefs->remove(BasicSettings::kAutoLoginKeyPrefix + user->account) ||
          !prefs->remove(kManualLogoutKeyPrefix + user->account))
        KQLog::error("清除登录痕迹失败: the preferences refused the change\n");
    }
    state->isAutoLogin.set(std::nullopt);
  }
  environment_.dismissStatus();
}

QCoro::Task<bool> AccountSettings::onClickChangePassword() {
  auto self = core::guard(this);
  std::shared_ptr<model::UserModel> user = state_->model.value();
  if (!user) {
    user = co_await signedInUser();
    CORE_GUARD_OR_RETURN(self, false);
  }
  const bool useApp = user && (!QString::fromStdString(user->phone.value()).trimmed().isEmpty() ||
                               !QString::fromStdString(user->email.value()).trimmed().isEmpty());
  if (useApp) {
    environment_.toast(Mark::none, shell::trKey("暂不支持此客户端修改,请使用app操作"));
    co_return false;
  }
  co_return true;
}

}  // namespace pages
