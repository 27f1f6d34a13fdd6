#include "pages/page_registration.h"

#include "pages/home/app_home_logic.h"
#include "pages/home/app_home_page.h"
#include "pages/login/app_login_page.h"
#include "pages/main/app_main_logic.h"
#include "pages/main/app_main_page.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/app_startup.h"

namespace pages {

void registerShellPages() {
  using shell::AppPages;
  AppPages::setPage(QString::fromLatin1(AppPages::kMainRoute), [] { return new AppMainPage; },
                    [] { AppMainBinding(shell::AppStartup::window()); });
  AppPages::setPage(QStringLiteral("/home"), [] { return new AppHomePage; }, [] { AppHomeBinding(); });
  registerLoginPage();
}

}  // namespace pages
