// The cloud file panel's adapter: its questions as a user meets them (a click beside a
// card answers nothing; the folder comes from the field or the folder picker) and its
// cloud policy over the tab's own state.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "pages/common/replay_file_panel_dialogs.h"
#include "translations/tr.h"

namespace pages::cloud_play {
namespace {

using namespace replay_dialogs;

class CloudFilePanelDialogsTest : public widgets::dialog_test::DialogWorld {
 protected:
  // Looks the field up afresh on each call, in the dialog that is up at that moment. One must be
  // showing, because shownDialog() is dereferenced; a dialog without the field gives null.
  QLineEdit* field() const { return shownDialog()->findChild<QLineEdit*>(QStringLiteral("cloudExportDirField")); }
};

TEST_F(CloudFilePanelDialogsTest, TheYesNoQuestionsAnswerTheirButtonsAndNothingBeside) {
  using Ask = std::function<QCoro::Task<std::optional<bool>>(QWidget*)>;
  struct Row {
    const char* what;
    Ask ask;
    const char* title;
    const char* yes;
  };
  const Row rows[] = {
      {"many files", askBatchCacheLargeSelection, "提示", "继续"},
      {"delete", askDeleteCachedFile, "提示", "删除"},
      {"create", [](QWidget* c) { return askCreateDirectory(c, QStringLiteral("/x")); }, "目录不存在", "创建"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The null entry stands for a click outside the card. Its cast is needed: a bare nullptr has a
    // type of its own, so the list would have no common element type to deduce.
    for (const char* button : {"alertAction0", "alertAction1", static_cast<const char*>(nullptr)}) {
      auto asked = row.ask(pageButton);
      settle();
      ASSERT_NE(shownDialog(), nullptr);
      EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), shell::trKey(row.title));
      EXPECT_EQ(shownDialog()->findChild<QPushButton*>(QStringLiteral("alertAction1"))->text(), shell::trKey(row.yes));
      if (button)
        clickButton(button);
      else
        clickAt(outsideTheCard());
      // Two layers of optional: the outer one is empty if the task did not finish in time, the
      // inner one is the user's answer, which may itself be empty.
      const auto answer = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
      ASSERT_TRUE(answer);
      // "alertAction" is 11 characters long, so index 11 is the digit: '1' expects true, '0'
      // expects false, and the null button expects no answer.
      const std::optional<bool> expected = button ? std::optional<bool>(button[11] == '1') : std::nullopt;
      EXPECT_EQ(*answer, expected);
    }
  }
}

TEST_F(CloudFilePanelDialogsTest, TheExportFolderIsTheTrimmedFieldOrNothing) {
  // "确定" answers the trimmed field, also when it is blank (the panel ignores that).
  auto asked = askExportDirectory(pageButton, QStringLiteral("  /tmp/out  "), QStringLiteral("cloud"));
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  ASSERT_NE(field(), nullptr);
  EXPECT_EQ(field()->text(), QStringLiteral("  /tmp/out  "));
  shoot(QStringLiteral("cloud_export_folder_dialog"));
  clickButton("alertAction1");
  auto answer = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::optional<std::string>("/tmp/out"));

  // Here the first button and a click outside both give an empty answer, while the yes/no
  // questions tell them apart as false and nothing.
  for (const char* button : {"alertAction0", static_cast<const char*>(nullptr)}) {
    auto dismissed = askExportDirectory(pageButton, QStringLiteral("/tmp/out"), QStringLiteral("cloud"));
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    if (button)
      clickButton(button);
    else
      clickAt(outsideTheCard());
    answer = testsupport::awaitTask(std::move(dismissed), std::chrono::seconds(2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
  }
}

TEST_F(CloudFilePanelDialogsTest, BrowsePutsTheChosenFolderIntoTheField) {
  QTemporaryDir start;
  QTemporaryDir chosen;
  auto asked = askExportDirectory(pageButton, start.path(), QStringLiteral("cloud"));
  settle();
  ASSERT_NE(field(), nullptr);
  clickOn(shownDialog()->findChild<QPushButton*>(QStringLiteral("cloudExportDirBrowse")));
  QFileDialog* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The picker may appear some time after the click, so each poll looks again, first among
    // visible top-level widgets, then by object name under the window. One found while hidden is
    // kept until it shows.
    for (auto* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) picker = dialog;
    if (!picker) picker = window->findChild<QFileDialog*>(QStringLiteral("cloudExportFolderPicker"));
    return picker != nullptr && picker->isVisible();
  }, 3000));
  EXPECT_EQ(picker->labelText(QFileDialog::Accept), shell::trKey("选择"));
  // Canonical paths, because a temporary folder may be reached through a symbolic link and then
  // differ as plain text.
  EXPECT_EQ(QDir(picker->directory()).canonicalPath(), QDir(start.path()).canonicalPath());
  // What the picker reports when the user chose a folder and pressed "选择".
  emit picker->fileSelected(chosen.path());
  // QFileDialog declares done() protected while QDialog has it public, hence the cast; the call is
  // virtual, so the picker's own done() still runs.
  static_cast<QDialog*>(picker)->done(QDialog::Accepted);
  // Confirming must wait for this: pressed earlier, the button would answer the start folder still
  // in the field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return field() && field()->text() == chosen.path(); }, 3000));
  clickButton("alertAction1");
  const auto answer = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::optional<std::string>(chosen.path().toStdString()));
}

}  // namespace
}  // namespace pages::cloud_play
