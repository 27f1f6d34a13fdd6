// The humanoid-judgement page's route "/app_doorbell_monitor_judge", its binding, and the
// opener the detection tab calls (a 650 x 450 dialog with a navigator of its own).
#pragma once

#include <QCoroTask>
#include <any>

#include "core/route.h"
#include "model/interface/provider_types.h"

namespace pages {

class AppDoorbellMonitorJudgeBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppDoorbellMonitorJudgeConfig {
 public:
  static constexpr const char* kRoute = "/app_doorbell_monitor_judge";
  static core::RouteEntry getPage();
};

QCoro::Task<void> openHumanoidJudgementDialog(model::ModelPtr device);

}  // namespace pages
