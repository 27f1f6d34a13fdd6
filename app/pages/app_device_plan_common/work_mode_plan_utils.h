// What the work-mode plan pages share: the working modes a device offers with their
// texts, the mode names, the AOV interval look-ups, the payload of a whole list, and
// the two conflict checks of a new or edited plan.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "pages/app_device_plan_common/plan_type.h"

namespace pages::plans {

struct WorkModePlanOption {
  PlanType planType;
  QString title;
  QString description;
};

struct WorkModePlanPayload {
  model::IntList records;
  model::IntList modeTypes;
  model::IntList wakeIntervals;
};

// One span to check: minutes of the day, weekday numbers (Monday 1 ... Sunday 7).
struct WorkModeSpan {
  int64_t start = 0;
  int64_t end = 0;
  std::vector<int64_t> weekdays;
  int64_t modeType = 1;
  int64_t interval = 0;  // AOV only
};

namespace WorkModePlanUtils {

std::vector<WorkModePlanOption> modeOptions(const model::DeviceModel& device);
QString modeName(PlanType type, const model::DeviceModel& device);
// The high and low battery levels of the AOV description.
std::pair<int64_t, int64_t> aovLevels(int64_t threshold);
int selectedAovIndex(const model::DeviceModel& device, std::optional<int64_t> interval);
int64_t selectedAovInterval(const model::DeviceModel& device, int index);
WorkModePlanPayload buildPayload(const std::vector<model::PlanModel>& plans);

// Whether `span` overlaps (touching counts) a plan of `plans` sharing a weekday with
// it: of another working mode, or, with `sameModeOtherInterval`, an AOV plan with
// another interval. `editedIndex` is left out of the comparison.
bool overlapsOtherMode(const std::vector<model::PlanModel>& plans, const WorkModeSpan& span,
                       std::optional<size_t> editedIndex);
bool overlapsAovWithOtherInterval(const std::vector<model::PlanModel>& plans, const WorkModeSpan& span,
                                  std::optional<size_t> editedIndex);

}  // namespace WorkModePlanUtils

}  // namespace pages::plans
