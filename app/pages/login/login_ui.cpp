/*
 * Supplies the working versions of the LoginUi hooks, as lambdas over the dialog, snack bar,
 * navigator and system helpers. The login code calls the hooks through instance(), so one of them
 * can be replaced without touching its callers. Hooks that need an answer are coroutines that
 * finish when their dialog does; the others return at once.
 */
#include "pages/login/login_ui.h"

#include <QSysInfo>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/login/login_dialogs.h"
#include "pages/zone/country_dialog.h"
#include "shell/startup/process_exit.h"
#include "translations/tr.h"
#include "widgets/message_dialog/registration_tips_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

// Filled on the first call and shared from then on; a member assigned through the reference holds
// for later callers too.
LoginUi& LoginUi::instance() {
  static LoginUi ui = processDefaults();
  return ui;
}

LoginUi LoginUi::processDefaults() {
  LoginUi ui;
  ui.snack = [](const QString& message) { widgets::showGetSnackBar(message); };
  ui.lockDialog = [] {
    // With no navigator root the notice falls back to the snack bar. It uses the same key as
    // makeLockDialog(), so change both together.
    if (!core::Navigator::root()) {
      widgets::showGetSnackBar(shell::trKey("今日密码错误次数已达上限，账号已锁定。为保障安全，请修改密码或明日重试"));
      return;
    }
    core::showDialog(makeLockDialog());
  };
  ui.confirmDelete = [](QString account) -> QCoro::Task<std::optional<DeleteAccountConfirmResult>> {
    // No answer at all, which callers can tell from a cancelled dialog: that gives a result with
    // confirm false.
    if (!core::Navigator::root()) co_return std::nullopt;
    auto* dialog = new DeleteRecordDialog(account);
    bool skip = false;
    // The box is read as the dialog finishes, so nothing after the await has to touch the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &skip] { skip = dialog->skipNextTime(); });
    auto shown = core::execDialog(dialog);
    const int result = co_await shown;
    // A ticked box counts only with a confirmed deletion; ticking it and then cancelling gives
    // false for both fields.
    co_return DeleteAccountConfirmResult{result == QDialog::Accepted, result == QDialog::Accepted && skip};
  };
  ui.lowMemoryDialog = [](int64_t freeMegabytes) -> QCoro::Task<void> {
    if (!core::Navigator::root()) co_return;
    auto shown = core::execDialog(makeLowMemoryDialog(freeMegabytes));
    if (co_await shown == QDialog::Rejected) shell::endProcess(0);
  };
  ui.regionDialog = []() -> QCoro::Task<std::optional<QString>> {
    auto shown = showCountryDialog(AppZoneArg{"Login"});
    co_return co_await shown;
  };
  ui.registrationTips = [] { core::launch(widgets::showRegistrationTipsDialog(nullptr), "registration tips"); };
  ui.platformVersion = [] { return QSysInfo::prettyProductName(); };
  ui.memoryStatus = [] { return services::WindowsMemoryStatus::current(); };
  return ui;
}

}  // namespace pages
