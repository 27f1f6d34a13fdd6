// The humanoid-judgement page's controller: the judgement and framing switches of the
// device it was opened for, through the same part as the working-mode page's row.
#pragma once

#include <any>

#include "core/super_put_controller.h"
#include "pages/app_device_working_mode/people_cell_logic.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_state.h"

namespace pages {

class AppDoorbellMonitorJudgeLogic : public core::SuperPutController<AppDoorbellMonitorJudgeState> {
 public:
  static constexpr const char* kTypeName = "AppDoorbellMonitorJudgeLogic";

  explicit AppDoorbellMonitorJudgeLogic(std::any argsData = {});

  void onInit() override;
  PeopleCellLogic& switches() { return switches_; }

 private:
  PeopleCellLogic switches_;
};

}  // namespace pages
