// The cloud tab's sound question as a user meets it (screenshot cloud_audio_switch_dialog_light):
// its buttons "否" then "是", the remember box answered only with a button, a click
// beside the card counting as "否" without being remembered.
#include <gtest/gtest.h>

#include <QLabel>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/app_cloud_play/cloud_audio_switch_dialog.h"
#include "translations/tr.h"
#include "widgets/controls/custom_check_box.h"

namespace pages::cloud_play {
namespace {

class CloudAudioSwitchDialogTest : public widgets::dialog_test::DialogWorld {};

TEST_F(CloudAudioSwitchDialogTest, AnswersTheButtonAndRemembersOnlyATickedAnswer) {
  struct Row {
    const char* button;  // none: a click beside the card
    bool tick;
    bool closeOthers;
    std::optional<bool> remembered;
  };
  const Row rows[] = {
      {"alertAction1", true, true, true},  {"alertAction0", true, false, false},
      {"alertAction1", false, true, {}},   {"alertAction0", false, false, {}},
      {nullptr, true, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.button ? row.button : "outside") + (row.tick ? " ticked" : ""));
    auto asked = questionDialogSwitchAudio(pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              shell::trKey("当前有其它设备正在播放音频，是否关闭它们？"));
    auto* no = shownDialog()->findChild<QPushButton*>(QStringLiteral("alertAction0"));
    auto* yes = shownDialog()->findChild<QPushButton*>(QStringLiteral("alertAction1"));
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->text(), shell::trKey("否"));
    EXPECT_EQ(yes->text(), shell::trKey("是"));
    EXPECT_LT(no->mapTo(window.get(), QPoint()).x(), yes->mapTo(window.get(), QPoint()).x());
    auto* remember = shownDialog()->findChild<widgets::CustomCheckBox*>(QStringLiteral("rememberChoice"));
    ASSERT_NE(remember, nullptr);
    EXPECT_FALSE(remember->isChecked.value());  // unticked each time it opens
    if (row.tick) {
      clickOn(remember);
      EXPECT_TRUE(remember->isChecked.value());
      if (row.button && row.closeOthers) shoot(QStringLiteral("cloud_audio_switch_dialog"));
    }
    if (row.button)
      clickButton(row.button);
    else
      clickAt(outsideTheCard());
    const auto answer = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->closeOthers, row.closeOthers);
    EXPECT_EQ(answer->remembered, row.remembered);
    EXPECT_EQ(shownDialog(), nullptr);
  }
}

}  // namespace
}  // namespace pages::cloud_play
