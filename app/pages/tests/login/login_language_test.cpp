// The login page's language button: the language dialog over the login page, and a
// choice that turns the login page into the language at once with the typed account
// kept.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "core/service_locator.h"
#include "login_fixture.h"
#include "model/interface/i_language_provider.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "pages/app_language_setting/language_views.h"
#include "shell/startup/language_sync_storage.h"
#include "shell/startup/startup_steps.h"
#include "translations/app_translation_service.h"
#include "widget_grab.h"

namespace pages::testing {
namespace {

// Switches the login page from Chinese to English through its language button and checks that the
// page is rebuilt with no Chinese text left and the typed account kept. The test waits for the old
// account field to be destroyed, then reads everything from the new page. hasChinese() decides
// what counts as leftover text: any UTF-16 unit from U+4E00 to U+9FFF, so Chinese punctuation
// alone does not count. The locale belongs to the process, so the test sets it at the start and
// clears it at the end.
bool hasChinese(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

class LoginLanguageTest : public LoginFixture {};

TEST_F(LoginLanguageTest, EnglishFromTheLanguageButtonTurnsTheLoginPageAndKeepsTheAccount) {
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"zh", "Hans", "CN"});
  startAt(QStringLiteral("/login"));
  ASSERT_TRUE(waitUntil([&] { return !logic().isLoading.value(); }));
  // The locator is global and may already hold a provider, so one is registered only when it is
  // missing.
  if (!core::Locator::global().isRegistered<model::ILanguageProvider>()) shell::registerLanguageProvider();
  QWidget* page = window_->root->currentPage();
  ASSERT_TRUE(page);
  // A QPointer turns null when its widget is destroyed, which is how the wait below tells a
  // rebuilt page from the old one.
  QPointer<QLineEdit> account = page->findChild<QLineEdit*>(QStringLiteral("accountInput"));
  ASSERT_TRUE(account);
  QTest::keyClicks(account, QStringLiteral("typed.user"));

  QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("languageButton")), Qt::LeftButton);
  LanguageCell* english = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // Searches all widgets of the application, so it does not matter which window holds the
    // dialog; hidden cells are skipped.
    for (QWidget* widget : QApplication::allWidgets()) {
      auto* cell = dynamic_cast<LanguageCell*>(widget);
      if (cell && cell->isVisible() && cell->title() == QStringLiteral("English")) english = cell;
    }
    return english != nullptr;
  }));
  QTest::mouseClick(english, Qt::LeftButton, {}, english->rect().center());
  // Three things must hold together: a current page with an account field, the old field gone, and
  // a placeholder already translated.
  ASSERT_TRUE(waitUntil([&] {
    QWidget* now = window_->root->currentPage();
    auto* field = now ? now->findChild<QLineEdit*>(QStringLiteral("accountInput")) : nullptr;
    return field && !account && !hasChinese(field->placeholderText());
  }));
  page = window_->root->currentPage();
  auto* rebuilt = page->findChild<QLineEdit*>(QStringLiteral("accountInput"));
  EXPECT_EQ(rebuilt->text(), QStringLiteral("typed.user"));
  // The rebuilt page's title buttons are back at its top right.
  auto* buttons = page->findChild<QWidget*>(QStringLiteral("titleButtons"));
  ASSERT_TRUE(buttons);
  // QRect's right edge is left + width - 1, so on a page 1200 wide the corner is at x = 1199.
  EXPECT_EQ(buttons->geometry().topRight(), QPoint(page->width() - 1, 0));
  EXPECT_EQ(shell::LanguageSyncStorage::loadMainWindowLanguageCode(), std::optional<QString>(QStringLiteral("en")));
  for (QLabel* label : page->findChildren<QLabel*>()) {
    // Labels hidden within the page are left out; only text that shows when the page shows has to
    // be translated.
    if (label->isVisibleTo(page)) {
      EXPECT_FALSE(hasChinese(label->text())) << label->text().toStdString();
    }
  }
  for (QLineEdit* field : page->findChildren<QLineEdit*>())
    EXPECT_FALSE(hasChinese(field->placeholderText())) << field->placeholderText().toStdString();
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(page)) {
      EXPECT_FALSE(hasChinese(button->text())) << button->text().toStdString();
    }
  }
  testsupport::grabWidgetPng(window_->window.get(), QStringLiteral("login_page_english"));
  // Dialogs still open are top-level widgets of the process and would stay for the next test.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QStringLiteral("navigatorDialog")) widget->close();
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
}

}  // namespace
}  // namespace pages::testing
