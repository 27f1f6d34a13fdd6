/*
 * Asks what to do after a failed file and turns the pressed button into an action for the batch.
 * The text differs for export and caching, and the file name is shown in its normalized form. The
 * coroutine stays suspended until the dialog has an answer.
 */
#include "widgets/file_panel/batch_file_failed_dialog.h"

#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace widgets {

QCoro::Task<ReplayBatchFileFailureAction> showBatchFileFailedDialog(QWidget* context, QString fileName, bool isExport) {
  AlertDialogSpec spec;
  spec.title = shell::trKey("提示");
  spec.message = (isExport ? shell::trKey("导出失败") : shell::trKey("缓存失败")) + QStringLiteral(": ") +
                 QString::fromStdString(normalizeCacheFileName(fileName.toStdString()));
  // The answer is a position in this list, so a change of order here must be matched in the
  // comparisons below.
  spec.actions = {{shell::trKey("取消任务"), QColor(0x99, 0x99, 0x99)},
                  {shell::trKey("继续下一个"), {}},
                  {shell::trKey("重试"), {}}};
  spec.closesOutside = false;
  auto asking = showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  if (answer == 2) co_return ReplayBatchFileFailureAction::retry;
  if (answer == 1) co_return ReplayBatchFileFailureAction::continueNext;
  // Covers the first button, answer 0, as well as a dialog that ended without an answer.
  co_return ReplayBatchFileFailureAction::cancel;
}

}  // namespace widgets
