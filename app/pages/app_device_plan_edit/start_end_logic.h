// The editor's time rows and wheels: the hour and minute lists, the chosen end (start
// or end) and each wheel's choice written into the state at once.
#pragma once

#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"
#include "widgets/controls/wheel_step_picker.h"

namespace pages {

class StartEndLogic {
 public:
  static constexpr const char* kTypeName = "StartEndLogic";
  explicit StartEndLogic(AppDevicePlanEditState& state) : state_(state) {}

  // Fills the hour (0..23) and minute (0..59) lists.
  void onInit();
  void selectedStartHourItem(int index) { state_.startHour.set(index); }
  void selectedStartMinuteItem(int index) { state_.startMinute.set(index); }
  void selectedEndHourItem(int index) { state_.endHour.set(index); }
  void selectedEndMinuteItem(int index) { state_.endMinute.set(index); }

  // The wheels' positions (the sheet's wheels attach to them).
  widgets::FixedExtentScrollController startHourController;
  widgets::FixedExtentScrollController startMinuteController;
  widgets::FixedExtentScrollController endHourController;
  widgets::FixedExtentScrollController endMinuteController;

 private:
  AppDevicePlanEditState& state_;
};

class WeekWidgetsLogic {
 public:
  static constexpr const char* kTypeName = "WeekWidgetsLogic";
  explicit WeekWidgetsLogic(AppDevicePlanEditState& state) : state_(state) {}

  // A chosen label is taken away, another appended.
  void selectWeeks(const QString& label);

 private:
  AppDevicePlanEditState& state_;
};

}  // namespace pages
