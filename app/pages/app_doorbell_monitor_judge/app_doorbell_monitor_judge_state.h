// What the humanoid-judgement page follows: the device and the two switches' progress.
#pragma once

#include <any>

#include "core/rx.h"
#include "model/interface/provider_types.h"

namespace pages {

class AppDoorbellMonitorJudgeState {
 public:
  static constexpr const char* kTypeName = "AppDoorbellMonitorJudgeState";

  model::ModelPtr deviceModel;
  core::Rx<bool> huamJudgeLoading{false};
  core::Rx<bool> humanFramLoading{false};
  std::any argsData;
};

}  // namespace pages
