// The humanoid-judgement row of the working-mode page: humanoid judgement and, where the
// camera offers it, humanoid framing. Switching judgement off asks first and takes
// framing off with it; a refused change turns the switch back; both rows show a
// progress mark while their change runs, and framing is read back at the end.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

class PeopleCellLogic {
 public:
  static constexpr const char* kTypeName = "PeopleCellLogic";

  using Question = std::function<QCoro::Task<std::optional<bool>>(QString message)>;

  // `owner` holds the state; nothing touches the state once it is gone.
  PeopleCellLogic(AppDeviceWorkingModeState& state, QObject* owner);

  void clickPeopleCell() { state_.isExpandedPeopleCell.set(!state_.isExpandedPeopleCell.value()); }
  QCoro::Task<void> humanoidSwitch(bool on);
  QCoro::Task<void> setHumanFraming(bool on);
  // Framing is offered (and not on the 300-pixel shifted models).
  static bool framingOffered(const model::DeviceModel& device);

  void setQuestion(Question question) { question_ = std::move(question); }

 private:
  AppDeviceWorkingModeState& state_;
  QPointer<QObject> owner_;
  Question question_;
};

}  // namespace pages
