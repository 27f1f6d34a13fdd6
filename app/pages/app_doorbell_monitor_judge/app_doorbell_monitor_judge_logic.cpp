#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_logic.h"

#include "core/navigator.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_args.h"

namespace pages {

AppDoorbellMonitorJudgeLogic::AppDoorbellMonitorJudgeLogic(std::any argsData)
    : switches_(PeopleCellLogic::Target{[this] { return state().deviceModel; }, state().huamJudgeLoading,
                                        state().humanFramLoading},
                this) {
  state().argsData = std::move(argsData);
  lazyPut<PeopleCellLogic>(switches_);
}

void AppDoorbellMonitorJudgeLogic::onInit() {
  // The initial route of a nested navigator carries none: the dialog's route does.
  const std::any* args = core::Navigator::root() ? &core::Navigator::root()->arguments() : nullptr;
  if (!args || !std::any_cast<AppDoorbellMonitorJudgeArgs>(args)) args = &state().argsData;
  if (const auto* given = std::any_cast<AppDoorbellMonitorJudgeArgs>(args)) state().deviceModel = given->model;
  SuperPutController::onInit();
}

}  // namespace pages
