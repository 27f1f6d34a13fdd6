// The language dialog over the main window: the list as it opens, the search strip,
// a choice that turns the dialog's texts at once while the typed search survives the
// rebuild, and a dialog closed before its first list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/coro.h"
#include "core/service_locator.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "pages/app_language_setting/language_dialog.h"
#include "pages/app_language_setting/language_views.h"
#include "pages_test_support.h"
#include "shell/startup/language_sync_storage.h"
#include "shell/startup/startup_steps.h"
#include "shell/startup/ui_language_change.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace pages::testing {
namespace {

using shell::AppTranslationService;

// Tests the range 4E00 to 9FFF, the main block of Chinese characters. Chinese punctuation and
// full-width forms lie outside it and are not noticed.
bool hasChinese(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

class LanguageSettingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window is built, so that its texts are Chinese from the start.
    AppTranslationService::setCurrentLocale(shell::UiLocale{"zh", "Hans", "CN"});
    window_ = std::make_unique<MainWindowFixture>();
    shell::registerLanguageProvider();
    window_->window->resize(1000, 700);
  }
  void TearDown() override {
    // A test that stopped at a failed assertion leaves its dialog open. It is closed and the
    // events settled while the window still exists, and the window goes before the locale is
    // cleared.
    if (QWidget* shown = dialog()) shown->close();
    window_->settle();
    window_.reset();
    AppTranslationService::setCurrentLocale(std::nullopt);
  }

  void open() {
    closed_ = false;
    // The lambda's coroutine gets the flag's address as an argument and captures nothing:
    // arguments are kept with the coroutine, while captures would end with the temporary lambda at
    // the end of this statement. The flag turns true when the awaited dialog has ended.
    core::launch(
        [](bool* closed) -> QCoro::Task<void> {
          co_await openLanguageDialog();
          *closed = true;
        }(&closed_),
        "language dialog");
    ASSERT_TRUE(waitUntil([&] { return cells().size() > 0; }));
  }
  // Settles the window before each check and gives up after 20 seconds. Conditions should look
  // widgets up afresh, since a rebuild may replace the ones found earlier.
  bool waitUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(
        [&] {
          window_->settle();
          return done();
        },
        20000);
  }
  static QWidget* dialog() {
    // Searches all widgets of the application and takes a visible one, so a dialog that is closed
    // but not yet deleted does not count as open.
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QStringLiteral("navigatorDialog") && widget->isVisible()) return widget;
    return nullptr;
  }
  static AppLanguageSettingPage* page() {
    QWidget* shown = dialog();
    return shown ? shown->findChild<AppLanguageSettingPage*>() : nullptr;
  }
  static std::vector<LanguageCell*> cells() {
    std::vector<LanguageCell*> out;
    if (AppLanguageSettingPage* shown = page())
      for (LanguageCell* cell : shown->findChildren<LanguageCell*>())
        if (cell->isVisible()) out.push_back(cell);
    // findChildren follows the widget tree, which need not be the order on screen; sorting by
    // index makes cells()[0] the first row.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->index() < b->index(); });
    return out;
  }
  // The pointer is good until the list is next rebuilt, so the tests fetch a cell again after each
  // change.
  static LanguageCell* cell(const QString& title) {
    for (LanguageCell* entry : cells())
      if (entry->title() == title) return entry;
    return nullptr;
  }
  // Null, like the empty text of title(), also covers a moment without a page, so both can be
  // polled during a rebuild.
  static QLineEdit* field() {
    return page() ? page()->findChild<QLineEdit*>(QStringLiteral("languageSearchField")) : nullptr;
  }
  static QString title() {
    auto* label = page() ? page()->findChild<QLabel*>(QStringLiteral("languageTitle")) : nullptr;
    return label ? label->text() : QString();
  }
  static QString syncFile() {
    QFile file(shell::LanguageSyncStorage::syncFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  void click(QWidget* target) {
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }

  std::unique_ptr<MainWindowFixture> window_;
  bool closed_ = false;
};

TEST_F(LanguageSettingPageTest, SearchingAndChoosingTurnTheDialogAtOnce) {
  open();
  ASSERT_EQ(cells().size(), 24u);
  EXPECT_EQ(title(), QStringLiteral("设置语言"));
  // Nothing is stored yet, so the follow row at the top is the selected one.
  EXPECT_TRUE(cells()[0]->isSelect());
  EXPECT_EQ(field()->maxLength(), 30);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog(), QStringLiteral("language_list_zh")).isEmpty());

  // Real key events go through the field, unlike the controller's tests, which set the state
  // directly; this covers the link from field to search as well.
  QTest::keyClicks(field(), QStringLiteral("xyz"));
  ASSERT_TRUE(waitUntil([] { return page()->findChild<QWidget*>(QStringLiteral("languageNoResult")) != nullptr; }));
  auto* none = page()->findChild<QLabel*>(QStringLiteral("languageNoResultText"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text(), QStringLiteral("暂无此语言"));
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog(), QStringLiteral("language_no_result")).isEmpty());
  click(page()->findChild<QWidget*>(QStringLiteral("languageSearchClear")));
  ASSERT_TRUE(waitUntil([] { return cells().size() == 24u; }));
  EXPECT_TRUE(field()->text().isEmpty());

  QTest::keyClicks(field(), QStringLiteral(" Eng lish"));
  ASSERT_TRUE(waitUntil([] { return cells().size() == 1u; }));
  EXPECT_TRUE(cells()[0]->isSearch());
  EXPECT_EQ(cells()[0]->title(), QStringLiteral("English"));
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog(), QStringLiteral("language_results")).isEmpty());

  click(cells()[0]);
  // Right after the click the title may still match its Chinese key text, so the first half alone
  // could pass too early. The count moves from the single result to 24 once the search is cleared,
  // and the next check proves that the language did change.
  ASSERT_TRUE(waitUntil([] { return title() == shell::trKey("设置语言") && cells().size() == 24u; }));
  EXPECT_NE(title(), QStringLiteral("设置语言"));
  EXPECT_EQ(syncFile(), QStringLiteral("en"));
  EXPECT_TRUE(cell(QStringLiteral("English"))->isSelect());
  EXPECT_TRUE(field()->text().isEmpty());
  EXPECT_FALSE(closed_);
  // Titles are written in their own language, so just the subtitles are tested for left-over
  // Chinese. The two Chinese rows are skipped.
  for (LanguageCell* entry : cells()) {
    if (entry->title() == QStringLiteral("简体中文") || entry->title() == QStringLiteral("繁体中文")) continue;
    EXPECT_FALSE(hasChinese(entry->subTitle())) << entry->subTitle().toStdString();
    EXPECT_EQ(entry->accessibleName(), entry->title() + QLatin1Char(' ') + entry->subTitle());
  }
  EXPECT_FALSE(hasChinese(field()->placeholderText()));
  EXPECT_EQ(std::count(window_->services.journal->calls.begin(), window_->services.journal->calls.end(),
                       "liveExtension.stateSync"),
            1);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog(), QStringLiteral("language_list_en")).isEmpty());

  // Typed search text is state: a rebuild keeps it and its results.
  QTest::keyClicks(field(), QStringLiteral("Deut"));
  ASSERT_TRUE(waitUntil([] { return cells().size() == 1u; }));
  shell::retranslateAllWindows();
  window_->settle();
  // field() is checked along with the count, because the rebuilt page must have its search field
  // before the text is read.
  ASSERT_TRUE(waitUntil([] { return cells().size() == 1u && field(); }));
  EXPECT_EQ(field()->text(), QStringLiteral("Deut"));

  click(cells()[0]);
  ASSERT_TRUE(waitUntil([] { return cells().size() == 24u && syncFile() == QStringLiteral("de"); }));
  EXPECT_TRUE(cell(QStringLiteral("Deutsch"))->isSelect());
  EXPECT_EQ(title(), shell::trKey("设置语言"));  // German has no table: English texts

  click(cell(QStringLiteral("简体中文")));
  ASSERT_TRUE(waitUntil([] { return title() == QStringLiteral("设置语言"); }));
  EXPECT_EQ(syncFile(), QStringLiteral("zh,CN"));

  // Three choices left the dialog open; the close button is what ends the coroutine and sets
  // closed_.
  click(page()->findChild<QWidget*>(QStringLiteral("languageClose")));
  ASSERT_TRUE(waitUntil([&] { return closed_; }));
}

TEST_F(LanguageSettingPageTest, ADialogClosedBeforeItsFirstListRunsNothingLate) {
  core::launch(openLanguageDialog(), "language dialog");
  // Looked up with no turn of the event loop, so the dialog has to be on screen by the time launch
  // returns, before any list has been loaded.
  QWidget* shown = dialog();
  ASSERT_TRUE(shown);
  shown->close();
  window_->settle();
  EXPECT_EQ(page(), nullptr);
  // The controller must go with the page. One that stayed registered could still receive the list
  // that the dialog no longer waits for.
  EXPECT_EQ(core::Locator::global().tryFind<AppLanguageSettingLogic>(), nullptr);
}

}  // namespace
}  // namespace pages::testing
