// The question asked when a device is dropped on a cell that another device or lens
// keeps as its saved position: take the cell ("占用", the main button), let another
// free cell be found ("自动分配其它位置"), or give up ("取消"), and whether to remember
// the answer ("记住操作，不再提示"). A click on the barrier leaves it open. Used by the
// live page and the live extension windows, which keep the policy themselves.
#pragma once

#include <QCoroTask>

class QWidget;

namespace widgets {

// In this order; the name of an action is what is stored and sent.
enum class LiveSavedPositionConflictAction { cancel, occupy, automatic };

struct LiveSavedPositionConflictResult {
  LiveSavedPositionConflictAction action = LiveSavedPositionConflictAction::cancel;
  bool remember = false;
};

// Never none: a dialog that ends without a button (its route removed from outside)
// answers (cancel, false), even when the box was ticked.
QCoro::Task<LiveSavedPositionConflictResult> showLiveSavedPositionConflictDialog(QWidget* context);

}  // namespace widgets
