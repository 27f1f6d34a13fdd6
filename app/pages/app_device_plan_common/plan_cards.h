// What the plan cards show of a plan: whether it ends on the next day ("次日") and
// which weekday chips are lit.
#pragma once

#include <QString>
#include <string>

#include "model/records/plan_model.h"

namespace pages::plans {

// True when the end is not after the start on the clock (08:00 to 08:00 included);
// false when either time is not "hour:minute".
bool isShowNextDay(const model::PlanModel& plan);

// Whether the chip `chip` is lit for the plan's weekday text: every chip for the
// translation of "每天"; otherwise when the text contains the chip's, or, for the
// language code "ko", when one of its blank-separated parts equals it.
bool isWeekChipLit(const std::string& weeksStr, const QString& chip, const std::string& languageCode);

}  // namespace pages::plans
