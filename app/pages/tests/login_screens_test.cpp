// Pictures of the login page in every edition (by the product-name override), the QR
// view, the open history list, the region dialog and the login dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "core/service_locator.h"
#include "pages/login/app_login_logic.h"
#include "pages/login/app_login_page.h"
#include "pages/login/login_dialogs.h"
#include "pages/login/login_ui.h"
#include "pages/login/widgets/floating_polygons.h"
#include "pages/zone/country_dialog.h"
#include "pages_test_support.h"
#include "shell/brand/app_global.h"
#include "translations/app_translation_service.h"
#include "widget_grab.h"

namespace pages::testing {
namespace login_screens_test {

// Takes pictures of the login page and its dialogs and checks the placements a picture alone would
// not prove. loginOf() sets the product name in the environment, rebuilds the package info and
// only then creates the window, so the page comes up in that edition. A test then changes the
// controller's state directly, lets grab() settle and write the picture, and measures widgets
// found by their object names. The environment variable, the package info, LoginUi and the locator
// are shared by the process, which is why TearDown() puts the first three back after each test.
class LoginScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    previousUi_ = LoginUi::instance();
    // Replaced before a page opens, so the pictures do not depend on the memory of the machine and
    // no snack gets into them.
    LoginUi::instance().memoryStatus = [] { return std::optional<MemoryStatus>(); };
    LoginUi::instance().snack = [](const QString&) {};
  }
  void TearDown() override {
    LoginUi::instance() = previousUi_;
    // Removed before the reset, so that package info read later no longer sees the override.
    qunsetenv("CORVANE_PRODUCT_NAME");
    shell::AppGlobal::resetPackageInfo();
  }
  // The login page of the edition in a 1200 x 700 window.
  std::unique_ptr<MainWindowFixture> loginOf(const char* appName) {
    qputenv("CORVANE_PRODUCT_NAME", appName);
    // The info read for an earlier edition is dropped; without this the new name in the
    // environment might not be picked up.
    shell::AppGlobal::resetPackageInfo();
    (void)shell::AppGlobal::ensurePackageInfo();
    auto window = std::make_unique<MainWindowFixture>();
    window->window->resize(1200, 700);
    window->root->pushNamed(QStringLiteral("/login"));
    // Twenty rounds of 50 ms give the page 1000 ms of fake time to finish its start and its timed
    // work.
    for (int i = 0; i < 20; ++i) {
      window->settle();
      window->clock.advance(std::chrono::milliseconds(50));
    }
    return window;
  }
  // Settles first so that state just changed is in the picture. Only the existence of the file is
  // checked, not what it shows.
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
    // Looked up anew in each pass, since the window and its login page are created for one edition
    // and destroyed at the end of the pass.
    auto* logic = core::Locator::global().tryFind<AppLoginLogic>();
    ASSERT_TRUE(logic);
    std::string name = std::string("login_") + edition;
    // Makes a plain file name: "Ruvo Pro" becomes login_Ruvo_Pro.
    std::replace(name.begin(), name.end(), ' ', '_');
    grab(*window, name.c_str());
    if (std::string(edition) == "Ruvo Pro") {
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("filePlayerButton")));
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("pageShareGuestButton")));
      EXPECT_FALSE(window->window->findChild<QWidget*>(QStringLiteral("qrLink")));
    }
    if (std::string(edition) == "Unlisted Cam") {
      EXPECT_TRUE(window->window->findChild<QWidget*>(QStringLiteral("qrLink")));
      // The view is switched through the state, without a click on the link, and is set back to
      // the password form before the history list is opened.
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

// Three remembered accounts, the first one typed, the list open.
void openHistory(AppLoginLogic& logic) {
  auto entry = [](const char* account) {
    auto info = std::make_shared<model::AccountInfo>();
    info->account = account;
    return info;
  };
  logic.state().account.set("owner@example.com");
  // The entries go in before the list is opened, so it opens with its three rows.
  logic.state().accountInfoList.assign({entry("owner@example.com"), entry("west@example.com"), entry("13800000001")});
  logic.state().showAccountMenu.set(true);
}

// The widget's rectangle in the coordinates of its window, so that widgets with different parents
// can be compared.
QRect inWindow(QWidget* widget) { return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()}; }

// Opens the same three-entry list in three editions and compares its exact rectangle, since each
// edition places it by a different rule.
TEST_F(LoginScreens, HistoryListsInTheirPlacements) {
  struct Case {
    const char* edition;
    const char* shot;
  };
  for (const Case& c : {Case{"Unlisted Cam", "login_history_default"}, Case{"Pexo", "login_Pexo_history_open"},
                        Case{"Faldor", "login_Faldor_history_open"}}) {
    SCOPED_TRACE(c.edition);
    auto window = loginOf(c.edition);
    auto* logic = core::Locator::global().tryFind<AppLoginLogic>();
    ASSERT_TRUE(logic);
    openHistory(*logic);
    // grab() settles the loop, so the list has its final geometry before it is measured below.
    grab(*window, c.shot);
    auto* list = window->window->findChild<QWidget*>(QStringLiteral("accountHistory"));
    auto* text = window->window->findChild<QWidget*>(QStringLiteral("accountInput"));
    ASSERT_TRUE(list && text);
    QWidget* input = text->parentWidget();  // the account field
    ASSERT_TRUE(list->isVisible());
    const QRect shown = inWindow(list);
    const QRect field = inWindow(input);
    // Three rows, as many as openHistory() puts in, and 10 pixels more in all three placements.
    const int height = LoginGeometry::historyHeight(3) + 10;
    if (std::string(c.edition) == "Pexo") {
      auto* card = window->window->findChild<QWidget*>(QStringLiteral("pexoCard"));
      ASSERT_TRUE(card);
      // QRect::bottom() is top + height - 1, so one more is the first row under the field: with
      // top 300 and height 50, bottom() is 349 and the list starts at 350. The width comes from
      // the card, not from the field.
      EXPECT_EQ(shown, QRect(field.left(), field.bottom() + 1, card->width() - 80, height));
    } else if (std::string(c.edition) == "Faldor") {
      // Inset by 20 pixels on both sides and 16 below the field: a field 400 wide gives a list 360
      // wide.
      EXPECT_EQ(shown, QRect(field.left() + 20, field.bottom() + 1 + 16, field.width() - 40, height));
      EXPECT_EQ(logic->state().topOff, 0) << "the following placement leaves topOff alone";
    } else {
      auto* column = window->window->findChild<QWidget*>(QStringLiteral("loginColumn"));
      ASSERT_TRUE(column);
      // Here the sides come from the column and the height from the field's top. With the field at
      // 300 the list starts at 350 and topOff is 310.
      EXPECT_EQ(shown, QRect(inWindow(column).left() + 20, field.top() + 50, column->width() - 40, height));
      EXPECT_EQ(logic->state().topOff, field.top() + 10);
    }
    logic->state().showAccountMenu.set(false);
    window->settle();
    EXPECT_FALSE(list->isVisible());
  }
}

TEST_F(LoginScreens, WholePagePolygonsWhenTheConfigurationAsksForThem) {
  loginPolygonFieldConfig().coverWholeLoginPage = true;
  auto window = loginOf("Corvane Durud");
  // Set back as soon as the window is built, ahead of the assertions: a failing ASSERT returns
  // from the test and would leave the switch on for the tests after it.
  loginPolygonFieldConfig().coverWholeLoginPage = false;
  grab(*window, "login_Corvane_Durud_whole_page");
  auto* whole = window->window->findChild<QWidget*>(QStringLiteral("wholePagePolygons"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(inWindow(whole), window->window->rect());
  auto* panel = window->window->findChild<QWidget*>(QStringLiteral("corvanePanel"));
  ASSERT_TRUE(panel);
  // The search starts at the panel, so the field over the whole page, which is meant to exist,
  // must not be a child of it.
  EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("polygons"))) << "one polygon field, over the whole page";
  EXPECT_FALSE(panel->autoFillBackground());
  auto* polygons = whole->findChild<CorvaneFloatingPolygons*>();
  ASSERT_TRUE(polygons);
  EXPECT_EQ(polygons->size(), whole->size());
  EXPECT_GE(polygons->scene().bodies().size(), 15u);
  // Corvane Durud with the configuration as shipped has none.
  window.reset();
  // Built after the first window is gone, so there is only one main window with a login page at a
  // time.
  auto plain = loginOf("Corvane Durud");
  EXPECT_FALSE(plain->window->findChild<QWidget*>(QStringLiteral("wholePagePolygons")));
}

// The brand panel's two lines in languages longer than Chinese: each is shown whole in
// its label, wrapped at its words where it is longer than the panel is wide (a line
// that does not wrap was cut at the label's edge: "Mehr sehen, weniger sor").
TEST_F(LoginScreens, TheBrandPanelsLinesAreShownWholeInLongerLanguages) {
  // Puts the locale back in its destructor, which also runs when a failing ASSERT leaves the test
  // early.
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  for (const char* language : {"de", "ru", "el", "fr", "ar"}) {
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{language, "", ""});
    auto window = loginOf("Corvane Durud");
    // Smaller than the 1200 x 700 of loginOf(); the settle() after it lays the panel out at the
    // new size before its labels are measured.
    window->window->resize(900, 560);
    window->settle();
    auto* panel = window->window->findChild<QWidget*>(QStringLiteral("corvanePanel"));
    ASSERT_TRUE(panel) << language;
    for (const char* name : {"corvaneSlogan", "corvaneTagline"}) {
      auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_TRUE(label) << name;
      const QFontMetrics metrics(label->font());
      // A wrapping label breaks at blanks, so its widest single word has to fit: "Mehr sehen,
      // weniger" is measured as three pieces. Without wrapping the whole text is one piece and has
      // to fit on one line.
      const QStringList pieces =
          label->wordWrap() ? label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{label->text()};
      for (const QString& piece : pieces)
        EXPECT_LE(metrics.horizontalAdvance(piece), label->contentsRect().width())
            << language << " " << name << ": \"" << piece.toStdString() << "\" is cut";
      // Text that fits its label would still be cut if the label itself reached past the panel's
      // edge.
      EXPECT_LE(label->geometry().right(), panel->rect().right()) << language << " " << name;
    }
    if (qstrcmp(language, "de") == 0) grab(*window, "login_Corvane_Durud_de");
  }
}

TEST_F(LoginScreens, Dialogs) {
  auto window = loginOf("Corvane Durud");
  // Takes over the dialog: it is shown, pictured, closed and deleted here, so the caller must not
  // use the pointer afterwards.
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
  // Registered as the dialog registers it, so its start fills in the app name.
  auto logic = std::make_shared<AppZoneLogic>();
  core::Locator::global().put<AppZoneLogic>(logic);
  EXPECT_EQ(logic->state().appName.value(), QStringLiteral("Corvane Durud"));
  QFile asset(QStringLiteral(":/packages/app_provider/assets/country_list_en.json"));
  ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
  // The list comes from a resource built into the program and is set before the dialog is created,
  // so the picture needs no answer from a cloud.
  ASSERT_TRUE(logic->setRegionListText(asset.readAll().toStdString()));
  auto* dialog = new CountryDialog(logic);
  dialog->resize(900, 600);
  shoot(dialog, "dialog_region");
  // shoot() has deleted the dialog by now. The controller is taken out of the global locator last,
  // so that later tests do not find it there.
  core::Locator::global().deleteInstance<AppZoneLogic>();
}

}  // namespace login_screens_test
}  // namespace pages::testing
