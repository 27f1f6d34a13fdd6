/*
 * Builds three alert dialogs for batch work and turns the index of the pressed button into a typed
 * answer. Each fills a spec, awaits the shared alert dialog and compares the index with the
 * button's position in the action list, so reordering the buttons means changing the comparisons
 * as well. Closing without an answer counts as refusal or cancel.
 */
#include "pages/app_loca_play/local_cache_dialogs.h"

#include <QColor>

#include "translations/tr.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages {

namespace local_cache_dialogs_parts {

const QColor kQuietButton(0x99, 0x99, 0x99);

QString operationText(bool isExport) { return isExport ? shell::trKey("导出") : shell::trKey("缓存"); }

}  // namespace local_cache_dialogs_parts

using namespace local_cache_dialogs_parts;

QCoro::Task<bool> showKeepAwakeDialog(QWidget* context, bool isExport, bool onMainsPower) {
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("保持设备唤醒");
  spec.message = shell::trKey("设备处于低功耗休眠状态，批量") + operationText(isExport) +
                 shell::trKey("需要唤醒并保持连接。是否继续?");
  // Only a device running without mains power gets this extra line about battery use.
  if (!onMainsPower) spec.message += QStringLiteral("\n") + shell::trKey("当前设备未接入电源，保持唤醒会增加电量消耗。");
  spec.actions = {{shell::trKey("取消"), kQuietButton}, {shell::trKey("继续"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  // Index 1 is "继续"; an empty optional never equals 1, so no answer reads as no.
  co_return answer == 1;
}

QCoro::Task<widgets::ReplayBatchFileFailureAction> showLocalBatchFileFailedDialog(QWidget* context, bool isExport,
                                                                           QString fileName) {
  widgets::AlertDialogSpec spec;
  spec.title = operationText(isExport) + shell::trKey("异常");
  spec.message = shell::trKey("本地回放") + QStringLiteral(" ") + operationText(isExport) + QStringLiteral(" ") +
                 shell::trKey("文件失败") + QStringLiteral(": ") + fileName + QStringLiteral("\n") +
                 shell::trKey("请选择重试当前文件、继续处理后续文件，或取消批量任务。");
  // Positions decide the result below: 0 cancels the task, 1 moves on to the next file, 2 retries
  // this one.
  spec.actions = {{shell::trKey("取消任务"), kQuietButton}, {shell::trKey("继续下一个"), {}}, {shell::trKey("重试"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  if (answer == 2) co_return widgets::ReplayBatchFileFailureAction::retry;
  if (answer == 1) co_return widgets::ReplayBatchFileFailureAction::continueNext;
  co_return widgets::ReplayBatchFileFailureAction::cancel;
}

QCoro::Task<std::optional<bool>> showBatchTrafficDialog(QWidget* context, QString total, QString threshold) {
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("流量消耗提醒");
  spec.message = shell::trKey("当前4G设备批量下载已累计消耗约") + QStringLiteral(" ") + total + shell::trKey("，") +
                 shell::trKey("已超过") + QStringLiteral(" ") + threshold + shell::trKey("。") + QStringLiteral("\n") +
                 shell::trKey("是否继续下载后续文件?");
  spec.actions = {{shell::trKey("取消"), kQuietButton}, {shell::trKey("继续"), {}}};
  spec.closesOutside = false;
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  // No answer becomes false here, so despite the optional return type callers of this dialog get a
  // definite yes or no.
  if (!answer) co_return false;
  co_return *answer == 1;
}

}  // namespace pages
