// The NVR channel's weekly hour grid dialog: "保存" and the title, the mode selector
// (continuous or event), 24 rows of 7 day cells drawn from the tab's recCus (hour-major),
// the note and the legend. Taps go to the logic; the grid redraws from recCus.
#pragma once

#include <QCoroTask>

class QWidget;

namespace pages {

class AppDeviceTfVideoState;
class NvrRecordLogic;

// Completes when the dialog closed.
QCoro::Task<void> showNvrPlanDialog(QWidget* context, NvrRecordLogic& logic, AppDeviceTfVideoState& state);

}  // namespace pages
