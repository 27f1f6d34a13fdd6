// Humanoid judgement and, where the camera offers it, humanoid framing: the row of the
// working-mode page and the humanoid-judgement page both switch them here. Switching judgement off asks first and takes
// framing off with it; a refused change turns the switch back; both rows show a
// progress mark while their change runs, and framing is read back at the end.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

class PeopleCellLogic {
 public:
  static constexpr const char* kTypeName = "PeopleCellLogic";

  using Question = std::function<QCoro::Task<std::optional<bool>>(QString message)>;

  // What the switches act on: the device and the two progress flags of the page.
  struct Target {
    std::function<model::ModelPtr()> device;
    core::Rx<bool>& huamJudgeLoading;
    core::Rx<bool>& humanFramLoading;
  };

  // `owner` holds the state; nothing touches the state once it is gone.
  PeopleCellLogic(Target target, QObject* owner);
  PeopleCellLogic(AppDeviceWorkingModeState& state, QObject* owner);

  // The working-mode row opens and closes (that page only).
  void clickPeopleCell() {
    if (expanded_) expanded_->set(!expanded_->value());
  }
  QCoro::Task<void> humanoidSwitch(bool on);
  QCoro::Task<void> setHumanFraming(bool on);
  // Framing is offered (and not on the 300-pixel shifted models).
  static bool framingOffered(const model::DeviceModel& device);

  void setQuestion(Question question) { question_ = std::move(question); }

 private:
  Target target_;
  core::Rx<bool>* expanded_ = nullptr;
  QPointer<QObject> owner_;
  Question question_;
};

}  // namespace pages
