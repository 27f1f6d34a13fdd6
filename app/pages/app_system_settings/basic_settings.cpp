/*
 * Carries settings between the desktop service, the preference store and the page's reactive
 * state. The set methods change the real setting first and update the state once that succeeded,
 * so a switch does not show a change that was refused. Code that uses this object after a wait
 * first checks that it still exists. Busy flags turn away a second click while the first is still
 * being handled.
 */
#include "pages/app_system_settings/basic_settings.h"

#include <exception>

#include "core/coro.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "logging/kq_log.h"
#include "model/interface/i_language_provider.h"
#include "pages/app_system_settings/busy_scope.h"
#include "pages/app_system_settings/category_highlight.h"
#include "pages/app_system_settings/language_names.h"
#include "pages/app_system_settings/wideview_logic.h"
#include "platform/user_manager.h"
#include "translations/tr.h"

namespace pages {

namespace {

using Mark = core::LoadingIndicator::Mark;

// Returns an empty string when nobody is signed in; callers treat that as having no setting to
// read or write.
std::string currentAccount() {
  const auto user = platform::UserManager::getInstance().currentUser();
  return user ? user->account : std::string();
}

}  // namespace

BasicSettings::BasicSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment)
    : state_(std::move(state)), environment_(environment) {}

void BasicSettings::updateLanguageDisplayString() {
  system_settings::LanguageSetting setting;
  // Without a language provider storedCode keeps its default, and the name is still worked out
  // from the other inputs.
  if (auto* languages = environment_.languages()) setting.storedCode = languages->getCurrentLanguageCode();
  setting.uiLocale = environment_.uiLocale();
  setting.unsupported = platform::UserManager::getInstance().getCustomLan("unSupport");
  setting.systemLocale = environment_.systemLocale();
  state_->languageString.set(system_settings::languageDisplayString(setting));
}

void BasicSettings::readAutoLogin() {
  const std::string account = currentAccount();
  core::KvStore* prefs = environment_.preferences();
  // The choice is stored per account, so without an account there is no key to read, and the state
  // becomes none rather than false.
  if (account.empty() || !prefs) {
    state_->isAutoLogin.set(std::nullopt);
    return;
  }
  state_->isAutoLogin.set(prefs->getBool(kAutoLoginKeyPrefix + account));
}

void BasicSettings::setAutoLogin(bool enabled) {
  const std::string account = currentAccount();
  core::KvStore* prefs = environment_.preferences();
  if (account.empty() || !prefs) return;
  // Stored before it is shown: when the store refuses, the switch keeps its previous value.
  if (!prefs->set(kAutoLoginKeyPrefix + account, enabled)) {
    KQLog::error("设置自动登录失败: store refused\n");
    return;
  }
  state_->isAutoLogin.set(enabled);
}

void BasicSettings::readLaunchAtStartup() { state_->isAutoLaunch.set(environment_.desktop->isLaunchAtStartupEnabled()); }

void BasicSettings::setAutoLaunch(bool enabled) {
  const auto user = platform::UserManager::getInstance().currentUser();
  // A user with id 0 counts as not signed in, and the request is dropped without a message.
  if (!user || user->id == 0) return;
  const core::Result<> done = environment_.desktop->setLaunchAtStartup(enabled);
  if (!done.ok()) {
    KQLog::warn("start at sign-in not changed: " + done.errorMessage + "\n");
    return;
  }
  state_->isAutoLaunch.set(enabled);
}

QCoro::Task<void> BasicSettings::readDesktopShortcut() {
  auto self = core::guard(this);
  co_await environment_.desktop->loadShortcutBrand();
  // The object may be destroyed during the wait, so its members are not touched until this check
  // has passed.
  CORE_GUARD_OR_RETURN(self);
  state_->desktopShortcutDisplayName.set(QString::fromStdString(environment_.desktop->shortcutDisplayName()));
  co_await refreshDesktopShortcutState();
}

QCoro::Task<void> BasicSettings::refreshDesktopShortcutState() {
  auto self = core::guard(this);
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const bool exists = co_await environment_.desktop->shortcutExists();
  CORE_GUARD_OR_RETURN(self);
  state->desktopShortcutExists.set(exists);
}

QCoro::Task<void> BasicSettings::onClickCreateDesktopShortcut() {
  // This copy keeps the state, and with it the flag BusyScope refers to, alive if the object is
  // destroyed during a wait. Being declared before busy, it is also released after it.
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  // Nothing is awaited between this check and BusyScope setting the flag, so on the UI thread two
  // clicks cannot both get through.
  if (state->desktopShortcutBusy.value()) co_return;
  auto self = core::guard(this);
  BusyScope busy(state->desktopShortcutBusy);
  (void)co_await environment_.desktop->createShortcut();  // the service shows how it went
  CORE_GUARD_OR_RETURN(self);
  // Looks for the shortcut again whatever createShortcut answered; the busy flag stays set until
  // that is done.
  co_await refreshDesktopShortcutState();
}

QCoro::Task<void> BasicSettings::readDesktopNotification() {
  auto self = core::guard(this);
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const bool enabled = co_await environment_.desktop->isNotificationEnabled();
  CORE_GUARD_OR_RETURN(self);
  state->desktopNotificationEnabled.set(enabled);
}

QCoro::Task<void> BasicSettings::setDesktopNotificationEnabled(bool enabled) {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  if (state->desktopNotificationBusy.value()) co_return;
  auto self = core::guard(this);
  BusyScope busy(state->desktopNotificationBusy);
  const std::shared_ptr<ISystemSettingsDesktop> desktop = environment_.desktop;
  // Stays false when the call throws, so an exception takes the same path as a refusal.
  bool accepted = false;
  try {
    accepted = co_await desktop->setNotificationEnabled(enabled);
  } catch (const std::exception& error) {
    KQLog::error(std::string("设置客户端通知失败: ") + error.what() + "\n");
  }
  CORE_GUARD_OR_RETURN(self);
  if (accepted) {
    state->desktopNotificationEnabled.set(enabled);
    environment_.toast(Mark::success, shell::trKey("设置成功"));
    co_return;
  }
  // After a refusal the service is asked what holds now, instead of assuming the old value, and
  // the switch is set to that before the error is shown.
  const bool actual = co_await desktop->isNotificationEnabled();
  CORE_GUARD_OR_RETURN(self);
  state->desktopNotificationEnabled.set(actual);
  environment_.toast(Mark::error, shell::trKey("设置失败"));
}

void BasicSettings::refreshTrayCloseActionState() {
  state_->trayCloseActionRemembered.set(environment_.desktop->isCloseActionRemembered());
  state_->trayCloseActionLabel.set(environment_.desktop->closeActionLabel());
}

void BasicSettings::onClickClearTrayCloseActionPreference() {
  if (state_->trayCloseActionBusy.value()) return;
  // Nothing is awaited in this method, so the flag is cleared again by the time it returns, on the
  // failure path too.
  BusyScope busy(state_->trayCloseActionBusy);
  if (!environment_.desktop->clearCloseAction()) {
    KQLog::error("清除关闭窗口默认操作失败: the settings box refused the change\n");
    environment_.toast(Mark::error, shell::trKey("设置失败"));
    return;
  }
  // Reads both values back, so the label matches what the desktop service reports after the
  // clearing.
  refreshTrayCloseActionState();
  environment_.toast(Mark::success, shell::trKey("设置成功"));
}

QCoro::Task<void> BasicSettings::onClickCheckAppUpdate() {
  co_await environment_.desktop->checkStoreUpdate(environment_.storeId());
}

core::Result<> BasicSettings::openBannerUrl(WideviewLogic& banner) {
  if (environment_.packageAppName() != "Zelmora") {
    banner.onClickWideview();
    // Success here means the click was handed on, not that the banner opened something.
    return core::Result<>::success();
  }
  const std::string address = environment_.partnerUrl();
  if (!environment_.desktop->openUrl(QUrl(QString::fromStdString(address))))
    return core::Result<>::failure("launch", "Could not launch " + address);
  return core::Result<>::success();
}

void BasicSettings::updateSelectedCategoryOnScroll() {
  // During a scroll started by a click the highlight stays on the chosen category instead of
  // running through those passed on the way.
  if (state_->isUserScrolling || !state_->scrollSnapshot) return;
  const auto scroll = state_->scrollSnapshot();
  // While the list has no position the current highlight is kept.
  if (!scroll) return;
  state_->selectedCategoryIndex.set(
      system_settings::highlightedCategory(*scroll, AppSystemSettingsState::kCategoryCount));
}

}  // namespace pages
