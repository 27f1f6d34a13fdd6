// The choice dialog of the baby-care rows: a title with a close button, then one row per
// choice with a filled mark (and the text in the accent colour) on the current one. At
// most 360 wide, over the window's barrier. Completes with the tapped row's key, or
// nothing when closed (its close button, a click beside it, Escape).
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "pages/app_device_monitor/baby_care_logic.h"

namespace pages {

QCoro::Task<std::optional<int64_t>> showCareChoiceDialog(QString title, std::vector<CareChoice> choices,
                                                         std::optional<int64_t> current);

}  // namespace pages
