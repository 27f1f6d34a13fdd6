// The questions of the device-recording cache: keeping a sleeping low-power device
// awake, a failed batch file, and the mobile data a batch has used. Only a button
// closes them; a question removed from outside refuses.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "widgets/file_panel/file_panel_batch_run.h"

class QWidget;

namespace pages {

// "保持设备唤醒": true only for "继续". Without mains power a line warns of the battery.
QCoro::Task<bool> showKeepAwakeDialog(QWidget* context, bool isExport, bool onMainsPower);
// ("导出" or "缓存") + "异常": "取消任务", "继续下一个" or the highlighted "重试".
QCoro::Task<widgets::ReplayBatchFileFailureAction> showLocalBatchFileFailedDialog(QWidget* context, bool isExport,
                                                                           QString fileName);
// "流量消耗提醒" with the amounts as written: true only for "继续".
QCoro::Task<std::optional<bool>> showBatchTrafficDialog(QWidget* context, QString total, QString threshold);

}  // namespace pages
