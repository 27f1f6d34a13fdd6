// The batch's failed-file question: a click outside leaves it open, each button answers
// its choice, and a question removed from outside cancels the batch.
#include <QApplication>
#include <QLabel>
#include <optional>

#include "dialog_world.h"
#include "widgets/file_panel/batch_file_failed_dialog.h"

namespace widgets::dialog_test {
namespace {

// Each test drives the real dialog. `ask()` starts a question and returns while it is still open,
// and the answer arrives in `answer` once a button or a removal ends it.
class BatchFileFailedDialogTest : public DialogWorld {
 protected:
  void ask() {
    answer.reset();
    // The lambda captures nothing and takes its inputs as parameters because the closure is gone
    // after this statement, while the coroutine goes on and keeps its parameters. `out` refers to
    // the fixture's member, which outlives the question.
    auto pending = [](QWidget* context, std::optional<ReplayBatchFileFailureAction>& out) -> QCoro::Task<void> {
      out = co_await showBatchFileFailedDialog(context, QStringLiteral("C:\\cache\\20240305101010_1.mp4.kq"), false);
    }(pageButton, answer);
    (void)pending;
    settle();
  }
  // Empty while the question is open. `ask()` empties it, so an earlier answer cannot pass for the
  // next one.
  std::optional<ReplayBatchFileFailureAction> answer;
};

TEST_F(BatchFileFailedDialogTest, OnlyAButtonAnswersAndARemovedQuestionCancels) {
  ask();
  ASSERT_TRUE(shownDialog());
  bool named = false;
  // The text holds the bare file name: the folder and the trailing `.kq` of the path given in
  // `ask()` are gone.
  for (auto* label : shownDialog()->findChildren<QLabel*>())
    named = named || label->text() == QStringLiteral("缓存失败: 20240305101010_1.mp4");
  EXPECT_TRUE(named);
  shoot(QStringLiteral("batch_file_failed_dialog"));
  clickAt(outsideTheCard());
  settle();
  EXPECT_TRUE(shownDialog()) << "a click outside does not close it";
  clickButton("alertAction1");
  settle();
  EXPECT_EQ(answer, ReplayBatchFileFailureAction::continueNext);

  ask();
  clickButton("alertAction2");
  settle();
  EXPECT_EQ(answer, ReplayBatchFileFailureAction::retry);

  ask();
  clickButton("alertAction0");
  settle();
  EXPECT_EQ(answer, ReplayBatchFileFailureAction::cancel);

  ask();
  ASSERT_TRUE(shownDialog());
  shownDialog()->reject();
  settle();
  EXPECT_EQ(answer, ReplayBatchFileFailureAction::cancel);
}

}  // namespace
}  // namespace widgets::dialog_test
