// The account actions' confirmation as a user meets it, light and dark (screenshots
// account_traces_dialog_*): "确定" confirms, "取消" does not, a click outside leaves it open.
#include <gtest/gtest.h>

#include <QLabel>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/app_system_settings/account_dialogs.h"

namespace pages {
namespace {

class AccountDialogsTest : public widgets::dialog_test::DialogWorld,
                           public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
};

TEST_P(AccountDialogsTest, TracesConfirmationAnswersItsButtons) {
  const auto dialogs = IAccountDialogs::processDefault();
  for (const auto& [button, answer] : {std::pair{"confirm", true}, std::pair{"cancel", false}}) {
    SCOPED_TRACE(button);
    auto asked = dialogs->confirmClearTraces();
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), "确认清除登录痕迹?");
    clickAt(outsideTheCard());
    ASSERT_NE(shownDialog(), nullptr);
    if (answer) shoot(QStringLiteral("account_traces_dialog"));
    clickButton(button);
    EXPECT_EQ(testsupport::awaitTask(std::move(asked), std::chrono::seconds(2)), std::optional<bool>(answer));
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, AccountDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace pages
