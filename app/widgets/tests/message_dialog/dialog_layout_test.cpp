// How the shared dialogs lay out: the notice cards keep the width they opened with, a
// long message scrolls inside its card, the AOV notices' four pieces, the choice
// sheet's actions, the saved-position conflict dialog's answers, and a dialog opened
// over another staying on top.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "await_task.h"
#include "dialog_world.h"
#include "translations/app_translation_service.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/choice_sheet.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/saved_position_conflict_dialog.h"

namespace widgets::dialog_test {
namespace {

using DialogLayoutTest = DialogWorld;

// Half of 900 is 450. If the card followed the later resize to 1300 it would become 650, so the
// second width check tells the two behaviours apart.
TEST_F(DialogLayoutTest, NoticeCardsKeepHalfTheWidthTheWindowHadWhenTheyOpened) {
  for (bool two : {false, true}) {
    window->resize(900, 600);
    settle();
    auto pending = two ? showMotionMessageDialogTwo(pageButton, "一", "二") : showMotionMessageDialog(pageButton, "一");
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->card()->width(), 450);
    window->resize(1300, 700);
    settle();
    EXPECT_EQ(shownDialog()->geometry(), window->rect()) << "the barrier follows the window";
    EXPECT_EQ(shownDialog()->card()->width(), 450) << "the card does not";
    clickButton("cancel");
    // Two levels of optional: the outer one says that the task finished, the inner one holds the
    // dialog's answer. Here it finished and the answer is false, which is not the same as closing
    // without an answer.
    EXPECT_EQ(testsupport::awaitTask(std::move(pending)), std::optional<std::optional<bool>>(false));
  }
}

TEST_F(DialogLayoutTest, ALongMessageScrollsInsideTheCard) {
  window->resize(700, 360);
  settle();
  QString message;
  // Forty copies of the sentence need far more height than the window's 360 pixels, so the card
  // has to limit itself.
  for (int i = 0; i < 40; ++i) message += QStringLiteral("被涂盖的区域，摄像机不再进行运动侦测和报警推送，确定保存吗？");
  auto pending = showBoolDialog(pageButton, "保存", message);
  settle();
  MessageDialog* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_LE(dialog->card()->geometry().bottom(), window->rect().bottom());
  EXPECT_GE(dialog->card()->geometry().top(), 0);
  auto* scroll = dialog->findChild<QScrollArea*>("dialogScroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the rest is reached by scrolling";
  // Scrolls to the very end first: the confirm button must still take a real click there, since
  // `clickButton` presses whatever lies at that point of the window.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  settle();
  clickButton("confirm");
  EXPECT_EQ(testsupport::awaitTask(std::move(pending)), std::optional<std::optional<bool>>(true));
}

TEST_F(DialogLayoutTest, ADialogOpenedOverAnotherStaysOnTopWhateverHappensBeneath) {
  window->resize(900, 600);
  settle();
  auto lowerAnswer = showBoolDialog(pageButton, "下", "lower");
  settle();
  auto upperAnswer = showBoolDialog(pageButton, "上", "upper");
  settle();
  // Children are listed in stacking order, so the dialog opened first comes first. The two
  // pointers are taken before the changes below.
  const auto dialogs = window->findChildren<MessageDialog*>();
  ASSERT_EQ(dialogs.size(), 2);
  MessageDialog* lower = dialogs[0];
  MessageDialog* upper = dialogs[1];
  QLabel* lowerMessage = nullptr;
  for (auto* label : lower->findChildren<QLabel*>())
    if (label->text() == "lower") lowerMessage = label;
  ASSERT_NE(lowerMessage, nullptr);
  // The lower one's content grows (its card follows it), then the window grows.
  lowerMessage->setText(QString(QStringLiteral("更长的一行消息")).repeated(30));
  settle();
  window->resize(1000, 700);
  settle();
  auto* confirm = upper->findChild<QWidget*>(QStringLiteral("confirm"));
  ASSERT_NE(confirm, nullptr);
  // `childAt` gives the topmost descendant at a point. Getting the upper dialog's own button back
  // proves that neither the grown card nor the lower barrier covers it.
  EXPECT_EQ(window->childAt(confirm->mapTo(window.get(), confirm->rect().center())), confirm);
  // Clicks the widget found above and not by name: with two dialogs visible, `shownDialog` returns
  // the first in child order, and `clickButton` would look in the lower one. Once the upper one
  // has closed, `clickButton` reaches the lower one again.
  clickOn(confirm);
  EXPECT_EQ(testsupport::awaitTask(std::move(upperAnswer)), std::optional<std::optional<bool>>(true));
  clickButton("cancel");
  EXPECT_EQ(testsupport::awaitTask(std::move(lowerAnswer)), std::optional<std::optional<bool>>(false));
}

// A question asked from inside a window-modal dialog opens over that dialog, where the
// user can answer it, not over the window beneath, which takes no input meanwhile.
TEST_F(DialogLayoutTest, AQuestionFromInsideAModalDialogOpensOverThatDialog) {
  window->resize(900, 600);
  settle();
  QDialog modal(window.get());
  modal.resize(500, 400);
  auto* inside = new QPushButton(QStringLiteral("inside"), &modal);
  // `open()` makes the dialog window-modal and returns at once, so the test goes on; `exec()`
  // would block here.
  modal.open();
  settle();
  auto answer = showBoolDialog(inside, "保存", "over the dialog");
  settle();
  // Only direct children are searched. The modal dialog is itself a child of the window, so a
  // recursive search would also find the question inside it and fail this check.
  EXPECT_TRUE(window->findChildren<MessageDialog*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  auto* question = modal.findChild<MessageDialog*>();
  ASSERT_NE(question, nullptr);
  auto* confirm = question->findChild<QPushButton*>(QStringLiteral("confirm"));
  ASSERT_NE(confirm, nullptr);
  // Uses `click()` and not `clickButton`, because the fixture's clicks go to the main window's
  // handle, and that window is blocked while the modal dialog is open.
  confirm->click();
  EXPECT_EQ(testsupport::awaitTask(std::move(answer)), std::optional<std::optional<bool>>(true));
  modal.close();
}

TEST_F(DialogLayoutTest, TheAovNoticeJoinsItsPiecesWithABlankOutsideChinese) {
  // Joins without adding anything, so a blank between two pieces has to be part of a piece's own
  // text.
  const auto joined = [](const std::vector<TextPiece>& pieces) {
    QString text;
    for (const auto& piece : pieces) text += piece.text;
    return text;
  };
  const auto zh = aovNightVisionText(AovNotice::plan, "zh");
  ASSERT_EQ(zh.size(), 4u);
  EXPECT_EQ(joined(zh), QStringLiteral("当前设备处于全彩夜视模式,您的工作模式计划中包含了AOV模式，为了AOV模式在夜间有更好的"
                                       "体验，我们将在AOV模式期间自动为您切换到智能夜视模式"));
  // Plain and highlighted pieces alternate, starting with a plain one.
  EXPECT_FALSE(zh[0].highlighted);
  EXPECT_TRUE(zh[1].highlighted);
  EXPECT_FALSE(zh[2].highlighted);
  EXPECT_TRUE(zh[3].highlighted);

  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  const auto en = aovNightVisionText(AovNotice::switched, currentLanguageCode());
  // The locale is shared by the whole process. It is reset before the assertions, since a failed
  // `ASSERT_EQ` leaves the test at once and would let English leak into later tests.
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  ASSERT_EQ(en.size(), 4u);
  EXPECT_TRUE(en[0].text.endsWith(' ')) << en[0].text.toStdString();
  EXPECT_TRUE(en[2].text.startsWith(QStringLiteral(", ")));
  EXPECT_TRUE(en[2].text.endsWith(' '));
  // Looks for a Chinese word from the notice, which would show that a piece had stayed
  // untranslated.
  EXPECT_FALSE(joined(en).contains(QStringLiteral("智能"))) << joined(en).toStdString();
}

TEST_F(DialogLayoutTest, TheSheetAnswersItsNamesCancelAndNone) {
  const auto actions = [&] {
    QStringList texts;
    for (auto* button : shownDialog()->findChildren<QPushButton*>("sheetAction")) texts << button->text();
    return texts;
  };
  // No names: the cancel button alone, which answers the untranslated "取消".
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  auto none = showSheetMotionAlarmTypeDialog(pageButton, {});
  settle();
  EXPECT_TRUE(actions().isEmpty());
  EXPECT_EQ(shownDialog()->findChild<QPushButton*>("sheetCancel")->text(), "Cancel");
  clickButton("sheetCancel");
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  EXPECT_EQ(testsupport::awaitTask(std::move(none)), std::optional<std::optional<QString>>(QStringLiteral("取消")));

  // A repeated name gives two actions with the same answer, in list order.
  const QStringList names{"关闭", "移动侦测", "关闭"};
  // Indexes 0 and 2 are the two actions called "关闭". Each opens a fresh sheet, because answering
  // closes it.
  for (int index : {0, 2}) {
    auto pending = showSheetMotionAlarmTypeDialog(pageButton, names);
    settle();
    EXPECT_EQ(actions(), names);
    // All the actions share the object name `sheetAction`, so the wanted one is picked by its
    // position; `clickButton` could not tell them apart.
    clickOn(shownDialog()->findChildren<QPushButton*>("sheetAction")[index]);
    EXPECT_EQ(testsupport::awaitTask(std::move(pending)), std::optional<std::optional<QString>>(QStringLiteral("关闭")));
  }
  // The sheet sits at the bottom; a click above it closes it with none.
  auto outside = showSheetMotionAlarmTypeDialog(pageButton, names);
  settle();
  EXPECT_EQ(shownDialog()->card()->geometry().bottom(), window->rect().bottom());
  // The window keeps its 600 pixels of height from `SetUp`, and y = 20 lies near its top, well
  // above the sheet.
  clickAt(QPoint(window->width() / 2, 20));
  const auto closed = testsupport::awaitTask(std::move(outside));
  ASSERT_TRUE(closed.has_value());
  // The task finished, so the outer optional is set, but the inner one is empty. This differs from
  // the cancel button, which answers "取消".
  EXPECT_EQ(*closed, std::nullopt);
}

TEST_F(DialogLayoutTest, TheConflictDialogAnswersItsActionAndTheBox) {
  using Action = LiveSavedPositionConflictAction;
  struct Row {
    const char* button;  // none: its route removed from outside
    bool ticked;
    Action action;
    bool remember;
  };
  // The two `occupy` rows differ only in the tick, so `remember` must come from the box and not
  // from the button. The last row ticks the box and still expects `remember` to be false: a dialog
  // removed from outside gives cancel and drops the tick.
  const Row rows[] = {
      {"cancel", false, Action::cancel, false},
      {"automatic", true, Action::automatic, true},
      {"occupy", true, Action::occupy, true},
      {"occupy", false, Action::occupy, false},
      {nullptr, true, Action::cancel, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button ? r.button : "removed");
    auto pending = showLiveSavedPositionConflictDialog(pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    // `outsideTheCard` answers in the dialog's coordinates and `clickAt` wants the window's, hence
    // the mapping.
    clickAt(shownDialog()->mapTo(window.get(), outsideTheCard()));
    ASSERT_NE(shownDialog(), nullptr) << "the barrier leaves it open";
    if (r.ticked) {
      auto* box = shownDialog()->findChild<QCheckBox*>("remember");
      // Eight pixels from the left edge lands on the box. The widget's centre, which `clickOn`
      // would use, may fall on the label or on empty space.
      clickAt(box->mapTo(window.get(), QPoint(8, box->height() / 2)));  // on the box itself
      EXPECT_TRUE(box->isChecked());
    }
    if (r.button) {
      clickButton(r.button);
    } else {
      // The dialog is the top route, so popping the root navigator removes it without pressing a
      // button.
      EXPECT_TRUE(navigator->pop());
    }
    const auto answer = testsupport::awaitTask(std::move(pending));
    // There is one optional here, for the task finishing. The result is a plain struct, since even
    // a removed dialog gives an action.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->action, r.action);
    EXPECT_EQ(answer->remember, r.remember);
  }
}

}  // namespace
}  // namespace widgets::dialog_test
