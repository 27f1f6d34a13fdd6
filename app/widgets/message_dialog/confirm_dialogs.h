// The yes-or-no questions: the generic card and the two notice cards that warn of what
// switching a detection, alarm or power mode does. "取消", "确定" and "温馨提示" are
// shown translated; the caller's texts are shown as given (callers translate them), as
// plain text. Each answers true for "确定" and false for "取消"; a click outside closes
// showBoolDialog and showMotionMessageDialogTwo with no answer, and does nothing on
// showMotionMessageDialog. Callers act only on true.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace widgets {

// The notice cards' pictures.
inline constexpr const char* kMotionIcon = "icons/d_motion_icon.png";
inline constexpr const char* kNextStepBackground = "icons/tobrin_next_step_bg_normal.png";

// A card (radius 16): the title, the message, a divider and "取消" | "确定", 50 high.
QCoro::Task<std::optional<bool>> showBoolDialog(QWidget* context, QString title, QString message);
// A notice card half as wide as the window at opening: the "温馨提示" band between two
// motion icons, the message, "确定" on the next-step picture and "取消" below it.
QCoro::Task<std::optional<bool>> showMotionMessageDialog(QWidget* context, QString message);
// The same card with a first text and a smaller second text (size 14).
QCoro::Task<std::optional<bool>> showMotionMessageDialogTwo(QWidget* context, QString first, QString second);

}  // namespace widgets
