// The Store update flow's dialogs as a user meets them, in the light and the dark theme
// (screenshots store_update_progress_*, store_update_install_confirm_*): the progress
// dialog follows the service's values with an indeterminate bar or a percentage, has no
// buttons and stays on a click outside or Escape; the install confirmation answers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/services/store_update_dialogs.h"
#include "services/store/store_update_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

// Tests drive the dialog through service_: they set its progress values, let the event loop settle
// and then read the widgets back. Each test gets its own service, so progress set by one does not
// reach the next.
class StoreUpdateDialogsTest : public widgets::dialog_test::DialogWorld,
                               public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
  // Looks the widget up by object name in the dialog shown at that moment, so this and bar() may
  // be called only while a dialog is open. The result is null when no child has the name.
  QLabel* label(const char* name) { return shownDialog()->findChild<QLabel*>(QString::fromLatin1(name)); }
  QProgressBar* bar() { return shownDialog()->findChild<QProgressBar*>(QStringLiteral("progressBar")); }

  services::StoreUpdateService service_{services::StoreUpdateEnvironment{}};
};

TEST_P(StoreUpdateDialogsTest, TheProgressDialogFollowsTheValuesAndHasNoWayOut) {
  // The message is set before the dialog opens, which checks that it shows the value already
  // present and not just later changes.
  service_.progressMessage().set(shell::trKey("已提交更新，请等待应用自动关闭并安装"));
  ASSERT_TRUE(openStoreUpdateProgressDialog(service_, pageButton));
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  EXPECT_EQ(label("dialogTitle")->text(), shell::trKey("版本更新"));
  EXPECT_TRUE(shownDialog()->findChildren<QAbstractButton*>().isEmpty()) << "no buttons";
  // A QProgressBar whose minimum and maximum are both 0 draws a busy indicator. No progress value
  // has been set yet, so there is no percentage to show either.
  EXPECT_EQ(bar()->maximum(), 0) << "unknown progress: indeterminate";
  EXPECT_FALSE(label("progressPercent")->isVisible());
  EXPECT_EQ(label("progressHint")->text(), shell::trKey("已提交更新，请等待应用自动关闭并安装"));
  EXPECT_EQ(label("progressMessage")->width(), 420);
  shoot(QStringLiteral("store_update_progress_indeterminate"));

  service_.progressMessage().set(shell::trKey("正在下载应用更新..."));
  service_.progressValue().set(0.42);
  settle();
  // The first value switches the same open dialog to a 0 to 100 range; 0.42 becomes 42 on the bar
  // and "42%" in the label.
  EXPECT_EQ(bar()->maximum(), 100);
  EXPECT_EQ(bar()->value(), 42);
  EXPECT_TRUE(label("progressPercent")->isVisible());
  EXPECT_EQ(label("progressPercent")->text(), QStringLiteral("42%"));
  EXPECT_EQ(label("progressMessage")->text(), shell::trKey("正在下载应用更新..."));
  shoot(QStringLiteral("store_update_progress_42"));

  // Both usual ways of dismissing a dialog are tried before the check, and the settle gives a
  // wrongly started close time to take effect.
  clickAt(outsideTheCard());
  QTest::keyClick(shownDialog(), Qt::Key_Escape);
  settle();
  ASSERT_NE(shownDialog(), nullptr) << "neither a click outside nor Escape closes it";

  service_.progressMessage().set(shell::trKey("应用即将关闭并安装更新..."));
  service_.progressValue().set(1.0);
  // Even with the closing flag set the dialog stays up, as the labels read below show; it goes
  // away only with the explicit close call.
  service_.progressClosing().set(true);
  settle();
  EXPECT_EQ(label("progressPercent")->text(), QStringLiteral("100%"));
  EXPECT_EQ(label("progressHint")->text(), shell::trKey("应用即将关闭并安装更新..."));
  shoot(QStringLiteral("store_update_progress_closing"));

  closeStoreUpdateProgressDialog();
  settle();
  EXPECT_EQ(shownDialog(), nullptr);
  // Closed: the next show opens a dialog again.
  ASSERT_TRUE(openStoreUpdateProgressDialog(service_, pageButton));
  settle();
  EXPECT_NE(shownDialog(), nullptr);
  // Closes the reopened dialog while service_ is still alive, so that none is left over for the
  // next test.
  closeStoreUpdateProgressDialog();
  settle();
}

TEST_P(StoreUpdateDialogsTest, TheInstallConfirmationAnswersItsTwoButtons) {
  // "create" is the name of the confirming button and "later" that of the declining one, whatever
  // captions the call passes.
  for (const auto& [button, answer] : {std::pair{"create", true}, std::pair{"later", false}}) {
    auto asked = askInstallStoreUpdate(shell::trKey("版本更新"), shell::trKey("即将关闭程序并安装更新，是否现在更新？"),
                                       shell::trKey("取消"), shell::trKey("立即更新"), pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    if (answer) shoot(QStringLiteral("store_update_install_confirm"));
    clickAt(outsideTheCard());
    EXPECT_NE(shownDialog(), nullptr) << "a click outside does nothing";
    clickButton(button);
    // The expected value is an engaged optional, so "later" has to deliver a real false; a
    // time-out would give nullopt and fail.
    EXPECT_EQ(testsupport::awaitTask(std::move(asked), std::chrono::seconds(2)), std::optional<bool>(answer)) << button;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, StoreUpdateDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace pages
