#include "pages/login/app_login_logic.h"

#include <QLocale>

#include "core/coro.h"
#include "core/navigator.h"
#include "core/navigator_observer.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "pages/login/ui_language.h"
#include "pages/zone/phone_country_code_entity.h"
#include "shell/regions/country_name_utils.h"
#include "shell/startup/client_configuration.h"
#include "shell/startup/window_state_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {

namespace {

model::IUserProvider* users() { return core::tryFind<model::IUserProvider>(); }

QString currentRouteName() {
  core::Navigator* root = core::Navigator::root();
  return root ? root->currentRoute() : QString();
}

}  // namespace

AppLoginLogic::AppLoginLogic() {
  // Every role of the page resolves to this controller.
  lazyPut<RegisterButtonLogic>(*this);
  lazyPut<ForgotButtonLogic>(*this);
  lazyPut<RememberCheckBoxLogic>(*this);
  lazyPut<PasswordTextFieldLogic>(*this);
  lazyPut<AccountTextFieldLogic>(*this);
  lazyPut<LoginButtonLogic>(*this);
  lazyPut<CountryLogic>(*this);
}

bool& AppLoginLogic::insufficientMemoryDialogShown() {
  static bool shown = false;
  return shown;
}

bool& AppLoginLogic::skipDeleteAccountConfirmInSession() {
  static bool skip = false;
  return skip;
}

int64_t AppLoginLogic::dayStamp() {
  const QDate day = core::Clock::instance().now().toLocalTime().date();
  return int64_t(day.year()) * 10000 + day.month() * 100 + day.day();
}

std::string AppLoginLogic::regionListKey(const std::string& prefix) {
  return prefix + (uiIsChinese() ? "_zh" : "_en");
}

void AppLoginLogic::onInit() {
  auto self = core::guard(this);
  core::AppNavigatorObserver::addOnResumedListen([self] {
    if (self) self->signOutLingeringUserLater();
  });
  SuperPutController::onInit();
}

void AppLoginLogic::onReady() { core::launch(ready(), "AppLogin onReady"); }

QCoro::Task<void> AppLoginLogic::ready() {
  auto self = core::guard(this);
  try {
    auto& windows = shell::WindowStateManager::instance();
    auto initialized = windows.initialize();
    co_await initialized;
    CORE_GUARD_OR_RETURN(self);
    auto loginLayout = windows.setLoginState(false);
    co_await loginLayout;
    CORE_GUARD_OR_RETURN(self);
    auto memory = checkAvailableMemory();
    co_await memory;
    CORE_GUARD_OR_RETURN(self);
    auto accounts = initAccountInfo();
    co_await accounts;
    CORE_GUARD_OR_RETURN(self);
    auto regions = getRegionList(regionListKey("country_list"));
    co_await regions;
  } catch (const std::exception& error) {
    KQLog::error(std::string("AppLogin onReady failed: ") + error.what() + "\n");
  }
  if (self) isLoading.set(false);
}

void AppLoginLogic::onClose() {
  closed_ = true;
  auto_login_timer_.cancel();
  resume_timer_.cancel();
  SuperPutController::onClose();
}

QCoro::Task<void> AppLoginLogic::initAccountInfo() {
  auto self = core::guard(this);
  try {
    model::IUserProvider* provider = users();
    if (!provider) co_return;
    auto historyTask = provider->getSignHistory();
    const auto history = co_await historyTask;
    CORE_GUARD_OR_RETURN(self);
    if (history.empty()) {
      // A configuration that names a demo account fills the form with it.
      if (const auto& demo = shell::configuredDemoAccount()) {
        state().account.set(demo->account);
        state().password.set(demo->password);
      }
      co_return;
    }
    const std::shared_ptr<model::AccountInfo> first = history.front();
    _accountRegionCode = first->countryCode;
    if (first->countryCode && !first->countryCode->empty())
      (void)stores::DeviceManager::getInstance().setUserSelectedCountryCode(*first->countryCode);
    AppLoginState& s = state();
    s.account.set(first->account);
    s.rememberFlag.set(first->remember);
    auto& preferences = stores::Preferences::instance();
    s.isAutoLogin.set(preferences.get(stores::keys::autoLoginWanted, first->account));
    s.password.set(first->remember ? first->password.value_or("") : std::string());
    auto signedInTask = provider->hasUserSignIn();
    const bool signedIn = co_await signedInTask;
    CORE_GUARD_OR_RETURN(self);
    const bool manualLogout = preferences.get(stores::keys::manualLogout, first->account).value_or(false);
    if (signedIn && !manualLogout && first->remember && s.isAutoLogin.value() == true && !s.password.value().empty()) {
      auto_login_timer_ = core::Clock::instance().singleShot(kAutoLoginDelay, this, [self] {
        if (self) core::launch(self->loginBase(), "automatic login");
      });
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string("init login account info failed: ") + error.what() + "\n");
  }
}

void AppLoginLogic::onBlankTap() { state().showAccountMenu.set(false); }

void AppLoginLogic::accountTyped(const std::string& text) {
  AppLoginState& s = state();
  s.account.set(text);
  s.password.set("");
  s.showAccountMenu.set(false);
}

void AppLoginLogic::selectAccountInfo(const std::shared_ptr<model::AccountInfo>& entry) {
  if (!entry) return;
  AppLoginState& s = state();
  s.showAccountMenu.set(false);
  s.account.set(entry->account);
  s.rememberFlag.set(entry->remember);
  _accountRegionCode = entry->countryCode;
  s.password.set(entry->remember ? entry->password.value_or("") : std::string());
  if (entry->countryCode && !entry->countryCode->empty())
    core::launch(applyRegionByNumericCode(entry->countryCode), "history region");
}

QCoro::Task<void> AppLoginLogic::deleteAccountInfo(std::shared_ptr<model::AccountInfo> entry) {
  if (!entry || entry->account.empty()) co_return;
  auto self = core::guard(this);
  if (!skipDeleteAccountConfirmInSession()) {
    auto confirmTask = LoginUi::instance().confirmDelete(QString::fromStdString(entry->account));
    const std::optional<DeleteAccountConfirmResult> answer = co_await confirmTask;
    CORE_GUARD_OR_RETURN(self);
    if (!answer || !answer->confirm) co_return;
    if (answer->skipNextTime) skipDeleteAccountConfirmInSession() = true;
  }
  if (model::IUserProvider* provider = users()) {
    auto removed = provider->deleteUser(entry->account, entry->password.value_or(""), entry->countryCode.value_or(""),
                                        entry->remember);
    co_await removed;
    CORE_GUARD_OR_RETURN(self);
  }
  AppLoginState& s = state();
  const std::string account = entry->account;
  s.accountInfoList.update([&account](auto& list) {
    std::erase_if(list, [&account](const auto& item) { return item && item->account == account; });
  });
  if (s.account.value() == account) {
    s.account.set("");
    s.password.set("");
    s.rememberFlag.set(false);
  }
  if (s.accountInfoList.empty()) s.showAccountMenu.set(false);
}

QCoro::Task<void> AppLoginLogic::showAccountMenu() {
  AppLoginState& s = state();
  if (s.showAccountMenu.value()) {
    s.showAccountMenu.set(false);
    co_return;
  }
  model::IUserProvider* provider = users();
  if (!provider) co_return;
  auto self = core::guard(this);
  auto historyTask = provider->getSignHistory();
  auto history = co_await historyTask;
  CORE_GUARD_OR_RETURN(self);
  if (history.empty()) co_return;
  state().accountInfoList.assign(std::move(history));
  state().showAccountMenu.set(true);
}

QCoro::Task<void> AppLoginLogic::toForgotPage() {
  if (LoginUi::instance().registrationTips) LoginUi::instance().registrationTips();
  co_return;
}

bool AppLoginLogic::decodeRegionList(const std::string& text, std::vector<shell::PhoneCountryCodeData>* groups) {
  const std::optional<PhoneCountryCodeEntity> entity = PhoneCountryCodeEntity::fromText(text);
  if (!entity || entity->code != 200 || !entity->data) return false;
  *groups = shell::CountryNameUtils::normalizeRegionDataForDisplay(*entity->data);
  return true;
}

QCoro::Task<void> AppLoginLogic::getRegionList(std::string key) {
  model::IUserProvider* provider = users();
  if (!provider) co_return;
  auto self = core::guard(this);
  auto listTask = provider->userRegionList(key);
  const std::optional<std::string> text = co_await listTask;
  CORE_GUARD_OR_RETURN(self);
  std::vector<shell::PhoneCountryCodeData> groups;
  if (!text || !decodeRegionList(*text, &groups) || currentRouteName() != QStringLiteral("/login")) co_return;
  state().data.assign(std::move(groups));
  std::optional<std::string> wanted = _accountRegionCode;
  if (!wanted || wanted->empty()) wanted = stores::DeviceManager::getInstance().getUserSelectedCountryCode();
  auto applied = applyRegionByNumericCode(wanted);
  if (co_await applied) co_return;
  CORE_GUARD_OR_RETURN(self);
  const QString localeName = QLocale::system().name();
  for (const auto& group : state().data.value()) {
    for (const auto& entry : group.listData) {
      if (!entry.city_code || entry.city_code->isEmpty() || !localeName.endsWith(*entry.city_code)) continue;
      KQLog::file(("Page:" + currentRouteName() + " _getRegionList localeName :" + localeName +
                   " city_code:" + *entry.city_code + " name:" + entry.name.value_or(QString()) +
                   " phoneCode:" + entry.phonecode.value_or(QString()))
                      .toStdString(),
                  "AREA");
      auto selection = applyRegionSelection(entry);
      co_await selection;
      co_return;
    }
  }
}

QCoro::Task<bool> AppLoginLogic::applyRegionByNumericCode(std::optional<std::string> code) {
  if (!code || code->empty() || state().data.empty()) co_return false;
  const QString wanted = QString::fromStdString(*code);
  for (const auto& group : state().data.value()) {
    for (const auto& entry : group.listData) {
      if (entry.code != wanted) continue;
      auto selection = applyRegionSelection(entry);
      co_await selection;
      co_return true;
    }
  }
  co_return false;
}

QCoro::Task<void> AppLoginLogic::applyRegionSelection(shell::PhoneCountryCodeDataListdata entry) {
  if (!entry.code || entry.code->isEmpty()) co_return;
  AppLoginState& s = state();
  s.regionCity.set(shell::CountryNameUtils::displayName(entry.city_code, entry.name, entry.code).toStdString());
  s.regionCode.set(entry.code->toStdString());
  s.phoneCode.set(entry.phonecode ? std::optional<std::string>(entry.phonecode->toStdString()) : std::nullopt);
  core::launch(setRegion(), "setRegion");
  (void)stores::DeviceManager::getInstance().setUserSelectedCountryCode(entry.code->toStdString());
  auto phone = setUserSelectedCountryPhoneCode(s.phoneCode.value());
  co_await phone;
}

QCoro::Task<void> AppLoginLogic::setRegion() {
  if (model::IUserProvider* provider = users()) {
    auto query = provider->queryRegionByCode(state().regionCode.value());
    co_await query;
  }
}

QCoro::Task<bool> AppLoginLogic::setUserSelectedCountryPhoneCode(std::optional<std::string> phoneCode) {
  auto& preferences = stores::Preferences::instance();
  co_return phoneCode ? preferences.set(stores::keys::countryPhoneCode, *phoneCode)
                      : preferences.remove(stores::keys::countryPhoneCode);
}

QCoro::Task<void> AppLoginLogic::showCountryListLogic() {
  auto self = core::guard(this);
  auto dialog = LoginUi::instance().regionDialog();
  const std::optional<QString> answer = co_await dialog;
  CORE_GUARD_OR_RETURN(self);
  KQLog::file((currentRouteName() + " 用户选的城市 result:" + answer.value_or(QStringLiteral("null"))).toStdString(),
              "AREA");
  if (state().data.empty()) {
    if (model::IUserProvider* provider = users()) {
      auto listTask = provider->userRegionList(regionListKey("tolwarden_country"));
      const std::optional<std::string> text = co_await listTask;
      CORE_GUARD_OR_RETURN(self);
      std::vector<shell::PhoneCountryCodeData> groups;
      if (text && decodeRegionList(*text, &groups)) state().data.assign(std::move(groups));
    }
  }
  if (!answer) co_return;
  // A region listed in several groups is applied once per group; the last one stays.
  const std::vector<shell::PhoneCountryCodeData> groups = state().data.value();
  for (const auto& group : groups) {
    for (const auto& entry : group.listData) {
      if (!entry.city_code || entry.city_code->isEmpty() || *entry.city_code != *answer) continue;
      KQLog::file((currentRouteName() + " showCountryListLogic result:" + *answer +
                   " city_code: " + entry.code.value_or(QString()))
                      .toStdString(),
                  "APP");
      auto selection = applyRegionSelection(entry);
      co_await selection;
      CORE_GUARD_OR_RETURN(self);
      _accountRegionCode = entry.code ? std::optional<std::string>(entry.code->toStdString()) : std::nullopt;
      break;
    }
  }
}

void AppLoginLogic::signOutLingeringUserLater() {
  auto self = core::guard(this);
  resume_timer_ = core::Clock::instance().singleShot(kResumeSignOutDelay, this, [self] {
    if (!self || currentRouteName() != QStringLiteral("/login")) return;
    core::launch(
        [](QPointer<AppLoginLogic> logic) -> QCoro::Task<void> {
          model::IUserProvider* provider = users();
          if (!provider) co_return;
          auto userTask = provider->getSignUser();
          const auto user = co_await userTask;
          if (user && logic) core::launch(provider->signOutRegister(), "signOutRegister");
        }(self),
        "resume sign-out");
  });
}

void AppLoginBinding() {
  core::Locator::global().put<AppLoginLogic>(std::make_shared<AppLoginLogic>());
}

}  // namespace pages
