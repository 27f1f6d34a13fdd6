// The desktop services' dialogs as a user meets them, in the light and the dark theme
// (screenshots desktop_close_dialog_*, desktop_notice_dialog_*, desktop_shortcut_dialog_*):
// the close question answers what was clicked with the remember box, a server notice
// shows its texts as plain text and runs its button, the shortcut question answers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/services/desktop_dialogs.h"
#include "translations/tr.h"
#include "widgets/controls/custom_check_box.h"

namespace pages {
namespace {

using services::CloseActionQuestion;
using services::MainWindowCloseAction;
using Outcome = CloseActionQuestion::Outcome;

// Each test starts a question, which shows its dialog and leaves a pending task, works the dialog
// like a user and only then collects the answer with finish.
class DesktopDialogsTest : public widgets::dialog_test::DialogWorld,
                           public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
  template <typename T>
  std::optional<T> finish(QCoro::Task<T>& task) {
    // Moves the task out, so finish can be called once per question. The time limit keeps a dialog
    // that never answers from hanging the run; the optional is then empty.
    return testsupport::awaitTask(std::move(task), std::chrono::seconds(2));
  }
};

TEST_P(DesktopDialogsTest, TheCloseQuestionAnswersTheButtonAndTheRememberBox) {
  struct Row {
    const char* button;  // none: a click outside the card
    bool remember;
    CloseActionQuestion answer;
  };
  const Row rows[] = {
      {"minimizeToTray", true, {Outcome::answered, MainWindowCloseAction::minimizeToTray, true}},
      {"exitApp", false, {Outcome::answered, MainWindowCloseAction::exit, false}},
      {"cancel", true, {Outcome::dismissed}},
      {nullptr, false, {Outcome::dismissed}},
  };
  // Each row opens a new dialog, so each pass has to end with none shown or the next would find
  // the old one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button ? row.button : "outside");
    // A QCoro task starts running when it is called, so the dialog is up after settle although
    // nobody has awaited the task yet.
    auto asked = askMainWindowCloseAction(pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), shell::trKey("关闭主窗口"));
    if (row.remember) {
      clickOn(shownDialog()->findChild<widgets::CustomCheckBox*>(QStringLiteral("rememberChoice")));
      // Only one row takes the picture, as the name is the same for all rows.
      if (row.button && std::string(row.button) == "minimizeToTray") shoot(QStringLiteral("desktop_close_dialog"));
    }
    if (row.button)
      clickButton(row.button);
    else
      clickAt(outsideTheCard());
    const auto answer = finish(asked);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, row.answer.outcome);
    // A dismissed question carries no choice, so its action and remember box are not compared; the
    // cancel row ticks the box and still counts as dismissed.
    if (row.answer.outcome == Outcome::answered) {
      EXPECT_EQ(answer->action, row.answer.action);
      EXPECT_EQ(answer->remember, row.answer.remember);
    }
    EXPECT_EQ(shownDialog(), nullptr);
  }
}

TEST_P(DesktopDialogsTest, AServerNoticeShowsItsTextsPlainAndRunsItsButton) {
  services::ClientServerNotice notice;
  notice.noticeId = "n-1";
  // The tags, the link and the "&" are there on purpose: a label that guesses its format, as
  // QLabel does by default, would take such text for rich text.
  notice.title = "<b>维护通知</b>";
  notice.content = "服务将于 02:00 维护 <a href=\"https://x.invalid\">详情</a> & 稍后恢复。";
  notice.primaryButtonText = "立即更新";
  notice.secondaryButtonText = "稍后";
  int ran = 0;
  // The action only counts its runs. It holds ran by reference, so ran has to live until the task
  // is finished.
  auto shown = showServerNoticeDialog(notice, true, [&ran]() -> QCoro::Task<void> {
    ++ran;
    co_return;
  }, pageButton);
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  auto* title = shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"));
  auto* content = shownDialog()->findChild<QLabel*>(QStringLiteral("noticeContent"));
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(content->textFormat(), Qt::PlainText);
  EXPECT_EQ(content->text().toStdString(), notice.content) << "markup from a server is shown as it came";
  shoot(QStringLiteral("desktop_notice_dialog"));
  clickButton("primary");
  // An empty optional is not equal to true, so a dialog that gave no answer fails here too.
  EXPECT_EQ(finish(shown), true);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(shownDialog(), nullptr);

  // A notice that cannot be dismissed stays on a click outside and has no second button.
  notice.dismissible = false;
  auto forced = showServerNoticeDialog(notice, false, {}, pageButton);
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  EXPECT_EQ(shownDialog()->findChild<QWidget*>(QStringLiteral("secondary")), nullptr);
  clickAt(outsideTheCard());
  EXPECT_NE(shownDialog(), nullptr) << "a forced notice stays";
  // No click outside closes this notice, so the test takes it off the navigator itself; otherwise
  // the dialog and its task would still be open at the end.
  navigator->pop();
  settle();
  (void)finish(forced);
}

TEST_P(DesktopDialogsTest, TheShortcutQuestionAnswersItsTwoButtons) {
  for (const auto& [button, answer] : {std::pair{"create", true}, std::pair{"later", false}}) {
    auto asked = askCreateDesktopShortcut(shell::trKey("创建桌面快捷方式"), QStringLiteral("是否在桌面创建柯凡视界快捷方式？"),
                                          pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    if (answer) shoot(QStringLiteral("desktop_shortcut_dialog"));
    // Unlike in the close question, this click must not count as an answer; the button below still
    // has to decide.
    clickAt(outsideTheCard());
    EXPECT_NE(shownDialog(), nullptr) << "a click outside does nothing";
    clickButton(button);
    // Compared as an optional, so a missing answer is not mistaken for the false of "later".
    EXPECT_EQ(finish(asked), std::optional<bool>(answer)) << button;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, DesktopDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           // Gives the runs the names light and dark in place of 0 and 1.
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace pages
