#include "pages/chrome/theme_access.h"

#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"

namespace pages {

shell::AppThemeData currentTheme() {
  if (auto* controller = core::tryFind<shell::AppThemeController>()) return controller->currentTheme();
  return shell::AppTheme::light(shell::AppTheme::kAppColor);
}

}  // namespace pages
