// The system settings' account actions: the avatar, the nickname, clearing the login traces of the
// signed-in account on this computer, and the way to the password change (refused for
// an account with a phone or an e-mail, which changes it in the mobile app). UI thread.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

#include "pages/app_system_settings/app_system_settings_state.h"
#include "pages/app_system_settings/system_settings_environment.h"

namespace pages {

class AccountSettings : public QObject {
 public:
  static constexpr const char* kManualLogoutKeyPrefix = "tolmek_PC-RUVO_manualLogout_";

  AccountSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment);

  // Pick, crop, compress and upload a new avatar (a "general" sign-in only).
  QCoro::Task<void> onClickChangeHeadIcon();
  QCoro::Task<void> saveNickName();
  QCoro::Task<void> onClickDelPasswordHistory();
  // False (and the toast) when the account must use the mobile app; otherwise opens the
  // password dialog and is true once it has closed.
  QCoro::Task<bool> onClickChangePassword();

 private:
  QCoro::Task<std::shared_ptr<model::UserModel>> signedInUser();
  QCoro::Task<void> processAndUploadCroppedImage(QByteArray picture, QString extension);

  std::shared_ptr<AppSystemSettingsState> state_;
  SystemSettingsEnvironment& environment_;
};

}  // namespace pages
