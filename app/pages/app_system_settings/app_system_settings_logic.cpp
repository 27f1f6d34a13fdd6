#include "pages/app_system_settings/app_system_settings_logic.h"

#include <QPointer>
#include <QUrl>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"

namespace pages {

namespace {

// The nickname entry's first text: the trimmed name, else the account; a generated
// phone account ("tel_…") shows the phone when there is one.
QString nicknameOf(const model::UserModel& user) {
  QString text = QString::fromStdString(user.name.value()).trimmed();
  if (text.isEmpty()) text = QString::fromStdString(user.account);
  if (text.toLower().startsWith(QStringLiteral("tel_")) && !user.phone.value().empty())
    text = QString::fromStdString(user.phone.value());
  return text;
}

}  // namespace

AppSystemSettingsLogic::AppSystemSettingsLogic(SystemSettingsEnvironment environment)
    : environment_(std::move(environment)),
      basics_(std::make_unique<BasicSettings>(stateRx().value(), environment_)),
      storage_(std::make_unique<StorageSettings>(stateRx().value(), environment_)),
      ai_(std::make_unique<AiCommandSwitch>(stateRx().value(), environment_)),
      account_(std::make_unique<AccountSettings>(stateRx().value(), environment_)) {
  lazyPut<WideviewLogic>(static_cast<WideviewLogic&>(*this));
}

AppSystemSettingsLogic::~AppSystemSettingsLogic() = default;

void AppSystemSettingsLogic::onInit() {
  SuperPutController::onInit();
  core::launch(start(), "system settings start");
}

QCoro::Task<void> AppSystemSettingsLogic::start() {
  auto self = core::guard(this);
  basics_->updateLanguageDisplayString();
  basics_->readAutoLogin();
  basics_->readLaunchAtStartup();
  co_await basics_->readDesktopShortcut();
  CORE_GUARD_OR_RETURN(self);
  co_await basics_->readDesktopNotification();
  CORE_GUARD_OR_RETURN(self);
  basics_->refreshTrayCloseActionState();
  ai_->initAiCommandState();
  co_await loadUser();
  CORE_GUARD_OR_RETURN(self);
  core::launch(storage_->initDirectorySizes(), "system settings folders");
  startFinished_ = true;
}

QCoro::Task<void> AppSystemSettingsLogic::loadUser() {
  auto self = core::guard(this);
  model::IUserProvider* users = environment_.users();
  if (!users) co_return;
  std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
  CORE_GUARD_OR_RETURN(self);
  if (!user) co_return;
  state().model.set(user);
  state().model.refresh();
  state().nickname.set(nicknameOf(*user));
}

void AppSystemSettingsLogic::onClickWideview() {
  core::launch(
      [](QPointer<AppSystemSettingsLogic> self, SystemSettingsEnvironment environment) -> QCoro::Task<void> {
        model::IUserProvider* users = environment.users();
        if (!users) co_return;
        const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
        if (!self || !user) co_return;
        const std::string address = environment.wideviewUrl();
        if (!environment.desktop->openUrl(QUrl(QString::fromStdString(address))))
          KQLog::error("Could not launch " + address);
      }(QPointer<AppSystemSettingsLogic>(this), environment_),
      "onClickWideview");
}

void AppSystemSettingsBinding::dependencies() {
  core::Locator::global().lazyPut<AppSystemSettingsLogic>([] { return std::make_shared<AppSystemSettingsLogic>(); });
}

}  // namespace pages
