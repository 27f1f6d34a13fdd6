// The cache's questions: only a button answers, the texts say what is asked, and a
// question removed from outside refuses.
#include <QLabel>
#include <optional>

#include "dialog_world.h"
#include "pages/app_loca_play/local_cache_dialogs.h"
#include "translations/tr.h"

namespace widgets::dialog_test {
namespace local_cache_dialogs_test {

class LocalCacheDialogsTest : public DialogWorld {
 protected:
  // Matches a fragment of any label's text. The dialog pointer is used unchecked, so assert
  // shownDialog() before calling this.
  bool shows(const QString& text) {
    for (auto* label : shownDialog()->findChildren<QLabel*>())
      if (label->text().contains(text)) return true;
    return false;
  }
  // A click beside the card leaves the question open.
  bool staysOpenOnAClickOutside() {
    clickAt(outsideTheCard());
    settle();
    return shownDialog() != nullptr;
  }
  // Starts the question and returns while it is still open; the answer reaches out later, after a
  // test presses a button and settles. The coroutine keeps a reference to out, so that variable
  // must outlive the question. Resetting it first keeps an earlier answer from satisfying the next
  // check.
  template <typename T>
  void ask(QCoro::Task<T> task, std::optional<T>& out) {
    out.reset();
    // Task and target are passed as parameters, not captured: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda at the end of this statement,
    // before the answer arrives.
    auto pending = [](QCoro::Task<T> asked, std::optional<T>& into) -> QCoro::Task<void> {
      into = co_await std::move(asked);
    }(std::move(task), out);
    (void)pending;
    settle();
  }
};

TEST_F(LocalCacheDialogsTest, KeepAwakeAnswersOnlyByItsButtons) {
  std::optional<bool> answer;
  ask(pages::showKeepAwakeDialog(pageButton, false, false), answer);
  ASSERT_TRUE(shownDialog());
  EXPECT_TRUE(shows(shell::trKey("当前设备未接入电源，保持唤醒会增加电量消耗。"))) << "not on mains power";
  shoot(QStringLiteral("keep_awake_dialog"));
  ASSERT_TRUE(staysOpenOnAClickOutside());
  clickButton("alertAction1");
  settle();
  EXPECT_EQ(answer, true) << "继续";

  ask(pages::showKeepAwakeDialog(pageButton, true, true), answer);
  ASSERT_TRUE(shownDialog());
  EXPECT_FALSE(shows(shell::trKey("当前设备未接入电源，保持唤醒会增加电量消耗。"))) << "on mains power";
  clickButton("alertAction0");
  settle();
  EXPECT_EQ(answer, false) << "取消";

  ask(pages::showKeepAwakeDialog(pageButton, false, true), answer);
  ASSERT_TRUE(shownDialog());
  // Closes the dialog without pressing either button. Because ask() emptied answer, the false
  // below comes from this question and is not left over from the cancelled one.
  shownDialog()->reject();
  settle();
  EXPECT_EQ(answer, false) << "removed from outside";
}

TEST_F(LocalCacheDialogsTest, BatchFailureAndMobileData) {
  using Choice = ReplayBatchFileFailureAction;
  std::optional<Choice> choice;
  ask(pages::showLocalBatchFileFailedDialog(pageButton, true, QStringLiteral("20240305101010_001.mp4")), choice);
  ASSERT_TRUE(shownDialog());
  EXPECT_TRUE(shows(QStringLiteral("20240305101010_001.mp4")));
  shoot(QStringLiteral("local_batch_file_failed_dialog"));
  ASSERT_TRUE(staysOpenOnAClickOutside());
  clickButton("alertAction2");
  settle();
  EXPECT_EQ(choice, Choice::retry);
  ask(pages::showLocalBatchFileFailedDialog(pageButton, false, QStringLiteral("a.mp4")), choice);
  clickButton("alertAction1");
  settle();
  EXPECT_EQ(choice, Choice::continueNext);

  // The outer optional is empty until the task finishes; the inner one is the dialog's own result.
  // After alertAction1 it holds optional(true), so the checks compare with a whole
  // std::optional<bool>, and an unfinished task fails them.
  std::optional<std::optional<bool>> goOn;
  ask(pages::showBatchTrafficDialog(pageButton, QStringLiteral("120 MB"), QStringLiteral("100 MB")), goOn);
  ASSERT_TRUE(shownDialog());
  EXPECT_TRUE(shows(QStringLiteral("120 MB")));
  EXPECT_TRUE(shows(QStringLiteral("100 MB")));
  shoot(QStringLiteral("batch_traffic_dialog"));
  clickButton("alertAction1");
  settle();
  EXPECT_EQ(goOn, std::optional<bool>(true));
  ask(pages::showBatchTrafficDialog(pageButton, QStringLiteral("240 MB"), QStringLiteral("200 MB")), goOn);
  clickButton("alertAction0");
  settle();
  EXPECT_EQ(goOn, std::optional<bool>(false));
}

}  // namespace local_cache_dialogs_test
}  // namespace widgets::dialog_test
