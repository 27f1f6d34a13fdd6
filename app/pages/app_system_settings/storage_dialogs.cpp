/*
 * Puts the storage questions to the user in dialogs over the window that host() picks. Each
 * question is a coroutine that builds its dialog, suspends until it is closed and reduces the
 * outcome to an optional or a decision. The two text builders supply the body of the question
 * cards.
 */
#include "pages/app_system_settings/storage_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <utility>
#include <vector>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/app_system_settings/question_dialog.h"
#include "pages/app_system_settings/storage_texts.h"
#include "translations/tr.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

using services::AppStorageDirectoryMergeDecision;

namespace storage_dialogs {

using system_settings::host;
using system_settings::QuestionDialog;

// Two lines, the facts and then the question: with 3 files the first one begins "默认目录下已有文件: 3, 大小:
// " and ends with the formatted size.
QString migrationText(const services::AppStorageDirectoryStats& stats) {
  return shell::trKey("默认目录下已有文件") + QStringLiteral(": ") + QString::number(stats.fileCount) +
         QStringLiteral(", ") + shell::trKey("大小") + QStringLiteral(": ") +
         system_settings::byteText(stats.totalBytes) + QStringLiteral("\n") + shell::trKey("是否移动到新目录？");
}

// The last three sentences explain the merge, skip and cancel buttons of askMerge, so a change to
// those answers needs a change here too.
QString mergeText(const services::AppStorageDirectoryMergeRequest& request) {
  return shell::trKey("目标目录下已存在同名文件夹") + QStringLiteral(": ") + QString::fromStdString(request.directoryName) +
         QStringLiteral("\n\n") + shell::trKey("源目录") + QStringLiteral(":\n") +
         QString::fromStdString(request.sourcePath) + QStringLiteral("\n\n") + shell::trKey("目标目录") +
         QStringLiteral(":\n") + QString::fromStdString(request.targetPath) + QStringLiteral("\n\n") +
         shell::trKey("合并后会将默认目录中的文件移动到目标同名文件夹；同名文件不会覆盖。") + QStringLiteral("\n") +
         shell::trKey("跳过后该文件夹会保留在旧目录备份中。") + QStringLiteral("\n") +
         shell::trKey("取消会停止本次设置，已移动的文件会移回默认目录。");
}

class ProcessStorageDialogs final : public IStorageDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFolder(QString start) override {
    auto* dialog = new QFileDialog(host());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, shell::trKey("选择"));
    if (!start.isEmpty()) dialog->setDirectory(start);
    // Shared between the slot and this coroutine. It stays empty when the dialog closes without
    // fileSelected, and that empty value is what the caller receives.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { *chosen = file; });
    auto shown = core::execDialog(dialog, core::Navigator::root());
    (void)co_await std::move(shown);
    co_return *chosen;
  }

  QCoro::Task<std::optional<bool>> askMigration(services::AppStorageDirectoryStats stats) override {
    auto* dialog = new QuestionDialog<bool>(host(), {shell::trKey("迁移已有文件"), migrationText(stats), {}, 400, false},
                                            {{shell::trKey("取消"), false, "cancel"},
                                             {shell::trKey("不迁移"), false, "keep"},
                                             {shell::trKey("迁移"), true, "migrate"}});
    // "取消" answers nothing: only the two other buttons choose.
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
    // The card's constructor connected this button to choose(false). Left connected, a cancel
    // would answer false just like "不迁移", and the directory change would go on without migrating
    // instead of stopping.
    QObject::disconnect(cancel, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    co_return co_await widgets::askDialog(dialog, host());
  }

  QCoro::Task<AppStorageDirectoryMergeDecision> askMerge(services::AppStorageDirectoryMergeRequest request) override {
    // The `true` puts the text into the card's scroll area of fixed height, so two long paths
    // cannot stretch the card; 560 is the upper limit of its width.
    auto* dialog = new QuestionDialog<AppStorageDirectoryMergeDecision>(
        host(), {shell::trKey("合并同名文件夹"), mergeText(request), {}, 560, true},
        {{shell::trKey("取消"), AppStorageDirectoryMergeDecision::cancel, "cancel"},
         {shell::trKey("跳过此目录"), AppStorageDirectoryMergeDecision::skip, "skip"},
         {shell::trKey("合并"), AppStorageDirectoryMergeDecision::merge, "merge"}});
    const auto answer = co_await widgets::askDialog(dialog, host());
    co_return answer.value_or(AppStorageDirectoryMergeDecision::cancel);
  }

  bool openFolder(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

}  // namespace storage_dialogs

// Each call makes a new object. It has no fields, so separate instances behave alike.
std::shared_ptr<IStorageDialogs> IStorageDialogs::processDefault() {
  return std::make_shared<storage_dialogs::ProcessStorageDialogs>();
}

}  // namespace pages
