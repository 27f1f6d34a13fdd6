// The system settings page's controller: fills the page's state at its start and
// carries out the page's actions, each through the part that owns its concern. It is
// also the settings banner's controller (registered as WideviewLogic).
#pragma once

#include <QCoroTask>
#include <memory>

#include "core/result.h"
#include "core/super_put_controller.h"
#include "pages/app_system_settings/app_system_settings_state.h"
#include "pages/app_system_settings/account_settings.h"
#include "pages/app_system_settings/ai_command_switch.h"
#include "pages/app_system_settings/basic_settings.h"
#include "pages/app_system_settings/storage_settings.h"
#include "pages/app_system_settings/system_settings_environment.h"
#include "pages/app_system_settings/wideview_logic.h"

namespace pages {

class AppSystemSettingsLogic : public core::SuperPutController<AppSystemSettingsState>, public WideviewLogic {
 public:
  static constexpr const char* kTypeName = "AppSystemSettingsLogic";

  explicit AppSystemSettingsLogic(SystemSettingsEnvironment environment = SystemSettingsEnvironment::processDefaults());
  ~AppSystemSettingsLogic() override;

  void onInit() override;
  // True once everything onInit reads has been read.
  bool startFinished() const { return startFinished_; }

  void updateLanguageDisplayString() { basics_->updateLanguageDisplayString(); }
  void setAutoLogin(bool enabled) { basics_->setAutoLogin(enabled); }
  void setAutoLaunch(bool enabled) { basics_->setAutoLaunch(enabled); }
  QCoro::Task<void> setDesktopNotificationEnabled(bool enabled) { return basics_->setDesktopNotificationEnabled(enabled); }
  void refreshTrayCloseActionState() { basics_->refreshTrayCloseActionState(); }
  void onClickClearTrayCloseActionPreference() { basics_->onClickClearTrayCloseActionPreference(); }
  QCoro::Task<void> refreshDesktopShortcutState() { return basics_->refreshDesktopShortcutState(); }
  QCoro::Task<void> onClickCreateDesktopShortcut() { return basics_->onClickCreateDesktopShortcut(); }
  QCoro::Task<void> onClickCheckAppUpdate() { return basics_->onClickCheckAppUpdate(); }
  [[nodiscard]] core::Result<> openBannerUrl() { return basics_->openBannerUrl(*this); }
  void updateSelectedCategoryOnScroll() { basics_->updateSelectedCategoryOnScroll(); }
  // Nothing while nobody is signed in; else the Wideview page in the browser (a failure
  // is logged: "Could not launch " and the address).
  void onClickWideview() override;

  using StorageType = services::AppStorageDirectoryType;
  QCoro::Task<void> onClickSetSnapshotDir() { return storage_->setMappedDirectory(StorageType::snapshot); }
  QCoro::Task<void> onClickSetLocalVideoDir() { return storage_->setMappedDirectory(StorageType::localVideoCache); }
  QCoro::Task<void> onClickSetCloudVideoDir() { return storage_->setMappedDirectory(StorageType::cloudVideoCache); }
  QCoro::Task<void> onClickResetSnapshotDir() { return storage_->resetMappedDirectory(StorageType::snapshot); }
  QCoro::Task<void> onClickResetLocalVideoDir() { return storage_->resetMappedDirectory(StorageType::localVideoCache); }
  QCoro::Task<void> onClickResetCloudVideoDir() { return storage_->resetMappedDirectory(StorageType::cloudVideoCache); }
  void onClickOpenSnapshotDir() { storage_->openDirectory(StorageType::snapshot); }
  void onClickOpenLocalVideoDir() { storage_->openDirectory(StorageType::localVideoCache); }
  void onClickOpenCloudVideoDir() { storage_->openDirectory(StorageType::cloudVideoCache); }
  void onClickOpenKqlogDir() { storage_->openKqlogDirectory(); }
  QCoro::Task<void> onClickChangeHeadIcon() { return account_->onClickChangeHeadIcon(); }
  QCoro::Task<void> saveNickName() { return account_->saveNickName(); }
  QCoro::Task<void> onClickDelPasswordHistory() { return account_->onClickDelPasswordHistory(); }
  // False when the account changes its password in the mobile app (with the toast).
  QCoro::Task<bool> onClickChangePassword() { return account_->onClickChangePassword(); }

  QCoro::Task<void> setAiCommandEnabled(bool enabled) { return ai_->setAiCommandEnabled(enabled); }
  void onClickCopyAiCommandDocsDir() { ai_->onClickCopyAiCommandDocsDir(); }

  // Paths, moved flags and sizes again (the start runs it without waiting).
  QCoro::Task<void> refreshDirectories() { return storage_->initDirectorySizes(); }

 private:
  QCoro::Task<void> start();
  QCoro::Task<void> loadUser();

  SystemSettingsEnvironment environment_;
  std::unique_ptr<BasicSettings> basics_;
  std::unique_ptr<StorageSettings> storage_;
  std::unique_ptr<AiCommandSwitch> ai_;
  std::unique_ptr<AccountSettings> account_;
  bool startFinished_ = false;
};

// Registers the controller lazily: looked up after its deletion it is made again.
class AppSystemSettingsBinding {
 public:
  static void dependencies();
};

}  // namespace pages
