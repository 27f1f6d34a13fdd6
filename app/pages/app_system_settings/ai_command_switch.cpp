#include "pages/app_system_settings/ai_command_switch.h"

#include <exception>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_system_settings/busy_scope.h"
#include "shell/startup/services/ai_command_service.h"
#include "translations/tr.h"

namespace pages {

using Mark = core::LoadingIndicator::Mark;

AiCommandSwitch::AiCommandSwitch(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment)
    : state_(std::move(state)), environment_(environment) {}

void AiCommandSwitch::initAiCommandState() {
  if (!environment_.aiCommandAllowed()) {
    disableUnsupported(false);
    return;
  }
  initDocsDirectory();
  state_->aiCommandEnabled.set(environment_.aiCommand()->isEnabled());
}

void AiCommandSwitch::initDocsDirectory() {
  const core::Result<std::string> exported = environment_.aiCommand()->ensureExported();
  if (!exported.ok()) {
    KQLog::error("AI 技能文档目录准备失败: " + exported.errorMessage + "\n");
    state_->aiCommandDocsDirectory.set(QString());
    return;
  }
  state_->aiCommandDocsDirectory.set(QString::fromStdString(*exported.value));
}

void AiCommandSwitch::disableUnsupported(bool showMessage) {
  shell::IAiCommandService* service = environment_.aiCommand();
  (void)service->setEnabled(false);  // an edition without the feature has nothing to keep
  state_->aiCommandEnabled.set(false);
  state_->aiCommandDocsDirectory.set(QString());
  core::launch(service->stop(), "AI command stop");
  if (showMessage) environment_.toast(Mark::error, shell::trKey("当前品牌暂不支持外部 AI 控制"));
}

QCoro::Task<void> AiCommandSwitch::setAiCommandEnabled(bool enabled) {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  if (state->aiCommandBusy.value()) co_return;
  if (!environment_.aiCommandAllowed()) {
    disableUnsupported(enabled);
    co_return;
  }
  auto self = core::guard(this);
  const std::shared_ptr<IAiCommandDialogs> dialogs = environment_.aiCommandDialogs;
  if (enabled) {
    // The switch stays a switch while the user reads the notice; a second change meanwhile
    // asks nothing more.
    if (askingConsent_) co_return;
    askingConsent_ = true;
    const bool consent = co_await dialogs->askRisk();
    CORE_GUARD_OR_RETURN(self);
    askingConsent_ = false;
    if (!consent || state->aiCommandBusy.value()) {
      if (!consent) state->aiCommandEnabled.set(false);
      co_return;
    }
  }
  BusyScope busy(state->aiCommandBusy);
  shell::IAiCommandService* service = environment_.aiCommand();
  try {
    if (!service->setEnabled(enabled)) throw std::runtime_error("the switch could not be stored");
    state->aiCommandEnabled.set(enabled);
    if (enabled) {
      co_await service->start();
      CORE_GUARD_OR_RETURN(self);
      if (!service->isStarted()) {
        (void)service->setEnabled(false);  // the next start of the app does not try again
        state->aiCommandEnabled.set(false);
        const std::string why = service->lastStartFailureMessage();
        QString text = shell::trKey("设置失败");
        if (!why.empty()) text += QStringLiteral(": ") + QString::fromStdString(why);
        environment_.toast(Mark::error, text);
        co_return;
      }
    } else {
      co_await service->stop();
      CORE_GUARD_OR_RETURN(self);
    }
    environment_.toast(Mark::success, shell::trKey("设置成功"));
    if (enabled) {
      co_await showDocsGuide();
      CORE_GUARD_OR_RETURN(self);
    }
  } catch (const std::exception& error) {
    state->aiCommandEnabled.set(service->isEnabled());
    KQLog::error(std::string("设置外部 AI 控制失败: ") + error.what() + "\n");
    environment_.toast(Mark::error, shell::trKey("设置失败"));
  }
}

QCoro::Task<void> AiCommandSwitch::showDocsGuide() {
  auto self = core::guard(this);
  if (state_->aiCommandDocsDirectory.value().isEmpty()) initDocsDirectory();
  const QString folder = state_->aiCommandDocsDirectory.value();
  if (folder.isEmpty()) {
    environment_.toast(Mark::error, shell::trKey("技能文档目录准备失败"));
    co_return;
  }
  const bool copy = co_await environment_.aiCommandDialogs->showGuide(folder);
  CORE_GUARD_OR_RETURN(self);
  if (copy) onClickCopyAiCommandDocsDir();
}

void AiCommandSwitch::onClickCopyAiCommandDocsDir() {
  if (!environment_.aiCommandAllowed()) {
    disableUnsupported(true);
    return;
  }
  if (state_->aiCommandDocsDirectory.value().isEmpty()) initDocsDirectory();
  const QString folder = state_->aiCommandDocsDirectory.value();
  if (folder.isEmpty()) {
    environment_.toast(Mark::error, shell::trKey("技能文档目录准备失败"));
    return;
  }
  environment_.setClipboardText(folder);
  environment_.toast(Mark::success, shell::trKey("复制成功"));
}

}  // namespace pages
