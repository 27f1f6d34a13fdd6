#include "services/page_share_guest/page_share_guest_auto_login.h"

#include <exception>
#include <string>

#include <QString>

#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/account_info.h"

namespace services {

QCoro::Task<bool> pageShareGuestAutoConnectSuppressed(model::IUserProvider* provider, const core::KvStore* preferences) {
  if (!provider || !preferences) co_return false;
  try {
    const auto accounts = co_await provider->getSignHistory();
    if (accounts.empty() || !accounts.front()) co_return false;
    const std::string account = QString::fromStdString(accounts.front()->account).trimmed().toStdString();
    if (account.empty()) co_return false;
    const auto autoLogin = preferences->getBool(kPageShareGuestAutoLoginKeyPrefix + account);
    co_return autoLogin.value_or(false);
  } catch (const std::exception& error) {
    KQLog::warn(std::string("读取自动登录配置以判断分享自动连接失败: ") + error.what());
  }
  co_return false;
}

}  // namespace services
