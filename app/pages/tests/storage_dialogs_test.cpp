// The storage folders' questions as a user meets them, light and dark (screenshots
// storage_migration_dialog_*, storage_merge_dialog_*): each button's answer, a click
// outside the card leaving the question open, and the merge text selectable.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextEdit>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/app_system_settings/storage_dialogs.h"
#include "translations/tr.h"

namespace pages {
namespace {

using Decision = services::AppStorageDirectoryMergeDecision;

// Runs each question once per theme. A test keeps the asked task pending while it inspects and
// clicks the dialog, and awaits the answer only after the button click.
class StorageDialogsTest : public widgets::dialog_test::DialogWorld,
                           public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    // The base set-up runs before the theme is chosen; dialogs_ is older than both, as it is
    // initialised with the fixture object.
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
  std::shared_ptr<IStorageDialogs> dialogs_ = IStorageDialogs::processDefault();
};

TEST_P(StorageDialogsTest, MigrationQuestionAnswersItsButtons) {
  // The answer has three states: true moves the files, false leaves them, and nullopt is a cancel,
  // which must not be confused with false.
  const std::pair<const char*, std::optional<bool>> rows[] = {{"migrate", true}, {"keep", false}, {"cancel", std::nullopt}};
  for (const auto& [button, answer] : rows) {
    SCOPED_TRACE(button);
    auto asked = dialogs_->askMigration({3, 60});
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), "迁移已有文件");
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              "默认目录下已有文件: 3, 大小: 60 B\n是否移动到新目录？");
    clickAt(outsideTheCard());
    ASSERT_NE(shownDialog(), nullptr) << "a click outside leaves the question open";
    // Compares with an engaged true because a plain test of the optional would also hold for
    // "keep", whose answer is an engaged false. The picture is thus taken once per theme.
    if (answer == std::optional<bool>(true)) shoot(QStringLiteral("storage_migration_dialog"));
    clickButton(button);
    const auto got = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
    // awaitTask adds an outer optional that is empty when no answer came within 2 s. It is checked
    // first, so that a cancel's inner nullopt is not mistaken for a time-out.
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, answer);
    EXPECT_EQ(shownDialog(), nullptr);
  }
}

TEST_P(StorageDialogsTest, MergeQuestionShowsBothFoldersAndAnswers) {
  const services::AppStorageDirectoryMergeRequest request{"2024", "/home/anna/.local/share/app/300001/Snapshots/2024",
                                                          "/media/disk/pictures/2024"};
  const std::pair<const char*, Decision> rows[] = {
      {"merge", Decision::merge}, {"skip", Decision::skip}, {"cancel", Decision::cancel}};
  for (const auto& [button, decision] : rows) {
    SCOPED_TRACE(button);
    auto asked = dialogs_->askMerge(request);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), "合并同名文件夹");
    // The message is a text edit here, not a label as in the migration question, so that the user
    // can select the paths.
    auto* text = shownDialog()->findChild<QTextEdit*>(QStringLiteral("dialogMessage"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Only the beginning with both paths and the closing sentence are fixed; the wording between
    // them can change without failing the test.
    EXPECT_TRUE(text->toPlainText().startsWith("目标目录下已存在同名文件夹: 2024\n\n源目录:\n" +
                                               QString::fromStdString(request.sourcePath) + "\n\n目标目录:\n" +
                                               QString::fromStdString(request.targetPath) + "\n\n"));
    EXPECT_TRUE(text->toPlainText().endsWith("取消会停止本次设置，已移动的文件会移回默认目录。"));
    // Long folder paths have to wrap inside the card rather than widen it beyond 560.
    EXPECT_LE(shownDialog()->card()->width(), 560);
    if (decision == Decision::merge) shoot(QStringLiteral("storage_merge_dialog"));
    // The click outside comes before the button, so a dialog that took it as a cancel would fail
    // here and not merely return a wrong decision.
    clickAt(outsideTheCard());
    ASSERT_NE(shownDialog(), nullptr);
    clickButton(button);
    const auto got = testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, decision);
  }
}

// The lambda supplies the suffix of each test's name, which must be unique and valid in a gtest
// name.
INSTANTIATE_TEST_SUITE_P(Themes, StorageDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) { return info.param == shell::AppThemeMode::light ? "light" : "dark"; });

}  // namespace
}  // namespace pages
