#include "pages/app_system_settings/account_dialogs.h"

#include "pages/app_change_password/app_change_password_config.h"
#include "pages/app_system_settings/question_dialog.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {

using system_settings::host;
using system_settings::QuestionDialog;

class ProcessAccountDialogs final : public IAccountDialogs {
 public:
  QCoro::Task<bool> confirmClearTraces() override {
    auto* dialog = new QuestionDialog<bool>(host(), {shell::trKey("确认清除登录痕迹?"), {}, {}, 400, false},
                                            {{shell::trKey("取消"), false, "cancel"}, {shell::trKey("确定"), true, "confirm"}});
    const std::optional<bool> answer = co_await widgets::askDialog(dialog, host());
    co_return answer.value_or(false);
  }
  QCoro::Task<void> openPasswordDialog() override {
    widgets::NavigatorDialogSpec spec;
    spec.size = widgets::kPasswordDialogSize;
    spec.initialRoute = QString::fromLatin1(AppChangePasswordConfig::kRoute);
    spec.closesOutside = true;
    spec.host = host();
    (void)co_await widgets::openNavigatorDialog(std::move(spec));
  }
};

}  // namespace

std::shared_ptr<IAccountDialogs> IAccountDialogs::processDefault() { return std::make_shared<ProcessAccountDialogs>(); }

}  // namespace pages
