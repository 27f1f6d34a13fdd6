// The humanoid-judgement page: the device's name with a close button that closes the
// whole dialog, the heading, the judgement switch and, where the device offers it, the
// framing switch (usable only while judgement is on).
#pragma once

#include "core/page_view.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_logic.h"

namespace pages {

class AppDoorbellMonitorJudgePage : public core::GetPageView<AppDoorbellMonitorJudgeLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
