// Every shared yes-or-no dialog, alert and the sign-up tips answer as one table says:
// each button, a click outside (no answer, or the dialog stays), and the route
// removed from outside. A click outside the card never reaches the page beneath.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <functional>

#include "await_task.h"
#include "dialog_world.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/registration_tips_dialog.h"

namespace widgets::dialog_test {
namespace {

using Open = std::function<QCoro::Task<std::optional<bool>>(QWidget* context)>;

// Runs the dialogs of one table through the same steps: open over a page with a button, answer by
// a dialog button, click outside, or remove the route, then await the pending task. Two optionals
// are nested in a result: the outer one, from awaitTask, tells whether the dialog finished, the
// inner one whether it gave an answer. A last test checks that callers' texts are shown literally.
// The tests share the page, its click count and the navigator of the base fixture, so a dialog has
// to be closed before the next one opens.
struct DialogRow {
  const char* name;
  Open open;
  // Found by Qt object name, so renaming a button's object in a dialog breaks its row here.
  std::vector<std::pair<const char*, bool>> buttons;  // object name, answer
  bool closesOutside;                                  // else a click outside leaves it open
};

std::vector<DialogRow> dialogRows() {
  // The three button sets cover most rows; the sign-up tips have a single close button that
  // answers false.
  const std::vector<std::pair<const char*, bool>> yesNo{{"confirm", true}, {"cancel", false}};
  const std::vector<std::pair<const char*, bool>> twoButtons{{"trueButton", true}, {"falseButton", false}};
  const std::vector<std::pair<const char*, bool>> oneButton{{"trueButton", true}};
  return {
      {"showBoolDialog", [](QWidget* c) { return showBoolDialog(c, "全部清除", "是否全部清除？"); }, yesNo, true},
      {"showMotionMessageDialog",
       [](QWidget* c) { return showMotionMessageDialog(c, "该设备将不再进行运动检测和录像，确定关闭吗？"); }, yesNo,
       false},
      {"showMotionMessageDialogTwo",
       [](QWidget* c) {
         return showMotionMessageDialogTwo(c, "确定切换为“持续工作模式”吗？", "设备不睡眠，一直工作，电池很快就会消耗完。");
       },
       yesNo, true},
      {"showSameTimeMessageDialog",
       [](QWidget*) { return showSameTimeMessageDialog("该时间段设置已存在，无需重新添加"); }, oneButton, false},
      {"showMessageTypeOneDialog",
       [](QWidget*) {
         return showMessageTypeOneDialog("由于开启了AOV模式，暂时无法使用该功能，请关闭AOV模式后再尝试");
       },
       oneButton, false},
      {"showTurnOnFireDetectDialog", [](QWidget*) { return showTurnOnFireDetectDialog(); }, twoButtons, false},
      {"showFireDetectNightVisionDialog", [](QWidget*) { return showFireDetectNightVisionDialog(); }, twoButtons,
       false},
      {"showPlanQuanCaiToZhiNengMessageDialog", [](QWidget*) { return showPlanQuanCaiToZhiNengMessageDialog(); },
       twoButtons, false},
      {"showQuanCaiToZhiNengMessageDialog", [](QWidget*) { return showQuanCaiToZhiNengMessageDialog(); }, twoButtons,
       false},
      {"showOffCloudMessageDialog", [](QWidget* c) { return showOffCloudMessageDialog(c); }, twoButtons, false},
      {"showOpenCloudSIMCardMessageDialog", [](QWidget* c) { return showOpenCloudSIMCardMessageDialog(c); },
       twoButtons, false},
      {"showLowPowerCloudDialog",
       [](QWidget* c) {
         return showLowPowerCloudDialog(c, "云视频录像", "关闭之后，云端将不会保存您的视频，当前云存储服务时间不会延长");
       },
       twoButtons, false},
      {"showRegistrationTipsDialog", [](QWidget* c) { return showRegistrationTipsDialog(c); }, {{"close", false}},
       false},
  };
}

class AnswerTableTest : public DialogWorld {
 protected:
  // Opens the row's dialog over the page and returns its pending answer.
  QCoro::Task<std::optional<bool>> open(const DialogRow& row) {
    // Calling the row's function opens the dialog; settle lets it appear. The task is returned
    // unawaited, because waiting here would be waiting for a click that the caller has yet to
    // make.
    auto task = row.open(pageButton);
    settle();
    EXPECT_NE(shownDialog(), nullptr) << row.name;
    return task;
  }
};

TEST_F(AnswerTableTest, EveryButtonClickOutsideAndRemovalAnswersAsTheTableSays) {
  for (const DialogRow& row : dialogRows()) {
    SCOPED_TRACE(row.name);
    for (const auto& [button, answer] : row.buttons) {
      // Opened anew for each button, since the press before closed the dialog.
      auto pending = open(row);
      clickButton(button);
      const auto result = testsupport::awaitTask(std::move(pending));
      ASSERT_TRUE(result.has_value()) << button;
      // The expected value is wrapped in an optional so that a given false is told apart from no
      // answer.
      EXPECT_EQ(*result, std::optional<bool>(answer)) << button;
      EXPECT_EQ(shownDialog(), nullptr) << button;
    }

    // A click outside the card, on the page's button under the barrier: no answer, or
    // nothing at all; never the button.
    auto pending = open(row);
    const int clicks = pageClicks;
    // Guards the test itself: if the card covered the centre of the page's button, the click would
    // land on the card and prove nothing about the barrier.
    ASSERT_FALSE(shownDialog()->card()->geometry().contains(pageButton->mapTo(window.get(), pageButton->rect().center())));
    clickOn(pageButton);
    EXPECT_EQ(pageClicks, clicks) << "the barrier takes the click";
    if (row.closesOutside) {
      const auto result = testsupport::awaitTask(std::move(pending));
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, std::nullopt);
      EXPECT_EQ(shownDialog(), nullptr);
      // The dialog is gone by now, so the Escape and removal steps do not apply.
      continue;
    }
    ASSERT_NE(shownDialog(), nullptr) << "stays open";
    QTest::keyClick(shownDialog(), Qt::Key_Escape);
    ASSERT_NE(shownDialog(), nullptr) << "Escape does not close it either";
    // Removed from outside (a sign-out, a page change): the refusing answer.
    EXPECT_TRUE(navigator->pop());
    const auto result = testsupport::awaitTask(std::move(pending));
    ASSERT_TRUE(result.has_value());
    // Here removal counts as false, not as no answer. For a dialog with a single true button this
    // is the one way to get false.
    EXPECT_EQ(*result, std::optional<bool>(false));
  }
}

TEST_F(AnswerTableTest, ADialogThatClosesOutsideAnswersNoneWhenItsRouteIsRemoved) {
  for (const DialogRow& row : dialogRows()) {
    if (!row.closesOutside) continue;
    SCOPED_TRACE(row.name);
    auto pending = open(row);
    // The page's own route and the dialog's make two; after the pop one is left.
    EXPECT_EQ(navigator->routeNames().size(), 2u) << "the dialog is a route";
    EXPECT_TRUE(navigator->pop());
    const auto result = testsupport::awaitTask(std::move(pending));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(navigator->routeNames().size(), 1u);
  }
}

TEST_F(AnswerTableTest, CallersTextsShowAsPlainText) {
  // Qt labels guess by default whether a text is rich, and this one would be taken as markup, so
  // the dialogs have to set the plain format themselves.
  const QString markup = QStringLiteral("<b>Front door</b><img src=\"file:///etc/passwd\">");
  auto bool_ = showBoolDialog(pageButton, markup, markup);
  settle();
  for (auto* label : shownDialog()->findChildren<QLabel*>()) {
    // Labels with other texts are passed over, so the loop alone could pass without checking any;
    // the line after it makes sure that the message label holds the unchanged text.
    if (label->text() == markup) { EXPECT_EQ(label->textFormat(), Qt::PlainText); }
  }
  EXPECT_EQ(shownDialog()->findChild<QLabel*>("dialogMessage")->text(), markup);
  // Closes the first dialog, so that shownDialog below finds the second.
  clickButton("cancel");
  auto notice = showLowPowerCloudDialog(pageButton, markup, markup);
  settle();
  EXPECT_EQ(shownDialog()->findChild<QLabel*>("dialogTitle")->textFormat(), Qt::PlainText);
  EXPECT_EQ(shownDialog()->findChild<QLabel*>("dialogMessage")->textFormat(), Qt::PlainText);
  clickButton("falseButton");
}

}  // namespace
}  // namespace widgets::dialog_test
