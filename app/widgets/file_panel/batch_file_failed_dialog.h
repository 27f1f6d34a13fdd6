// The question a batch asks when one of its files failed: "重试" the file, "继续下一个"
// or "取消任务". Only a button closes it; removed from outside, it answers cancel.
#pragma once

#include <QCoroTask>
#include <QString>

#include "widgets/file_panel/file_panel_batch_run.h"

class QWidget;

namespace widgets {

QCoro::Task<ReplayBatchFileFailureAction> showBatchFileFailedDialog(QWidget* context, QString fileName, bool isExport);

}  // namespace widgets
