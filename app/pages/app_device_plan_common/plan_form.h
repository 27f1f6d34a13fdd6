// What the plan pages read from a plan into their wheels and chips, and back: the
// hours and minutes of its times, the weekday labels of its days (Sunday first in
// `normalWeeks`, weekday 7), and the weekday numbers of chosen labels.
#pragma once

#include <QString>
#include <vector>

#include "core/rx.h"
#include "model/records/plan_model.h"

namespace pages::plans {

struct PlanTimes {
  int startHour = 0;
  int startMinute = 0;
  int endHour = 0;
  int endMinute = 0;
};
PlanTimes timesOf(const model::PlanModel& plan);

// The labels of the plan's days, in the plan's order; numbers outside 1..7 are skipped.
std::vector<QString> weekLabelsOf(const model::PlanModel& plan, const std::vector<QString>& normalWeeks);
// The weekday numbers of `chosen` in its order (Sunday 7); unknown labels are skipped.
std::vector<int64_t> weekdayNumbersOf(const std::vector<QString>& chosen, const std::vector<QString>& normalWeeks);

// A chosen label is taken away, another appended.
void toggleLabel(core::RxList<QString>& chosen, const QString& label);

}  // namespace pages::plans
