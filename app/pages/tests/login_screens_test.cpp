// Pictures of the login page in every edition (by the product-name override), the QR
// view, the open history list, the region dialog and the login dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "core/service_locator.h"
#include "pages/login/app_login_logic.h"
#include "pages/login/login_dialogs.h"
#include "pages/login/login_ui.h"
#include "pages/zone/country_dialog.h"
#include "pages_test_support.h"
#include "shell/brand/app_global.h"
#include "widget_grab.h"

namespace pages::testing {
namespace login_screens_test {

class LoginScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    previousUi_ = LoginUi::instance();
    LoginUi::instance().memoryStatus = [] { return std::optional<MemoryStatus>(); };
    LoginUi::instance().snack = [](const QString&) {};
  }
  void TearDown() override {
    LoginUi::instance() = previousUi_;
    qunsetenv("CORVANE_PRODUCT_NAME");
    shell::AppGlobal::resetPackageInfo();
  }
  // The login page of the edition in a 1200 x 700 window.
  std::unique_ptr<MainWindowFixture> loginOf(const char* appName) {
    qputenv("CORVANE_PRODUCT_NAME", appName);
    shell::AppGlobal::resetPackageInfo();
    (void)shell::AppGlobal::ensurePackageInfo();
    auto window = std::make_unique<MainWindowFixture>();
    window->window->resize(1200, 700);
    window->root->pushNamed(QStringLiteral("/login"));
    for (int i = 0; i < 20; ++i) {
      window->settle();
      window->clock.advance(std::chrono::milliseconds(50));
    }
    return window;
  }
  static void grab(MainWindowFixture& window, const char* name) {
    window.settle();
    const QString path = testsupport::grabWidgetPng(window.window.get(), QString::fromLatin1(name));
    EXPECT_TRUE(QFile::exists(path)) << name;
  }
  LoginUi previousUi_;
};

TEST_F(LoginScreens, EveryEdition) {
  for (const char* edition : {"Corvane Durud", "Zelmora", "Tebrano", "Pexo", "Faldor", "Ruvo Pro", "Unlisted Cam"}) {
    SCOPED_TRACE(edition);
    auto window = loginOf(edition);
    auto* logic = core::Locator::global().tryFind<AppLoginLogic>();
    ASSERT_TRUE(logic);
    std::string name = std::string("login_") + edition;
    std::replace(name.begin(), name.end(), ' ', '_');
    grab(*window, name.c_str());
    if (std::string(edition) == "Ruvo Pro") {
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("filePlayerButton")));
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("pageShareGuestButton")));
      EXPECT_FALSE(window->window->findChild<QWidget*>(QStringLiteral("qrLink")));
    }
    if (std::string(edition) == "Unlisted Cam") {
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("qrLink")));
      logic->state().loginState.set(AppLoginState::kQrView);
      grab(*window, "login_qr_view");
      logic->state().loginState.set(AppLoginState::kPasswordForm);
      auto entry = [](const char* account) {
        auto info = std::make_shared<model::AccountInfo>();
        info->account = account;
        return info;
      };
      logic->state().account.set("owner@example.com");
      logic->state().accountInfoList.assign({entry("owner@example.com"), entry("west@example.com"), entry("13800000001")});
      logic->state().showAccountMenu.set(true);
      grab(*window, "login_history_open");
    }
  }
}

TEST_F(LoginScreens, Dialogs) {
  auto window = loginOf("Corvane Durud");
  const auto shoot = [&](QWidget* dialog, const char* name) {
    dialog->show();
    window->settle();
    EXPECT_TRUE(QFile::exists(testsupport::grabWidgetPng(dialog, QString::fromLatin1(name))));
    dialog->close();
    delete dialog;
  };
  shoot(new DeleteRecordDialog(QStringLiteral("owner@example.com")), "dialog_delete_record");
  shoot(makeLockDialog(), "dialog_lock");
  shoot(makeLowMemoryDialog(1536), "dialog_low_memory");
  shoot(makeRegistrationTipsDialog(), "dialog_registration_tips");
  auto logic = std::make_shared<AppZoneLogic>();
  QFile asset(QStringLiteral(":/packages/app_provider/assets/country_list_en.json"));
  ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
  ASSERT_TRUE(logic->setRegionListText(asset.readAll().toStdString()));
  auto* dialog = new CountryDialog(logic);
  dialog->resize(900, 600);
  shoot(dialog, "dialog_region");
}

}  // namespace login_screens_test
}  // namespace pages::testing
