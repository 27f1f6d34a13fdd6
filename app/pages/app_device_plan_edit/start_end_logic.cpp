/*
 * Fills the time lists afresh on each call and toggles weekday labels.
 */
#include "pages/app_device_plan_edit/start_end_logic.h"

#include "pages/app_device_plan_common/plan_form.h"

namespace pages {

void StartEndLogic::onInit() {
  state_.hours.clear();
  state_.minutes.clear();
  // Entry i holds i, so a wheel's index is the hour.
  for (int h = 0; h < 24; ++h) state_.hours.push_back(h);
  for (int m = 0; m < 60; ++m) state_.minutes.push_back(m);
}

void WeekWidgetsLogic::selectWeeks(const QString& label) {
  plans::toggleLabel(state_.selectedWeeks, label);
}

}  // namespace pages
