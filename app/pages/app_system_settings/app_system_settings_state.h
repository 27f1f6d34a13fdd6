// What the system settings page shows and follows. Every reactive value starts as the
// page shows it before the controller's start has read anything.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "model/records/user_model.h"
#include "pages/app_system_settings/category_highlight.h"

namespace pages {

class AppSystemSettingsState {
 public:
  static constexpr const char* kTypeName = "AppSystemSettingsState";
  static constexpr int kCategoryCount = 6;

  // True while the page scrolls to a category the user clicked.
  bool isUserScrolling = false;
  core::Rx<int> selectedCategoryIndex{0};
  // The page's scrolled list and the boxes of its six sections; none while the list
  // has no position yet (set by the page).
  std::function<std::optional<system_settings::ScrollSnapshot>()> scrollSnapshot;

  core::Rx<std::optional<QString>> languageString;
  core::Rx<bool> isAutoLaunch{false};
  core::Rx<QString> desktopShortcutDisplayName;
  core::Rx<bool> desktopShortcutExists{false};
  core::Rx<bool> desktopShortcutBusy{false};
  core::Rx<bool> desktopNotificationEnabled{false};
  core::Rx<bool> desktopNotificationBusy{false};
  core::Rx<bool> trayCloseActionRemembered{false};
  core::Rx<bool> trayCloseActionBusy{false};
  core::Rx<QString> trayCloseActionLabel;
  core::Rx<std::shared_ptr<model::UserModel>> model;
  core::Rx<QString> nickname;  // the nickname entry's text
  core::Rx<bool> requesting{false};
  core::Rx<QString> localVideoDirSize, cloudVideoDirSize, snapshotDirSize, kqlogDirSize;
  core::Rx<QString> localVideoDirPath, cloudVideoDirPath, snapshotDirPath;
  core::Rx<bool> localVideoDirIsCustom{false}, cloudVideoDirIsCustom{false}, snapshotDirIsCustom{false};
  core::Rx<bool> directorySettingBusy{false};
  core::Rx<bool> aiCommandEnabled{false};
  core::Rx<bool> aiCommandBusy{false};
  core::Rx<QString> aiCommandDocsDirectory;
  // None when no choice is stored or no account is known.
  core::Rx<std::optional<bool>> isAutoLogin;

  AppSystemSettingsState();
};

}  // namespace pages
