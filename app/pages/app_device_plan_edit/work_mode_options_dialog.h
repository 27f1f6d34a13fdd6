// The working-mode choice of the work-mode plan editor: a list of the offered modes
// with their descriptions, the current one checked; a tap closes it with that mode.
#pragma once

#include <QCoroTask>
#include <optional>
#include <vector>

#include "pages/app_device_plan_common/work_mode_plan_utils.h"

namespace pages {

// None when dismissed without a choice.
QCoro::Task<std::optional<plans::WorkModePlanOption>> showWorkModeOptions(
    const std::vector<plans::WorkModePlanOption>& options, plans::PlanType current);

// The dialog's width for a window `windowWidth` wide: 460 from 600 up, else 90 %.
int workModeOptionsWidth(int windowWidth);
constexpr int kWorkModeOptionsMaxHeight = 520;

}  // namespace pages
