#include "pages/app_change_password/app_change_password_config.h"

#include "pages/app_change_password/app_change_password_logic.h"
#include "pages/app_change_password/app_change_password_page.h"

namespace pages {

core::RouteEntry AppChangePasswordConfig::getPage() {
  core::RouteEntry entry;
  entry.name = QString::fromLatin1(kRoute);
  entry.page = [] { return new AppChangePasswordPage; };
  entry.binding = [] { AppChangePasswordBinding::dependencies(); };
  return entry;
}

}  // namespace pages
