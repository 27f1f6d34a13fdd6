// The record-plan dialog's parts, one per view: the four time wheels, the start and end
// line, the weekday chips, the save and the deletion. Save and deletion write all 21
// slots of the kind and replace the device model's list only once the device accepted.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "pages/app_action_plan/app_action_plan_state.h"
#include "widgets/controls/wheel_step_picker.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

class PickerTimeLogic {
 public:
  static constexpr const char* kTypeName = "PickerTimeLogic";
  explicit PickerTimeLogic(AppActionPlanState& state) : state_(state) {}

  // Fills the hour and minute lists and puts the wheels at the current values.
  void onInit();
  void selectedStartHourItem(int index) { state_.startHour.set(index); }
  void selectedStartMinuteItem(int index) { state_.startMinute.set(index); }
  void selectedEndHourItem(int index) { state_.endHour.set(index); }
  void selectedEndMinuteItem(int index) { state_.endMinute.set(index); }
  // "次日" over the band: the end is not after the start (equal times too).
  bool isNextDay() const;

  widgets::FixedExtentScrollController startHourController;
  widgets::FixedExtentScrollController startMinuteController;
  widgets::FixedExtentScrollController endHourController;
  widgets::FixedExtentScrollController endMinuteController;

 private:
  AppActionPlanState& state_;
};

// The line of the two times follows the wheels through the state; nothing of its own.
class TimeWidgetLogic {
 public:
  static constexpr const char* kTypeName = "TimeWidgetLogic";
};

class WeekWidgetLogic {
 public:
  static constexpr const char* kTypeName = "WeekWidgetLogic";
  explicit WeekWidgetLogic(AppActionPlanState& state) : state_(state) {}
  // A chosen label is taken away, another appended.
  void selectWeeks(const QString& label);

 private:
  AppActionPlanState& state_;
};

using SettingsLookup = std::function<model::IDeviceSettingProvider*()>;

class SaveButtonLogic {
 public:
  static constexpr const char* kTypeName = "SaveButtonLogic";
  SaveButtonLogic(AppActionPlanState& state, SettingsLookup settings, std::function<void()> closeDialog)
      : state_(state), settings_(std::move(settings)), close_dialog_(std::move(closeDialog)) {}

  // True once the device took the new list (the dialog is then closed).
  QCoro::Task<bool> save();
  // The minutes a save sends: an end hour 0 is hour 24 (00:30 ends at minute 1470).
  std::pair<int64_t, int64_t> minutes() const;

 private:
  AppActionPlanState& state_;
  SettingsLookup settings_;
  std::function<void()> close_dialog_;
  // Gone with this part: a write still pending when the dialog closes touches nothing of
  // it once the device answers (the device model still follows what the device took).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class DeleteButtonLogic {
 public:
  static constexpr const char* kTypeName = "DeleteButtonLogic";
  DeleteButtonLogic(AppActionPlanState& state, SettingsLookup settings, std::function<void()> closeDialog)
      : state_(state), settings_(std::move(settings)), close_dialog_(std::move(closeDialog)) {}

  // No question first: the slot is emptied in place, the others keep their places.
  QCoro::Task<bool> deleteClick();

 private:
  AppActionPlanState& state_;
  SettingsLookup settings_;
  std::function<void()> close_dialog_;
  // Gone with this part: a write still pending when the dialog closes touches nothing of
  // it once the device answers (the device model still follows what the device took).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The kinds this dialog sends (motion, human, PIR, privacy, card and motion recording).
bool actionPlanSends(plans::PlanType type);

}  // namespace pages
