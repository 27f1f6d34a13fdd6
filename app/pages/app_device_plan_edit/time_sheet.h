// The editor's time sheet: a modal sheet at the bottom of the window with "取消" and
// "确定" (both only close it) over an hour wheel and a minute wheel; every turn of a
// wheel is written into the editor's state at once.
#pragma once

class QWidget;

namespace pages {

class StartEndLogic;
class AppDevicePlanEditState;

// which 1: the start time; any other value: the end time.
void openTimeSheet(QWidget* anchor, StartEndLogic& logic, AppDevicePlanEditState& state, int which);

}  // namespace pages
