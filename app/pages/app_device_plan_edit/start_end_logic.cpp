#include "pages/app_device_plan_edit/start_end_logic.h"

#include <algorithm>

namespace pages {

void StartEndLogic::onInit() {
  state_.hours.clear();
  state_.minutes.clear();
  for (int h = 0; h < 24; ++h) state_.hours.push_back(h);
  for (int m = 0; m < 60; ++m) state_.minutes.push_back(m);
}

void WeekWidgetsLogic::selectWeeks(const QString& label) {
  const auto& chosen = state_.selectedWeeks.value();
  const auto it = std::find(chosen.begin(), chosen.end(), label);
  if (it == chosen.end()) state_.selectedWeeks.add(label);
  else state_.selectedWeeks.removeAt(static_cast<size_t>(it - chosen.begin()));
}

}  // namespace pages
