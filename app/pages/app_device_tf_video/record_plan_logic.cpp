/*
 * Opens the record-plan dialog for the selected camera. The add and edit methods differ only in
 * plan type, refer string and index; they go through openFor, which builds the dialog's arguments,
 * and showPlanEditDialog, which fills the navigator spec and waits for the result.
 */
#include "pages/app_device_tf_video/record_plan_logic.h"

#include "model/view_model/device_model.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {
namespace record_plan {
namespace {

constexpr const char* kTimedRefer = "DevSetTf";
constexpr const char* kMotionRefer = "DevSetAlarm";

QCoro::Task<void> openFor(std::shared_ptr<model::DeviceModel> device, plans::PlanType type, const char* refer,
                          std::optional<int> index) {
  // With no camera selected the request ends here and no dialog opens.
  if (!device) co_return;
  // A missing index means a new plan: the second argument is then true and the index falls back to
  // 0. The flag is needed because 0 is also the first plan's index; editRecordPlan(0) gives false
  // and 0.
  AppActionPlanArgs args{device, !index.has_value(), index.value_or(0), type, refer};
  co_await showPlanEditDialog(std::move(args));
}

}  // namespace
}  // namespace record_plan

using namespace record_plan;

QCoro::Task<void> showPlanEditDialog(AppActionPlanArgs args) {
  widgets::NavigatorDialogSpec spec;
  spec.size = widgets::kPlanDialogSize;
  spec.initialRoute = QStringLiteral("/device_action_plan");
  spec.arguments = std::move(args);
  spec.navigatorId = widgets::kRecordPlanNavigatorId;
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

QCoro::Task<void> RecordPlanLogic::addRecordPlan() {
  return openFor(host_.state.device(), plans::PlanType::record, kTimedRefer, std::nullopt);
}

QCoro::Task<void> RecordPlanLogic::editRecordPlan(int index) {
  return openFor(host_.state.device(), plans::PlanType::record, kTimedRefer, index);
}

QCoro::Task<void> MotionRecordPlanLogic::addPlan() {
  return openFor(host_.state.device(), plans::PlanType::recordMotion, kMotionRefer, std::nullopt);
}

QCoro::Task<void> MotionRecordPlanLogic::editPlan(int index) {
  return openFor(host_.state.device(), plans::PlanType::recordMotion, kMotionRefer, index);
}

QString MotionRecordPlanLogic::getTimeString(const model::PlanModel& plan) { return tf_video::timeString(plan); }

}  // namespace pages
