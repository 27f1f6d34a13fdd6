/*
 * Supplies the two questions a cloud batch asks, about traffic used and about a failed file,
 * together with their texts. Both dialogs pass no context widget and set closesOutside to false.
 * Each turns the index of the pressed button into an answer, so the order of spec.actions and the
 * comparisons after the wait must change together.
 */
#include "pages/app_cloud_play/cloud_cache_batch.h"

#include "translations/tr.h"
#include "widgets/file_panel/file_panel_texts.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages::cloud_play {

namespace {

const QColor kPlainButton(0x99, 0x99, 0x99);

QString operationWord(bool isExport) { return shell::trKey(isExport ? "导出" : "缓存"); }

// Has three results: true for "继续", false for "取消", and nullopt when the dialog ended without a
// button. The caller can therefore tell a refusal from no answer.
QCoro::Task<std::optional<bool>> askTrafficUsage(int64_t total, int64_t threshold) {
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("流量消耗提醒");
  spec.message = cloudTrafficUsageText(total, threshold);
  spec.actions = {{shell::trKey("取消"), kPlainButton}, {shell::trKey("继续"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(nullptr, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  if (!answer) co_return std::nullopt;
  co_return *answer == 1;
}

// Takes the file name by value because the coroutine may outlive the caller's string.
QCoro::Task<widgets::ReplayBatchFileFailureAction> askFileFailure(bool isExport, std::string fileName) {
  widgets::AlertDialogSpec spec;
  spec.title = cloudBatchFailureTitle(isExport);
  spec.message = cloudBatchFailureText(isExport, fileName);
  spec.actions = {{shell::trKey("取消任务"), kPlainButton}, {shell::trKey("继续下一个"), {}}, {shell::trKey("重试"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(nullptr, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  // An empty optional equals neither 2 nor 1, so a dialog that ends without a button falls through
  // to cancel, just as button 0 does.
  if (answer == 2) co_return widgets::ReplayBatchFileFailureAction::retry;
  if (answer == 1) co_return widgets::ReplayBatchFileFailureAction::continueNext;
  co_return widgets::ReplayBatchFileFailureAction::cancel;
}

}  // namespace

CloudBatchQuestions defaultCloudBatchQuestions() { return {askTrafficUsage, askFileFailure}; }

// The sentence is joined from separately translated pieces, punctuation included, so each piece is
// its own translation key. The spaces around the amounts are added here and are not part of the
// keys.
QString cloudTrafficUsageText(int64_t total, int64_t threshold) {
  using widgets::file_panel_texts::formatBytes;
  return shell::trKey("当前4G设备批量下载已累计消耗约") + QStringLiteral(" ") + formatBytes(total) +
         shell::trKey("，") + shell::trKey("已超过") + QStringLiteral(" ") + formatBytes(threshold) +
         shell::trKey("。") + QStringLiteral("\n") + shell::trKey("是否继续下载后续文件?");
}

QString cloudBatchFailureTitle(bool isExport) { return operationWord(isExport) + shell::trKey("异常"); }

// The operation word follows isExport, as in the title: true gives "导出", false "缓存".
QString cloudBatchFailureText(bool isExport, const std::string& fileName) {
  return shell::trKey("云回放") + QStringLiteral(" ") + operationWord(isExport) + QStringLiteral(" ") +
         shell::trKey("文件失败") + QStringLiteral(": ") + QString::fromStdString(fileName) + QStringLiteral("\n") +
         shell::trKey("请选择重试当前文件、继续处理后续文件，或取消批量任务。");
}

}  // namespace pages::cloud_play
