// The rows of the six categories of the system settings page, one builder per
// category, each row following only the values it shows.
#pragma once

#include <QWidget>
#include <vector>

#include "core/rx.h"

namespace pages {
class AppSystemSettingsLogic;
class AppSystemSettingsState;
}  // namespace pages

namespace pages::system_settings {

struct CategoryContext {
  AppSystemSettingsLogic& logic;
  AppSystemSettingsState& state;
  QWidget* page;                    // the toasts' anchor
  core::Rx<bool>& nicknameEditing;  // false at every build of the page
};

using Rows = std::vector<QWidget*>;

Rows buildBasicSettings(const CategoryContext& context);
Rows buildAccountSettings(const CategoryContext& context);
Rows buildSecuritySettings(const CategoryContext& context);
Rows buildVideoSettings(const CategoryContext& context);
Rows buildOtherSettings(const CategoryContext& context);
Rows buildAboutSettings(const CategoryContext& context);

}  // namespace pages::system_settings
