// The choice sheet of the detection and memory-card recording pages: one action per
// name the caller passes (in order, shown as given), and under them, set apart,
// "取消". It opens from the bottom of the window.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace widgets {

// The text "取消" itself, untranslated in every language, which none of the callers'
// translated names matches.
inline constexpr const char* kSheetCancel = "取消";

// Completes with the chosen name; with kSheetCancel for the cancel button; with none
// for a click outside or a sheet removed from outside.
QCoro::Task<std::optional<QString>> showSheetMotionAlarmTypeDialog(QWidget* context, QStringList names);

}  // namespace widgets
