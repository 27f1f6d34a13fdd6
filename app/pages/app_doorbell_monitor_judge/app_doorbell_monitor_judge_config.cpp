#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_args.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_logic.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_page.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

void AppDoorbellMonitorJudgeBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppDoorbellMonitorJudgeLogic>(
      std::make_shared<AppDoorbellMonitorJudgeLogic>(std::move(argsData)));
}

core::RouteEntry AppDoorbellMonitorJudgeConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDoorbellMonitorJudgePage; };
  entry.binding = [] { AppDoorbellMonitorJudgeBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

QCoro::Task<void> openHumanoidJudgementDialog(model::ModelPtr device) {
  widgets::NavigatorDialogSpec spec;
  spec.size = QSize(650, 450);
  spec.initialRoute = QString::fromLatin1(AppDoorbellMonitorJudgeConfig::kRoute);
  spec.arguments = AppDoorbellMonitorJudgeArgs{std::move(device), QStringLiteral("DorMonitor")};
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

}  // namespace pages
